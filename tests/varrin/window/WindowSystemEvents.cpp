// JUCE's X11 declarations are visible only to a file that asks for the X headers, so this is the
// one file of the window tests that sees them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowSystemEvents.h"

#include "varrin/widgets/QueuedWindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::test
{
void waitForTheServer()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;
    // A round trip on JUCE's own connection: the server answers it only after everything it had
    // been asked before and everything it had already sent to that connection, all of which now
    // waits in Xlib's queue.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (windowSystem->getDisplay(), False);
}

ServerWindow serverWindowOf (const juce::Component& component)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* peer = component.getPeer();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || peer == nullptr)
        return {};
    auto* display = windowSystem->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    ::Window child = 0;
    int left = 0, top = 0;
    if (x->xGetWindowAttributes (display, window, &attributes) == 0
        || ! x->xTranslateCoordinates (display, window, attributes.root, 0, 0, &left, &top, &child))
        return {};
    return { attributes.map_state == IsViewable, { left, top, attributes.width, attributes.height } };
}

void handleWindowSystemEvents()
{
    waitForTheServer();
    // What sits in the queue no longer makes the connection readable, so JUCE's event loop would
    // leave it there until some later event arrives.
    widgets::QueuedWindowEvents::handleWaiting();
}
} // namespace varrin::test
