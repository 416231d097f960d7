#pragma once

// Where a pop-up menu that a click opens stands, so that neither the release of that click, held a
// moment, nor a second click at the same place picks an item: JUCE takes either as a pick of the
// item under the pointer. A menu hanging from its control is clear of the pointer, which is on the
// control; JUCE slides a menu taller than the room above and below its control back over the
// control, and opens a menu at the pointer with its corner there: those stand beside the pointer.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace varrin::widgets
{
// How far the menu stays from the pointer, in pixels of the screen.
constexpr int menuGapFromPointer = 4;

// What JUCE lays a menu beside: a line through the pointer, so wide that the menu's edge stays
// menuGapFromPointer from it. The menu stands on the pointer's right (on its left in the screen's
// right half) with its first item level with the pointer, or, in the screen's lower half, its last;
// a menu taller than that room slides up or down, never sideways over the pointer.
juce::Rectangle<int> menuPlaceBeside (juce::Point<int> pointer);

// The options for a menu that JUCE would open at the pointer, opened by a click on opener: beside
// the pointer while it is on the opener, else (the keys opened it) hanging from the opener. The
// menu belongs to the opener: a click on the opener closes it and goes no further, so it does not
// open it again. It shows in the opener's look, as the controls around it do (JUCE would show it in
// its default look, whatever its target's).
juce::PopupMenu::Options menuAtPointer (juce::PopupMenu& menu, juce::Component& opener, const juce::PopupMenu::Options& options = {});

// The options for a menu that hangs from its control, opened by a click on opener: where JUCE hangs
// it from the opener, unless that puts it over the pointer, then beside the pointer. The menu
// belongs to the opener and shows in its look, as with menuAtPointer. Whatever else shapes the menu
// (columns, widths, item heights) goes in options, since its size decides where it stands; look is
// the look it is shown with when that is not the opener's (a dropdown's list is given its own).
juce::PopupMenu::Options menuHangingFrom (juce::PopupMenu& menu,
                                          juce::Component& opener,
                                          const juce::PopupMenu::Options& options = {},
                                          juce::LookAndFeel* look = nullptr);

// A menu's window as JUCE lays it out and places it, worked out before it opens (JUCE keeps its
// menu window to itself): in the units of the screen area given, which JUCE divides by the
// menu's scale.
struct MenuWindowPlace
{
    juce::Rectangle<int> bounds;
    std::vector<int> columnWidths;
    std::vector<juce::Rectangle<int>> rows; // each item the window shows, in the window
};

// JUCE's place for menu on a screen of that area: hanging from the options' target area, or
// beside it when the area has no height; a top-level menu, not inside a parent component, its
// items measured without the keys JUCE looks up for items of a command manager.
MenuWindowPlace placeMenuAsJuce (const juce::PopupMenu& menu,
                                 const juce::PopupMenu::Options& options,
                                 juce::LookAndFeel& look,
                                 juce::Rectangle<int> screen);

// Whether JUCE, hanging menu from the options' target area, leaves point clear of it.
bool juceHangsMenuClearOf (const juce::PopupMenu& menu,
                           const juce::PopupMenu::Options& options,
                           juce::LookAndFeel& look,
                           juce::Rectangle<int> screen,
                           juce::Point<float> point);

// A text field whose own menu (Cut, Copy, Paste...) opens as menuAtPointer places it: JUCE opens
// a field's menu with its corner at the pointer, Cut under it.
class TextField : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    void mouseDown (const juce::MouseEvent& e) override;
};
} // namespace varrin::widgets
