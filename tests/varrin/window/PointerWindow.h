#pragma once

// A real window on the test's private X server, and a pointer that feeds mouse events through the
// window's peer the way the windowing system does: enter and exit, drags, click counting and
// double-clicks all come from JUCE's own mouse handling.

#include "WindowDriver.h"
#include "tests/varrin/support/ControlTree.h"

#include <gtest/gtest.h>

namespace varrin::test
{
class PointerWindow : public ::testing::Test
{
protected:
    juce::Component host;
    ControlTree tree;
    std::unique_ptr<WindowDriver> window;

    void SetUp() override
    {
        host.setSize (420, 160);
        window = std::make_unique<WindowDriver> (host);
        ASSERT_TRUE (window->isOnScreen());
    }

    void TearDown() override
    {
        // a pointer left over a control would reach the next test's window
        moveTo (host, { 419.0f, 159.0f });
        window.reset();
    }

    void show (juce::Component& c, juce::Rectangle<int> bounds)
    {
        c.setBounds (bounds);
        host.addAndMakeVisible (c);
    }

    void moveTo (juce::Component& c, juce::Point<float> local) { send (c, local, {}); }
    void press (juce::Component& c, juce::Point<float> local) { send (c, local, juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Component& c, juce::Point<float> local) { send (c, local, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Component& c, juce::Point<float> local) { send (c, local, {}); }

    void click (juce::Component& c, juce::Point<float> local)
    {
        moveTo (c, local);
        press (c, local);
        release (c, local);
    }

    void doubleClick (juce::Component& c, juce::Point<float> local)
    {
        click (c, local);
        press (c, local);
        release (c, local);
    }

private:
    // Each event is handled before the next is sent, with the modifiers JUCE reads while it is.
    void send (juce::Component& c, juce::Point<float> local, juce::ModifierKeys mods)
    {
        ASSERT_NE (host.getPeer(), nullptr);
        juce::ModifierKeys::currentModifiers = mods;
        window->send (host.getLocalPoint (&c, local), mods);
        pumpFor (5);
    }
};
} // namespace varrin::test
