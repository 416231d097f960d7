// JUCE's X11 declarations are visible only to a file that asks for the X headers, so this is the
// one file of the window tests that sees them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowSystemEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
// after JUCE's headers, whose standard library declarations it relies on
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace varrin::test
{
void handleWindowSystemEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    auto* display = windowSystem->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    {
        // A round trip on JUCE's own connection: the server answers it only after everything it
        // had already sent to that connection, so all of it now waits in Xlib's queue.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xSync (display, False);
    }
    // What sits in the queue no longer makes the connection readable, so JUCE's event loop would
    // leave it there until some later event arrives: run JUCE's own handler of that connection.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x->xConnectionNumber (display));
}
} // namespace varrin::test
