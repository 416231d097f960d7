#pragma once

// A host's window for the editor, as a host on Linux shows a plug-in: a top-level X window holding
// a 1x1 input-only child at (-1,-1) that keeps the keyboard focus while the host has it (as a
// GTK 2 window does), into which JUCE's own window is made (addToDesktop with this window as its
// parent). The host and its window manager take the focus to the host's window at the start of
// every click into the plug-in, and JUCE's window takes it back for the click. The host uses some
// keys itself (Space for its transport, Ctrl+S to save) and sends every other key that reaches
// its windows on to the window embedded in it, as a host's socket does: those it is typed while
// its own window has the focus, and those the plug-in sends it. Made with Xlib on a connection of
// its own, whose events the test's message loop handles as a host's would be in the same thread;
// X11's headers stay inside HostWindow.cpp.

namespace host_window
{
// Opens the connection (DISPLAY) and makes the window, unmapped; false when there is no display.
bool create (int x, int y, int width, int height);
// Maps it (and so the plug-in's window inside it) and waits until it is viewable.
bool map();
// Unmaps it, as a host hides the plug-in's window when its close button is pressed: the plug-in's
// window inside stays mapped but can no longer be seen. Waits until it is no longer viewable.
bool unmap();
// The host's window goes, and the window embedded in it with it, as a host destroys its window; the
// connection stays. Then destroy() closes the connection.
void destroyWindow();
void destroy();
// A host's own handler of the window system's errors, as a GTK host has: any error it is handed ends
// the program, with the error on the way out. A host sets it at its start, before it loads a
// plug-in; the test's own tolerant handler comes back with the second.
void endTheProgramOnWindowSystemErrors();
void leaveWindowSystemErrorsToWhomeverHadThem();
// What a host does as its window's close button is clicked: it takes the keyboard's focus to its
// own window (the button's click) and tells the window embedded in it that the focus has left
// (XEMBED_FOCUS_OUT).
void takeTheFocusForTheCloseButton();
unsigned long window();
// The window inside it that holds the keys while the host has them.
unsigned long focusChild();
// What the host's socket does with the window embedded in it once it is mapped: sizes it to the
// 1 x 1 pixel of its first allocation, then sends XEMBED_EMBEDDED_NOTIFY (JUCE then reads where its
// window now is and how large), XEMBED_FOCUS_IN and XEMBED_WINDOW_ACTIVATE.
void greetEmbeddedWindow();
// A key typed on the keyboard (XTest): the X server sends it to the window that has the focus,
// JUCE's or the host's, and the host's events are handled at once. `control` holds Ctrl down.
void pressKey (unsigned long keysym, bool control = false);
// A key going down or up on the keyboard (XTest), with the server's round trip and nothing more:
// the test has the program and the host handle what comes of it when it chooses.
void sendKey (unsigned long keysym, bool down);
// Whether the server repeats the key while it is held (it does unless told otherwise).
void setKeyRepeats (unsigned long keysym, bool on);
// The host handles everything the server has sent it up to now.
void hearWhatCame();
// Handles what has reached the host's connection: keys it uses itself are counted, the others are
// sent on to the embedded window. The test's message loop calls it whenever the connection has
// something to read (connectionNumber()).
void handleEvents();
int connectionNumber();
// How often the host acted on its own key (Space; 's' with Ctrl) since the last reset, and how
// many keys it sent on to the embedded window. The host hears a held key as a GTK host does (the
// server's detectable auto-repeat): its repeats as presses of a key that is down, on which it acts
// only once, and one release.
int timesHostUsed (unsigned long keysym, bool control = false);
// Whether one of the host's own keys is down as the host heard it.
bool isDownInHost (unsigned long keysym);
int keysSentOn();
void resetKeyCounts();
// The window that has the keyboard's focus now.
unsigned long focusedWindow();
// XSetInputFocus on that window with that revert mode (1 PointerRoot, 2 Parent), then XSync.
void setFocus (unsigned long window, int revertTo);
// `count` presses and releases of a button sent together, as a quick tap or a tool clicks, then
// XSync. When hostTakesFocus, the host's window takes the focus first (RevertToPointerRoot), as a
// window manager's click-to-focus does with the window it manages.
void clickNow (int button, int count, bool hostTakesFocus);
} // namespace host_window
