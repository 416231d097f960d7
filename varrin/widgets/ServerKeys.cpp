// The X11 declarations JUCE keeps behind this switch are seen by this file alone (their macros
// would break the files compiled after it in a batch).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "varrin/widgets/ServerKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace varrin::widgets
{
bool isKeyDownOnTheServer (int keyCode)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    // JUCE opens Xlib at run time and declares no call that reads the whole keyboard
    using QueryKeymap = int (*) (::Display*, char[32]);
    static const auto queryKeymap = []
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        return x11 != nullptr ? reinterpret_cast<QueryKeymap> (dlsym (x11, "XQueryKeymap")) : nullptr;
    }();
    if (display != nullptr && queryKeymap != nullptr)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto keycode = juce::X11Symbols::getInstance()->xKeysymToKeycode (display, (KeySym) keyCode);
        char keys[32] = {};
        if (keycode != 0 && queryKeymap (display, keys) != 0)
            return (keys[keycode >> 3] & (1 << (keycode & 7))) != 0;
    }
#endif
    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}
} // namespace varrin::widgets
