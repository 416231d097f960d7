// JUCE's own X11 connection answers whether its window is still viewable; its headers come in only
// here, as X11's macros (None, Bool, Status) would break the files compiled with this one.
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "varrin/widgets/OnScreen.h"

namespace varrin::widgets
{
bool isOnScreen (const juce::Component& c)
{
    if (! c.isShowing())
        return false;
#if JUCE_LINUX || JUCE_BSD
    auto* peer = c.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return true;
    // Unmapping a window makes all inside it unviewable; the window itself stays mapped.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(), (::Window) peer->getNativeHandle(),
                                                               &attributes)
        == 0)
        return true;
    return attributes.map_state == IsViewable;
#else
    return true;
#endif
}
} // namespace varrin::widgets
