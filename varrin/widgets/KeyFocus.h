#pragma once

// Where the keys go after a click. A button, toggle, dropdown or chip acts on its click and leaves
// the keyboard where it was (Tab still reaches it, and Return or Space then press it); a component
// that takes no keys, clicked or asked for them, never hands them to a control nobody chose. And
// where the keys go when a window gets the focus back: where the program last put them.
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

// A window system takes a window's focus away and gives it back around a mouse pick from a pop-up
// menu (the menu's own window takes it for the click), and a host's window may do the same around
// any click. When the focus comes back JUCE hands the keys to what the window held when it went,
// undoing whatever the pick did with them meanwhile. These keep the window's memory in step with
// where the program put the keys.

// Gives c the keys and makes its window remember c as their holder.
void giveKeysTo (juce::Component& c);

// Makes the window of c remember whatever holds its keys now. The holder sees the keys go and come
// back (focusLost, then focusGained), so a text field must not be the holder: its focus loss ends
// its edit. Does nothing while the keys are outside that window.
void renewWindowFocusMemory (juce::Component& c);

// What a window gives the keys back to when it gets the focus again: what holds them now, else
// what it held when it last lost the focus (a menu's click took it), else nothing.
juce::Component* keysHolderOf (juce::Component& c);

// A text field's edit ends when the keys leave it, and JUCE reports that after the fact: true when
// they went to another component of its window, false when its window lost the focus (to a menu's
// click, another program, a host's own window) and will give them back to the field.
bool keysWentElsewhereInWindow (const juce::Component& field);

// Keeps one window's keys where the musician put them, as a host's window and the window system
// take the window's focus and give it back. One per window; message thread only.
// - A click: the window remembers where the click put the keys. A host's window may take the
//   focus at the start of every click and give it back after it, and JUCE would hand the keys to
//   what the window held before the click.
// - A mouse pick from a pop-up menu that leaves the keys nowhere, once what the pick ran has run:
//   they go back where they were. The menu's window takes the focus for the click, and the window
//   system (no window manager, or one that leaves it to the program, as openbox does after a menu)
//   does not give it back. A menu dismissed without a pick leaves the keys alone: it may have been
//   dismissed by a click on another program.
// - A key that reaches the window while nothing in it has the keys (a host's window took the
//   focus back after a menu and sends on the keys it does not use): the key goes where the window
//   last had the keys, or to the window, without taking the keyboard's focus from the host.
// - Inside a host's window that takes the focus just after a click into the editor, or while one
//   of the editor's menus is open, with the pointer still on the editor or the menu: the focus
//   comes back to the editor's window.
// - Inside a host's window, a typed key that nothing in the window uses goes on to the host (see
//   HostWindowKeys.h), and one the host sent on that nothing uses ends here.
class WindowKeys : private juce::MouseListener,
                   private juce::FocusChangeListener,
                   private juce::KeyListener,
                   private juce::ComponentListener,
                   private juce::Timer
{
public:
    explicit WindowKeys (juce::Component& window);
    ~WindowKeys() override;

    // For the window's focusLost and focusOfChildComponentChanged, where JUCE tells, as it
    // happens, that its window has lost the keyboard's focus: a menu of the window's closes
    // itself soon after, unless the focus comes back first.
    void keysMayHaveLeft();

private:
    void mouseDown (const juce::MouseEvent& e) override;
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    bool holds (const juce::Component* c) const;
    void takeTheFocusBackFromTheHost();
    // looks for the keys passed on to the host being let go
    void timerCallback() override;
    static constexpr int letGoLookMs = 10;

    juce::Component& window;
    bool keysWereHere = false; // the program's keys were last in this window
    juce::Component::SafePointer<juce::Component> listenedTopLevel;
    bool redelivering = false;
    juce::uint32 lastClickInWindow = 0;
    // how long after a click a host's window taking the focus counts as taking it from the click
    static constexpr juce::uint32 clickFocusMs = 500;
};
} // namespace varrin::widgets
