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

bool waitUntilWindowsAreTakenIn (const std::function<bool()>& managerRuns)
{
    // JUCE's connection, which also has JUCE load Xlib
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    if (display == nullptr)
        return false;
    ::Window window = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSetWindowAttributes attributes {};
        window = x->xCreateWindow (display, x->xDefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                   (Visual*) CopyFromParent, 0, &attributes);
    }
    const auto shows = [&]
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes now {};
        return x->xGetWindowAttributes (display, window, &now) != 0 && now.map_state == IsViewable;
    };
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    bool shown = false;
    while (! shown && managerRuns() && juce::Time::getMillisecondCounter() < end)
    {
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            x->xMapWindow (display, window);
            x->xSync (display, False);
        }
        for (int i = 0; i < 20 && ! shown; ++i)
        {
            juce::Thread::sleep (10);
            shown = shows();
        }
    }
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    x->xDestroyWindow (display, window);
    x->xSync (display, False);
    return shown;
}

void askWindowManagerToPlace (const juce::Component& component, juce::Rectangle<int> bounds)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* peer = component.getPeer();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || peer == nullptr)
        return;
    auto* display = windowSystem->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) peer->getNativeHandle();
    event.xclient.message_type = x->xInternAtom (display, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // x, y, width and height given (bits 8 to 11), from the user's side (2 in bits 12 and 13), the
    // window's own gravity (0 in the low byte)
    event.xclient.data.l[0] = (0xfL << 8) | (2L << 12);
    event.xclient.data.l[1] = bounds.getX();
    event.xclient.data.l[2] = bounds.getY();
    event.xclient.data.l[3] = bounds.getWidth();
    event.xclient.data.l[4] = bounds.getHeight();
    x->xSendEvent (display, x->xRootWindow (display, x->xDefaultScreen (display)), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x->xFlush (display);
}

void handleWindowSystemEvents()
{
    waitForTheServer();
    // What sits in the queue no longer makes the connection readable, so JUCE's event loop would
    // leave it there until some later event arrives.
    widgets::QueuedWindowEvents::handleWaiting();
}
} // namespace varrin::test
