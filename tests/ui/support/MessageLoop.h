#pragma once

// The message loop run from a test, for what the editor posts (asynchronous listeners, timers,
// calls it defers); one copy for every support header of the editor's tests.

#include <juce_events/juce_events.h>

#include <functional>

namespace veskand::test
{
inline void pumpMessages (int milliseconds = 60) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// Runs the message loop until done() holds; the limit only ends a test that has already failed.
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);
    return done();
}
} // namespace veskand::test
