// JUCE's own X11 connection answers; its headers come in only here, as X11's macros (None, Bool,
// Status) would break the files compiled with this one.
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "varrin/widgets/WindowSystem.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace varrin::widgets
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* display()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

// The Xlib function JUCE does not load, from the library JUCE loaded.
using QueryKeymap = int (*) (::Display*, char[32]);
QueryKeymap queryKeymap()
{
    static const auto function = []
    {
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        auto* found = library != nullptr ? dlsym (library, "XQueryKeymap") : nullptr;
        if (library != nullptr)
            dlclose (library);
        return reinterpret_cast<QueryKeymap> (found);
    }();
    return function;
}
} // namespace

bool isOnScreen (const juce::Component& c)
{
    if (! c.isShowing())
        return false;
    auto* peer = c.getPeer();
    auto* d = display();
    if (peer == nullptr || d == nullptr)
        return true;
    // Unmapping a window makes all inside it unviewable; the window itself stays mapped.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (d, (::Window) peer->getNativeHandle(), &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}

bool standsWhereJuceHasIt (const juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* d = display();
    if (! window.isShowing() || peer == nullptr || d == nullptr)
        return window.isShowing();
    const auto handle = (::Window) peer->getNativeHandle();
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    ::Window child = 0;
    int left = 0, top = 0;
    if (x->xGetWindowAttributes (d, handle, &attributes) == 0 || attributes.map_state != IsViewable
        || ! x->xTranslateCoordinates (d, handle, attributes.root, 0, 0, &left, &top, &child))
        return false;
    const juce::Rectangle<int> onServer { left, top, attributes.width, attributes.height };
    // JUCE rounds the server's pixels into its own units at a scale other than 1
    const auto heard = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds());
    return onServer.getPosition().getDistanceFrom (heard.getPosition()) <= 1 && std::abs (onServer.getWidth() - heard.getWidth()) <= 1
           && std::abs (onServer.getHeight() - heard.getHeight()) <= 1;
}

bool isKeyDownOnKeyboard (int keyCode)
{
    auto* d = display();
    const auto query = queryKeymap();
    if (d == nullptr || query == nullptr)
        return juce::KeyPress::isKeyCurrentlyDown (keyCode);
    // JUCE's codes are the key's symbol, or its low byte with a flag for the keys beyond text
    const auto symbol = (keyCode & 0x10000000) != 0 ? (KeySym) (0xff00 | (keyCode & 0xff)) : (KeySym) keyCode;
    const auto key = [d, symbol]
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xKeysymToKeycode (d, symbol);
    }();
    if (key == 0)
        return juce::KeyPress::isKeyCurrentlyDown (keyCode);
    return isWindowSystemKeyDown (key);
}

bool isWindowSystemKeyDown (unsigned int key)
{
    auto* d = display();
    const auto query = queryKeymap();
    if (d == nullptr || query == nullptr || key > 255)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    char keys[32] = {};
    query (d, keys);
    return (keys[key / 8] & (1 << (key % 8))) != 0;
}

namespace
{
using ErrorHandler = int (*) (::Display*, XErrorEvent*);
// What handled the process's errors before ours: the host's, or Xlib's own, which ends the program.
// It is taken once, as ours is set, never later: a handler found after that may be another
// module's that hands errors on to ours, and taken as the host's it would hand them back for ever.
ErrorHandler hostsHandler = nullptr;

// Whether ours is handing an error on, on this thread (Xlib calls the handler where the failed
// request's reply is read).
thread_local bool handingOn = false;

int endOurOwnErrors (::Display* d, XErrorEvent* error)
{
    // JUCE's connection, as long as it is open (its errors while it closes included)
    if (d != nullptr && d == display())
        return 0;
    // Back from the handler we handed it to: a module that had set its handler before ours has
    // since wrapped ours in it too. The error has been everywhere it can go.
    if (handingOn || hostsHandler == nullptr)
        return 0;
    const juce::ScopedValueSetter<bool> inside (handingOn, true);
    return hostsHandler (d, error);
}
} // namespace

void keepWindowSystemErrorsFromTheHost()
{
    // Once per process. Whoever sets a handler after ours chooses what becomes of errors: a module
    // that protects its host as we do hands them on to ours, a host that replaces ours takes them.
    static bool set = false;
    if (set || display() == nullptr)
        return;
    set = true;
    // The handler stays the process's for as long as the host keeps it, also after the host has
    // unloaded the plug-in: the code it points to must stay where it is.
    Dl_info self {};
    if (dladdr (reinterpret_cast<void*> (&endOurOwnErrors), &self) != 0 && self.dli_fname != nullptr)
        dlopen (self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    const auto before = juce::X11Symbols::getInstance()->xSetErrorHandler (&endOurOwnErrors);
    hostsHandler = before != &endOurOwnErrors ? before : nullptr;
}
#else
bool isOnScreen (const juce::Component& c) { return c.isShowing(); }
bool standsWhereJuceHasIt (const juce::Component& window) { return window.isShowing(); }
bool isKeyDownOnKeyboard (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); }
bool isWindowSystemKeyDown (unsigned int) { return false; }
void keepWindowSystemErrorsFromTheHost() {}
#endif
} // namespace varrin::widgets
