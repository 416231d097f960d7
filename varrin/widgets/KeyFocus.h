#pragma once

// Where the keys go after a click. A button, toggle, dropdown or chip acts on its click and leaves
// the keyboard where it was (Tab still reaches it, and Return or Space then press it); a component
// that takes no keys, clicked or asked for them, never hands them to a control nobody chose.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// For controls whose click is the whole action: the keys stay with whoever had them, so a later
// Return or Space never repeats a click the musician made with the pointer.
void keepKeysOnClick (juce::Component& control);

// The keyboard traverser for a window, or a part of one, whose keys must never land on a control
// nobody chose. When a component that takes no keys is clicked or asked to take them (a row's
// background, a panel whose child has just closed), JUCE gives them to the first component inside
// it that does: a row's first chip, a panel's first button. This traverser names none, so JUCE goes
// on up the parents instead: to the page or overlay that takes keys, or to the component that
// already has them. Tab moves as with JUCE's own.
class NoDefaultFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};
} // namespace varrin::widgets
