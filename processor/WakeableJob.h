#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace veskand
{
// A job run on a thread of the instrument's own each time it is woken, for calls that the plug-in
// client must see come from outside its message thread. The thread starts at the first wake, so an
// instrument that never needs it has none.
class WakeableJob : private juce::Thread
{
public:
    WakeableJob (const juce::String& name, std::function<void()> jobToRun)
        : juce::Thread (name), job (std::move (jobToRun))
    {
    }
    ~WakeableJob() override { stop(); }

    // From one thread at a time. A wake while the job runs runs it once more afterwards.
    void wake()
    {
        if (! isThreadRunning())
            startThread();
        notify();
    }

    // Waits for a job under way to end; call it before anything the job uses goes away.
    void stop()
    {
        signalThreadShouldExit();
        notify();
        stopThread (-1);
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            wait (-1);
            if (! threadShouldExit())
                job();
        }
    }

    std::function<void()> job;
};
} // namespace veskand
