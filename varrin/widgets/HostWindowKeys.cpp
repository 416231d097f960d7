// JUCE's X11 declarations are visible only to a file that asks for the X headers before JUCE's
// own, so this file is compiled apart from the library's batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "varrin/widgets/HostWindowKeys.h"

#include "varrin/widgets/WindowSystem.h"

#include <algorithm>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace varrin::widgets::host_window_keys
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
using LookUpKey = decltype (juce::X11Symbols::xLookupString);

// X's event types; JUCE's headers take the name KeyPress for a class of their own
constexpr int keyPressEvent = 2, keyReleaseEvent = 3;

// JUCE reads each key event the window system delivers with XLookupString, just before it hands
// the key to the component that has the keys, and nothing of the event reaches the component but
// the key. The program's call of that function notes the event on the way (whether another
// program sent it, and all the host needs to act on it), and the note lasts until the message
// that carried the event has been handled.
LookUpKey juceLookUpKey = nullptr;
XKeyEvent keyBeingHandled {};
bool noteIsCurrent = false;
bool forgetScheduled = false;

int lookUpAndNote (XKeyEvent* event, const char* buffer, int size, KeySym* symbol, XComposeStatus* status)
{
    if (event != nullptr && event->type == keyPressEvent)
    {
        keyBeingHandled = *event;
        noteIsCurrent = true;
        if (! forgetScheduled)
        {
            forgetScheduled = true;
            juce::MessageManager::callAsync ([]
                                             {
                                                 noteIsCurrent = false;
                                                 forgetScheduled = false;
                                             });
        }
    }
    return juceLookUpKey (event, buffer, size, symbol, status);
}

// The function JUCE loaded from Xlib, found again by its name: the note is taken only where the
// slot holds exactly that function.
void* xlibLookUpKey()
{
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    auto* function = dlsym (library, "XLookupString");
    dlclose (library);
    return function;
}

::Display* display()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Window parentOf (::Display* d, ::Window w, ::Window& root)
{
    ::Window parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (juce::X11Symbols::getInstance()->xQueryTree (d, w, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        juce::X11Symbols::getInstance()->xFree (children);
    return parent;
}

// The window on the desktop that w lies in (a child of the root: a window manager's frame, or the
// window itself), and whether `inside` lies on the way there (or is w). None when a window on the
// way has gone meanwhile (another program destroys its windows whenever it likes).
::Window desktopWindowOf (::Display* d, ::Window w, ::Window inside, bool& passedInside)
{
    passedInside = false;
    for (int depth = 0; w != 0 && depth < 64; ++depth)
    {
        passedInside = passedInside || w == inside;
        ::Window root = 0;
        const auto parent = parentOf (d, w, root);
        if (parent == 0)
            return 0;
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}
} // namespace

void watch()
{
    if (display() == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    if (x->xLookupString == &lookUpAndNote)
        return;
    auto* xlib = xlibLookUpKey();
    if (xlib == nullptr || reinterpret_cast<void*> (x->xLookupString) != xlib)
        return;
    juceLookUpKey = x->xLookupString;
    x->xLookupString = &lookUpAndNote;
}

Source sourceOfKeyBeingHandled()
{
    if (! noteIsCurrent)
        return Source::unknown;
    return keyBeingHandled.send_event ? Source::anotherWindow : Source::windowSystem;
}

unsigned long hostWindowAround (const juce::Component& c)
{
    auto* peer = c.getPeer();
    auto* d = display();
    if (peer == nullptr || d == nullptr)
        return 0;
    const auto window = (::Window) peer->getNativeHandle();
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    ::Window root = 0;
    const auto parent = parentOf (d, window, root);
    if (parent == 0 || parent == root)
        return 0;

    // A window manager marks the windows it looks after with WM_STATE and frames them with a
    // window of its own: that parent is no host.
    const auto wmState = x->xInternAtom (d, "WM_STATE", True);
    if (wmState != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        x->xGetWindowProperty (d, window, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &remaining, &data);
        if (data != nullptr)
            x->xFree (data);
        if (type != None)
            return 0;
    }
    return parent;
}

bool hostHasTheFocusAround (const juce::Component& c)
{
    auto* peer = c.getPeer();
    auto* d = display();
    if (peer == nullptr || d == nullptr || hostWindowAround (c) == 0)
        return false;
    const auto window = (::Window) peer->getNativeHandle();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focused = 0;
    int revert = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (d, &focused, &revert);
    if (focused == None || focused == PointerRoot)
        return false;
    bool focusInOurs = false, unused = false;
    const auto focusedDesktopWindow = desktopWindowOf (d, focused, window, focusInOurs);
    return ! focusInOurs && focusedDesktopWindow != 0 && focusedDesktopWindow == desktopWindowOf (d, window, 0, unused);
}

namespace
{
// The keys passed on to the host that are still down there: each press of the keyboard's own is
// passed on as it comes (a held key's repeats too), and the host hears the key go up once, when
// it is let go, as a host's own window hears a held key. Passed on as pairs, a held Space would
// start and stop a host's transport over and over.
struct KeyDownInHost
{
    XKeyEvent press;
    juce::uint32 pressedAt;
};
std::vector<KeyDownInHost> keysDownInHost;

void send (::Display* d, XKeyEvent key, int type)
{
    XEvent event {};
    event.xkey = key;
    event.xkey.type = type;
    juce::X11Symbols::getInstance()->xSendEvent (d, key.window, False, NoEventMask, &event);
}

void sendRelease (::Display* d, const KeyDownInHost& key)
{
    // the server counts its time in milliseconds as the message thread's counter does
    auto release = key.press;
    release.time = key.press.time + (::Time) (juce::Time::getMillisecondCounter() - key.pressedAt);
    send (d, release, keyReleaseEvent);
}
} // namespace

bool passKeyToHost (const juce::Component& c)
{
    if (sourceOfKeyBeingHandled() != Source::windowSystem)
        return false;
    const auto host = hostWindowAround (c);
    auto* d = display();
    if (host == 0 || d == nullptr)
        return false;

    // As a host's own socket passes keys on to the window in it: the event as typed, addressed
    // to the receiving window and delivered to the program that made it.
    auto press = keyBeingHandled;
    press.window = host;
    press.subwindow = None;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto down = std::find_if (keysDownInHost.begin(), keysDownInHost.end(),
                                    [&press] (const KeyDownInHost& k) { return k.press.keycode == press.keycode; });
    // a key the host hears in another window of its now goes up in the one it went down in
    if (down != keysDownInHost.end() && down->press.window != press.window)
    {
        sendRelease (d, *down);
        keysDownInHost.erase (down);
    }
    send (d, press, keyPressEvent);
    if (std::none_of (keysDownInHost.begin(), keysDownInHost.end(), [&press] (const KeyDownInHost& k) { return k.press.keycode == press.keycode; }))
        keysDownInHost.push_back ({ press, juce::Time::getMillisecondCounter() });
    juce::X11Symbols::getInstance()->xFlush (d);
    // the key is the host's now, even if it comes back
    noteIsCurrent = false;
    return true;
}

bool releaseKeysLetGo (bool allNow)
{
    auto* d = display();
    if (d == nullptr)
    {
        keysDownInHost.clear();
        return true;
    }
    std::vector<KeyDownInHost> up;
    for (auto it = keysDownInHost.begin(); it != keysDownInHost.end();)
    {
        if (allNow || ! isWindowSystemKeyDown (it->press.keycode))
        {
            up.push_back (*it);
            it = keysDownInHost.erase (it);
        }
        else
        {
            ++it;
        }
    }
    if (! up.empty())
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        for (const auto& key : up)
            sendRelease (d, key);
        juce::X11Symbols::getInstance()->xFlush (d);
    }
    return keysDownInHost.empty();
}
#else
void watch() {}
Source sourceOfKeyBeingHandled() { return Source::unknown; }
unsigned long hostWindowAround (const juce::Component&) { return 0; }
bool hostHasTheFocusAround (const juce::Component&) { return false; }
bool passKeyToHost (const juce::Component&) { return false; }
bool releaseKeysLetGo (bool) { return true; }
#endif
} // namespace varrin::widgets::host_window_keys
