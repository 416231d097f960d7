// The X11 declarations JUCE keeps behind this switch are seen by this file alone (their macros
// would break the files compiled after it in a batch).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "varrin/widgets/QueuedWindowEvents.h"

#if JUCE_LINUX || JUCE_BSD
 // after JUCE's headers, whose standard library declarations it relies on
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace varrin::widgets
{
namespace
{
// One handling at a time is enough: it empties the queue, whichever window's frame asked for it.
bool handlingPosted = false;

void handleOnTheMessageQueue()
{
    if (handlingPosted)
        return;
    // never inside the window's frame itself: an event may close the window whose frame it is
    handlingPosted = juce::MessageManager::callAsync ([]
                                                      {
                                                          handlingPosted = false;
                                                          QueuedWindowEvents::handleWaiting();
                                                      });
}
} // namespace

QueuedWindowEvents::QueuedWindowEvents (juce::Component& component)
    : vBlank (&component, []
              {
                  if (anyWaiting())
                      handleOnTheMessageQueue();
              })
{
}

#if JUCE_LINUX || JUCE_BSD
bool QueuedWindowEvents::anyWaiting()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    // only what Xlib has already read: no request, no wait for the server
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}

void QueuedWindowEvents::handleWaiting()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    // JUCE's own handler of the connection, which takes every event there is, in order
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}
#else
bool QueuedWindowEvents::anyWaiting() { return false; }
void QueuedWindowEvents::handleWaiting() {}
#endif
} // namespace varrin::widgets
