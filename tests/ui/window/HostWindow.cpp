/*
 * Plays the host's side of an embedding on its own X connection: simulated input goes to the
 * server and comes back as key events, which handleEvents() either counts as the host's or
 * forwards to the embedded window. The functions share one set of globals, so they serve one host
 * window at a time. create() has to succeed before the window and input calls, and
 * greetEmbeddedWindow() has to run once a child window exists in the host's, because until then no
 * key is forwarded.
 */
#include "HostWindow.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <map>
#include <set>
#include <unistd.h>

namespace host_window
{
namespace
{
Display* display = nullptr;
Window top = 0;
Window keysChild = 0;
Window embedded = 0;
std::map<std::pair<KeySym, bool>, int> hostUsed;
std::set<KeySym> downInHost;
int sentOn = 0;
XErrorHandler handlerBefore = nullptr;

// Shift and the other modifiers are not looked at: Shift+Space counts as the host's key, while
// Ctrl+Space is forwarded.
bool isHostsOwnKey (KeySym key, bool control) { return (key == XK_space && ! control) || (key == XK_s && control); }

void sendXEmbed (Window to, long message, long data)
{
    // Zeroed, so the slots not set below, l[2] (detail) and l[4], go out as 0.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom (display, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[3] = data;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client selected.
    XSendEvent (display, to, False, NoEventMask, &event);
}
} // namespace

bool create (int x, int y, int width, int height)
{
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    // as a GTK host hears a held key: its repeats as presses, one release at the end
    XkbSetDetectableAutoRepeat (display, True, nullptr);
    top = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, 0, 0, 0);
    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints (display, top, &hints);
    XStoreName (display, top, "host window");
    XSetWindowAttributes attributes {};
    keysChild = XCreateWindow (display, top, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    // Both windows ask for keys because either can hold the focus: top after clickNow(), keysChild
    // after takeTheFocusForTheCloseButton().
    XSelectInput (display, top, KeyPressMask | KeyReleaseMask);
    XSelectInput (display, keysChild, KeyPressMask | KeyReleaseMask);
    // Mapped ahead of top, so it becomes viewable together with it; the server refuses the focus
    // to a window that is not viewable.
    XMapWindow (display, keysChild);
    XSync (display, False);
    return true;
}

bool map()
{
    XMapWindow (display, top);
    XSync (display, False);
    // 3000 rounds of 10 ms: gives up after about 30 seconds, and repeats the map request roughly
    // each half second (i = 49, 99, ...).
    for (int i = 0; i < 3000; ++i)
    {
        XWindowAttributes a;
        if (XGetWindowAttributes (display, top, &a) && a.map_state == IsViewable)
            return true;
        // a window manager that is still starting may drop the first request
        if (i % 50 == 49)
        {
            XMapWindow (display, top);
            XSync (display, False);
        }
        usleep (10000);
    }
    return false;
}

bool unmap()
{
    XUnmapWindow (display, top);
    XSync (display, False);
    for (int i = 0; i < 3000; ++i)
    {
        XWindowAttributes a;
        if (XGetWindowAttributes (display, top, &a) && a.map_state != IsViewable)
            return true;
        usleep (10000);
    }
    return false;
}

void destroyWindow()
{
    if (display != nullptr && top != 0)
    {
        XDestroyWindow (display, top);
        XSync (display, False);
    }
    // The server destroys the subwindows along with top, so all three ids go stale at once;
    // embedded at 0 also stops handleEvents() from forwarding.
    top = keysChild = embedded = 0;
    downInHost.clear();
}

void destroy()
{
    destroyWindow();
    if (display != nullptr)
        XCloseDisplay (display);
    display = nullptr;
    resetKeyCounts();
}

namespace
{
int endTheProgram (Display* d, XErrorEvent* error)
{
    char text[128] = {};
    XGetErrorText (d, error->error_code, text, sizeof (text));
    std::fprintf (stderr, "The host ended on an error of the window system: %s, request %d\n", text, (int) error->request_code);
    // _exit() does not flush stdio, so the text has to be pushed out first.
    std::fflush (stderr);
    _exit (1);
}
} // namespace

void endTheProgramOnWindowSystemErrors()
{
    // Xlib keeps one error handler for the whole process, so this covers errors on other
    // connections too, not just the host's.
    const auto before = XSetErrorHandler (&endTheProgram);
    // A second call gets endTheProgram itself back; storing that would lose the handler to be
    // restored later.
    if (before != &endTheProgram)
        handlerBefore = before;
}

void leaveWindowSystemErrorsToWhomeverHadThem()
{
    if (handlerBefore != nullptr)
        XSetErrorHandler (handlerBefore);
    handlerBefore = nullptr;
}

void takeTheFocusForTheCloseButton()
{
    XSetInputFocus (display, keysChild, RevertToParent, CurrentTime);
    if (embedded != 0)
        sendXEmbed (embedded, 5, 0);
    XSync (display, False);
}

unsigned long window() { return top; }
unsigned long focusChild() { return keysChild; }

void greetEmbeddedWindow()
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree (display, top, &root, &parent, &children, &count);
    // Cleared first, so a query that finds no child but keysChild leaves forwarding off. With
    // several others, the last one listed, which is the topmost in stacking order, is taken.
    embedded = 0;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] != keysChild)
            embedded = children[i];
    if (children != nullptr)
        XFree (children);
    if (embedded == 0)
        return;
    // A socket sizes the window it takes in to its own allocation, which is still the 1 x 1 pixel
    // GTK makes its windows at, before it tells the window where it is: the plug-in reads that
    // size then.
    XMoveResizeWindow (display, embedded, 0, 0, 1, 1);
    XSync (display, False);
    sendXEmbed (embedded, 0, (long) top); // embedded, and by which window
    sendXEmbed (embedded, 4, 0);          // focus in
    sendXEmbed (embedded, 1, 0);          // window active
    XSync (display, False);
}

void pressKey (unsigned long keysym, bool control)
{
    // A keycode names a key, not a character: Shift is not pressed here, so XK_A types the same as
    // XK_a.
    const auto code = XKeysymToKeycode (display, (KeySym) keysym);
    const auto controlCode = XKeysymToKeycode (display, XK_Control_L);
    if (control)
        XTestFakeKeyEvent (display, controlCode, True, CurrentTime);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    // The key goes up before Ctrl does, so its release still carries ControlMask and
    // handleEvents() recognises it as Ctrl+S and clears it from downInHost.
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent (display, controlCode, False, CurrentTime);
    XSync (display, False);
    handleEvents();
}

void handleEvents()
{
    if (display == nullptr)
        return;
    while (XPending (display) > 0)
    {
        XEvent event {};
        XNextEvent (display, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        // Index 0 gives the key's unshifted symbol, so S with Shift or Caps Lock is still looked
        // up as XK_s.
        const auto key = XLookupKeysym (&event.xkey, 0);
        const bool control = (event.xkey.state & ControlMask) != 0;
        if (isHostsOwnKey (key, control))
        {
            // a press of a key that is down already is its repeat, which starts nothing again
            if (event.type == KeyPress && downInHost.insert (key).second)
                ++hostUsed[{ key, control }];
            if (event.type == KeyRelease)
                downInHost.erase (key);
            continue;
        }
        // a modifier pressed on its own is nobody's key
        if (IsModifierKey (key) || embedded == 0)
            continue;
        // The event was addressed to a host window; it is readdressed to the embedded one, while
        // keycode, state and time stay as they came.
        event.xkey.window = embedded;
        event.xkey.subwindow = None;
        XSendEvent (display, embedded, False, event.type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        // Repeats count here, unlike in hostUsed: a forwarded key heard as press, press, press,
        // release adds 3.
        if (event.type == KeyPress)
            ++sentOn;
    }
    XFlush (display);
}

int connectionNumber() { return display != nullptr ? ConnectionNumber (display) : -1; }

int timesHostUsed (unsigned long keysym, bool control)
{
    const auto found = hostUsed.find ({ (KeySym) keysym, control });
    return found != hostUsed.end() ? found->second : 0;
}

int keysSentOn() { return sentOn; }

void resetKeyCounts()
{
    // downInHost is left alone: a host key held across the reset is not counted again until it has
    // been released and pressed anew.
    hostUsed.clear();
    sentOn = 0;
}

bool isDownInHost (unsigned long keysym) { return downInHost.count ((KeySym) keysym) > 0; }

unsigned long focusedWindow()
{
    Window focused = 0;
    int revert = 0;
    // The answer can also be 0 (None) or 1 (PointerRoot) instead of a real window.
    XGetInputFocus (display, &focused, &revert);
    // the round trip may have read events that the connection no longer shows as readable
    handleEvents();
    return focused;
}

void setFocus (unsigned long w, int revertTo)
{
    XSetInputFocus (display, (Window) w, revertTo, CurrentTime);
    XSync (display, False);
    handleEvents();
}

void clickNow (int button, int count, bool hostTakesFocus)
{
    if (hostTakesFocus)
        XSetInputFocus (display, top, RevertToPointerRoot, CurrentTime);
    // The focus change is processed before the first press. The clicks land wherever the pointer
    // already is, as nothing here moves it.
    XSync (display, False);
    for (int i = 0; i < count; ++i)
    {
        XTestFakeButtonEvent (display, (unsigned) button, True, CurrentTime);
        XTestFakeButtonEvent (display, (unsigned) button, False, CurrentTime);
    }
    XSync (display, False);
}
void sendKey (unsigned long keysym, bool down)
{
    XTestFakeKeyEvent (display, XKeysymToKeycode (display, (KeySym) keysym), down ? True : False, CurrentTime);
    XSync (display, False);
}

void setKeyRepeats (unsigned long keysym, bool on)
{
    XKeyboardControl control {};
    control.key = XKeysymToKeycode (display, (KeySym) keysym);
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    // KBKey limits the change to this one key; without it the mode would apply to the whole
    // keyboard. The setting is the server's, so closing this connection does not undo it.
    XChangeKeyboardControl (display, KBKey | KBAutoRepeatMode, &control);
    XSync (display, False);
}

void hearWhatCame()
{
    XSync (display, False);
    handleEvents();
}
} // namespace host_window
