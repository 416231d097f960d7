#pragma once

// A real window on the test's private X server, and a pointer that feeds mouse events through the
// window's peer the way the windowing system does: enter and exit, drags, click counting and
// double-clicks all come from JUCE's own mouse handling.

#include "../BoundControlFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace varrin::test
{
// Without a window manager some window-property atoms do not exist, and the X requests JUCE makes
// with them fail harmlessly; a test program would be ended by Xlib's default handler.
inline void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    static const bool installed = []
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (installed);
}

class PointerWindow : public ::testing::Test
{
protected:
    juce::Component host;
    ControlTree tree;

    void SetUp() override
    {
        tolerateXErrors();
        host.setSize (420, 160);
        host.addToDesktop (0);
        host.setVisible (true);
        host.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return host.getPeer() != nullptr && host.isShowing(); }));
    }

    void TearDown() override
    {
        // a pointer left over a control would reach the next test's window
        moveTo (host, { 419.0f, 159.0f });
        host.removeFromDesktop();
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
    void send (juce::Component& c, juce::Point<float> local, juce::ModifierKeys mods)
    {
        auto* peer = host.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 30; // close enough in time for a double-click, far enough apart to be separate events
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, host.getLocalPoint (&c, local), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace varrin::test
