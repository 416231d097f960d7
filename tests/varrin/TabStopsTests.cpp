// The order in which Tab visits a small panel's controls: as the panel is read, a taller control at
// the end of a row after the row's lower line, a group of controls as a whole, explicit orders
// first; a component that holds controls of its own is never a stop.

#include "varrin/widgets/TabStops.h"

#include <gtest/gtest.h>

#include <memory>

using varrin::widgets::ControlStopsTraverser;

namespace
{
struct Control : juce::Component
{
    Control (const juce::String& name, juce::Rectangle<int> bounds)
    {
        setName (name);
        setBounds (bounds);
        setWantsKeyboardFocus (true);
    }
};

// A panel that owns the components it is given.
struct Panel : juce::Component
{
    Panel() { setBounds (0, 0, 400, 300); }

    juce::Component& add (std::unique_ptr<juce::Component> c, juce::Component* parent = nullptr)
    {
        owned.push_back (std::move (c));
        (parent != nullptr ? *parent : static_cast<juce::Component&> (*this)).addAndMakeVisible (*owned.back());
        return *owned.back();
    }
    juce::Component& control (const juce::String& name, juce::Rectangle<int> bounds, juce::Component* parent = nullptr)
    {
        return add (std::make_unique<Control> (name, bounds), parent);
    }

    juce::StringArray tabOrder()
    {
        juce::StringArray names;
        for (auto* c : ControlStopsTraverser().getAllComponents (this))
            names.add (c->getName());
        return names;
    }

    std::vector<std::unique_ptr<juce::Component>> owned;
};
} // namespace

TEST (TabStops, ARowIsReadToItsEndBeforeTheNextRow)
{
    Panel panel;
    // a row of two lines (names above, amounts below) with a tall button at its right end that
    // starts higher than both: JUCE alone would visit the button before the lower line
    panel.control ("name", { 10, 20, 60, 40 });
    panel.control ("destination", { 80, 20, 100, 20 });
    panel.control ("clear", { 200, 10, 40, 40 });
    panel.control ("amount", { 80, 40, 100, 15 });
    panel.control ("next row", { 10, 80, 60, 40 });
    EXPECT_EQ (panel.tabOrder().joinIntoString (", "), "name, destination, amount, clear, next row");
}

TEST (TabStops, AGroupIsReadAsAWholeAndAHolderIsNoStop)
{
    Panel panel;
    // knobs grouped in a strip that begins above the card's own first knob, to its right
    panel.control ("model", { 10, 60, 40, 80 });
    auto& strip = panel.add (std::make_unique<juce::Component>());
    strip.setBounds (60, 40, 200, 100);
    strip.setWantsKeyboardFocus (true); // holds the keys for its knobs, but shows nothing itself
    panel.control ("attack", { 0, 20, 40, 80 }, &strip);
    panel.control ("decay", { 50, 20, 40, 80 }, &strip);
    EXPECT_EQ (panel.tabOrder().joinIntoString (", "), "model, attack, decay");
}

TEST (TabStops, ExplicitOrdersComeFirstInTheirOrder)
{
    Panel panel;
    panel.control ("unordered", { 10, 10, 40, 40 });
    panel.control ("second", { 10, 200, 40, 40 }).setExplicitFocusOrder (2);
    panel.control ("first", { 200, 100, 40, 40 }).setExplicitFocusOrder (1);
    EXPECT_EQ (panel.tabOrder().joinIntoString (", "), "first, second, unordered");
}

TEST (TabStops, NextAndPreviousPassOverAHolder)
{
    Panel panel;
    panel.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    auto& before = panel.control ("before", { 10, 10, 40, 40 });
    auto& page = panel.add (std::make_unique<juce::Component>());
    page.setBounds (0, 60, 400, 100);
    page.setWantsKeyboardFocus (true);
    auto& inside = panel.control ("inside", { 10, 10, 40, 40 }, &page);
    ControlStopsTraverser traverser;
    EXPECT_EQ (traverser.getNextComponent (&before), &inside);
    EXPECT_EQ (traverser.getPreviousComponent (&inside), &before);
    EXPECT_EQ (traverser.getNextComponent (&page), &inside) << "Tab from the page itself enters it";
}
