#pragma once

// Where a pop-up menu that a click opens stands: beside the pointer, never under it. JUCE puts a
// menu opened at a point with its corner there, the pointer over its first item, and slides a menu
// taller than the room beside its component over the component; either way it takes the release of
// the click that opened the menu, held a moment, or the next click at the same place, as a pick of
// the item under the pointer. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// How far the menu stays from the pointer, in pixels of the screen.
constexpr int menuGapFromPointer = 4;

// What JUCE lays a menu beside: a line through the pointer, so wide that the menu's edge stays
// menuGapFromPointer from it. The menu stands on the pointer's right (on its left in the screen's
// right half) with its first item level with the pointer, or, in the screen's lower half, its last;
// a menu taller than that room slides up or down, never sideways over the pointer.
juce::Rectangle<int> menuPlaceBeside (juce::Point<int> pointer);

// The options, for a menu that a click on opener opens: beside the pointer while it is on the
// opener, else (the keys opened it) along the opener, as JUCE places it. The menu belongs to the
// opener: a click on the opener closes it and goes no further, so it does not open it again.
juce::PopupMenu::Options menuForClickOn (juce::Component& opener, const juce::PopupMenu::Options& options = {});

// A text field whose own menu (Cut, Copy, Paste...) opens as menuForClickOn places it: JUCE opens
// a field's menu with its corner at the pointer, Cut under it.
class TextField : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    void mouseDown (const juce::MouseEvent& e) override;
};
} // namespace varrin::widgets
