#pragma once

// Where the keys go after a click. A button, toggle, dropdown or chip acts on its click and leaves
// the keyboard where it was (Tab still reaches it, and Return or Space then press it); a click on
// something that takes no keys hands them to nothing at all, instead of to the first button JUCE
// finds inside what was clicked. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// For controls whose click is the whole action: the keys stay with whoever had them, so a later
// Return or Space never repeats a click the musician made with the pointer.
void keepKeysOnClick (juce::Component& control);

// The keyboard traverser for a window, or a part of one, whose clicks must not hand the keys on.
// When a click lands on a component that takes no keys, JUCE gives them to the first component
// inside it that does (a row's first chip, a panel's first button); this traverser offers none
// while a mouse button is down, so JUCE goes on up the parents instead: to the page or overlay
// that takes keys, or to the component that already has them. Tab moves as JUCE's own.
class ClickKeepsKeysTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
};
} // namespace varrin::widgets
