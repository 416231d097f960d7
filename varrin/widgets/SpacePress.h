#pragma once

// Space presses the focused button, toggle, tab, dropdown or chip as Return does: once a press of
// the key, however long it is held. One listener serves every control. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// Tells the first press of a held key from the presses the window system repeats while it is held,
// which come with no release between them, however long the desktop waits before the first repeat
// and however late the message thread gets to them. A release this program never hears (it went to
// another program's window, which had the keys by then) is forgotten when the keys leave the
// program, so the next real press counts. Message thread only.
class HeldKey : private juce::FocusChangeListener
{
public:
    explicit HeldKey (int keyCode) : code (keyCode) {}
    ~HeldKey() override;

    // For every press of the key: true when it is a repeat of a press that counted. A press that
    // comes with the key up is never one (a program's own presses, which no release follows).
    bool isRepeat();
    // A press that did nothing: its repeats are presses of their own.
    void ignorePress() { forget(); }
    // From keyStateChanged: the key's release ends its holding.
    void keyStateChanged();

private:
    void globalFocusChanged (juce::Component* focused) override;
    void forget();

    int code;
    bool held = false;
    bool watchingFocus = false;
};

// From now on Space, without Ctrl, Alt or Command, does what Return does while the control itself
// has the keys; held, it does nothing more. Calling it again changes nothing.
void pressWithSpace (juce::Component& control);
} // namespace varrin::widgets
