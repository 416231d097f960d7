#pragma once

// The message loop as the editor's headless tests run it: for a while, so posted calls, async
// listeners and timers are handled, or until what the test waits for holds.

#include "varrin/widgets/AsyncListeners.h"

#include <juce_events/juce_events.h>

namespace veskand::test
{
// Parameter changes reach the editor at the poller's next tick, which a loaded machine may hold
// off past any wait: what they raised is collected at the end, as a tick would have.
inline void pumpMessages (int milliseconds = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    varrin::widgets::PendingNotification::deliverAllPending();
}

// Runs the message loop until done() holds; the limit only ends a test that has already failed,
// a loaded machine just takes longer.
template <typename Predicate>
bool pumpUntil (Predicate done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);
    return done();
}
} // namespace veskand::test
