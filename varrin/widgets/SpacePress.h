#pragma once

// Space presses the focused button, toggle, tab, dropdown or chip as Return does: once a press of
// the key, however long it is held. One listener serves every control. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// Tells a new press of a key from the presses the window system repeats while it is held, for the
// whole program: a press is new once the key has been let go since the last press that counted,
// wherever the keys went meanwhile (the press may hand them to a page, or open a menu's window that
// takes them). No time tells the two apart, since each desktop sets its own repeat delay.
class HeldKey : private juce::KeyListener,
                private juce::FocusChangeListener
{
public:
    // The one for Space.
    static HeldKey& space();

    // For every press of the key that the component that heard it would act on: true when it is a
    // repeat, which must do nothing. A press that comes with the key up is never one (a program's
    // own presses, which no release follows).
    bool isRepeat (juce::Component& heardBy);
    // After a new press that did something: a menu it opened hears the key from then on.
    void listenToMenusOpened();
    // A press that did nothing: its repeats are presses of their own.
    void ignorePress() { letGo(); }

private:
    explicit HeldKey (int keyCode) : code (keyCode) {}

    bool isHeld() const { return held && juce::KeyPress::isKeyCurrentlyDown (code); }
    void hold();
    void letGo();
    void listenTo (juce::Component& window) { window.addKeyListener (this); }
    void listenToOpenMenus();

    bool keyPressed (const juce::KeyPress& key, juce::Component* window) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* window) override;
    void globalFocusChanged (juce::Component* focused) override;

    const int code;
    bool held = false;
};

// From now on Space, without Ctrl, Alt or Command, does what Return does while the control itself
// has the keys; held, it does nothing more. Calling it again changes nothing.
void pressWithSpace (juce::Component& control);
} // namespace varrin::widgets
