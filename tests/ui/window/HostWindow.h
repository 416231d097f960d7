#pragma once

// A host's window for the editor, as a host on Linux shows a plug-in: a top-level X window holding
// a 1x1 input-only child at (-1,-1) that keeps the keyboard focus while the host has it (as a
// GTK 2 window does), into which JUCE's own window is made (addToDesktop with this window as its
// parent). The host and its window manager take the focus to the host's window at the start of
// every click into the plug-in, and JUCE's window takes it back for the click. Made with Xlib on a
// connection of its own; X11's headers stay inside HostWindow.cpp.

namespace host_window
{
// Opens the connection (DISPLAY) and makes the window, unmapped; false when there is no display.
bool create (int x, int y, int width, int height);
// Maps it (and so the plug-in's window inside it) and waits until it is viewable.
bool map();
// Unmaps it, as a host hides the plug-in's window when its close button is pressed: the plug-in's
// window inside stays mapped but can no longer be seen. Waits until it is no longer viewable.
bool unmap();
void destroy();
unsigned long window();
// The window inside it that holds the keys while the host has them.
unsigned long focusChild();
// What the host's socket sends the window embedded in it once it is mapped: XEMBED_EMBEDDED_NOTIFY
// (JUCE then reads where its window now is on the screen), XEMBED_FOCUS_IN and
// XEMBED_WINDOW_ACTIVATE.
void greetEmbeddedWindow();
// A key as the host delivers it: the X server sends it to JUCE's window when that has the focus;
// otherwise the host's window has it and forwards the key to the window embedded in it
// (XSendEvent, as a host's socket does). `control` holds Ctrl down for it.
void pressKey (unsigned long keysym, bool control = false);
// XSetInputFocus on that window with that revert mode (1 PointerRoot, 2 Parent), then XSync.
void setFocus (unsigned long window, int revertTo);
// `count` presses and releases of a button sent together, as a quick tap or a tool clicks, then
// XSync. When hostTakesFocus, the host's window takes the focus first (RevertToPointerRoot), as a
// window manager's click-to-focus does with the window it manages.
void clickNow (int button, int count, bool hostTakesFocus);
} // namespace host_window
