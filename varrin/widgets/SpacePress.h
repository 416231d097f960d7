#pragma once

// Space presses the focused button, toggle, tab, dropdown or chip as Return does: once a press of
// the key, however long it is held. One listener serves every control. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// Tells the first press of a held key from the presses the window system repeats while it is held,
// which come with no release between them. A release that went elsewhere (the press opened another
// window) is forgotten after a pause longer than any key repeat's, so the next real press counts.
class HeldKey
{
public:
    explicit HeldKey (int keyCode) : code (keyCode) {}

    // For every press of the key: true when it is a repeat of a press that counted. A press that
    // comes with the key up is never one (a program's own presses, which no release follows).
    bool isRepeat()
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto repeated = held && juce::KeyPress::isKeyCurrentlyDown (code) && now - lastPress < forgetAfterMs;
        lastPress = now;
        held = true;
        return repeated;
    }
    // A press that did nothing: its repeats are presses of their own.
    void ignorePress() { held = false; }
    // From keyStateChanged: the key's release ends its holding.
    void keyStateChanged()
    {
        if (! juce::KeyPress::isKeyCurrentlyDown (code))
            held = false;
    }

private:
    static constexpr juce::uint32 forgetAfterMs = 1000;
    int code;
    bool held = false;
    juce::uint32 lastPress = 0;
};

// From now on Space, without Ctrl, Alt or Command, does what Return does while the control itself
// has the keys; held, it does nothing more. Calling it again changes nothing.
void pressWithSpace (juce::Component& control);
} // namespace varrin::widgets
