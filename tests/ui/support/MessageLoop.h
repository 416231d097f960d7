#pragma once

// The message loop as the editor's headless tests run it: for a while, so posted calls, async
// listeners and timers are handled, or until what the test waits for holds.

#include <juce_events/juce_events.h>

namespace veskand::test
{
inline void pumpMessages (int milliseconds = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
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
