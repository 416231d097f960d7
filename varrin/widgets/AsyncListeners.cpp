#include "varrin/widgets/AsyncListeners.h"

#include <algorithm>
#include <vector>

namespace varrin::widgets
{
// Collects the pending flags of every live notification on the message thread. It runs only
// while at least one exists.
class PendingNotificationPoller : private juce::Timer
{
public:
    static PendingNotificationPoller& instance()
    {
        static PendingNotificationPoller poller;
        return poller;
    }

    // Listeners are made and dropped on the message thread, with one exception the list is
    // guarded for: a plug-in's editor on Linux may be built on the host's UI thread before JUCE
    // takes that thread for its message thread, while JUCE's own message thread still runs the
    // timer. The lock is recursive, so a callback may make or drop listeners.
    void add (PendingNotification* listener)
    {
        const juce::ScopedLock sl (lock);
        live.push_back (listener);
        updateTimer();
    }

    void remove (PendingNotification* listener)
    {
        const juce::ScopedLock sl (lock);
        live.erase (std::remove (live.begin(), live.end(), listener), live.end());
        updateTimer();
    }

    void deliverAll()
    {
        // A callback may create or destroy listeners: index afresh each time and never touch a
        // listener after its callback ran. One skipped by a removal is collected at the next tick.
        const juce::ScopedLock sl (lock);
        for (size_t i = 0; i < live.size(); ++i)
            live[i]->deliverIfPending();
    }

    void addExternalDriver (int change)
    {
        const juce::ScopedLock sl (lock);
        externalDrivers = juce::jmax (0, externalDrivers + change);
        updateTimer();
    }

private:
    void updateTimer()
    {
        if (live.empty() || externalDrivers > 0)
            stopTimer();
        else if (! isTimerRunning())
            startTimerHz (PendingNotification::deliveryHz);
    }

    void timerCallback() override { deliverAll(); }

    juce::CriticalSection lock;
    std::vector<PendingNotification*> live;
    int externalDrivers = 0;
};

void PendingNotification::deliverAllPending() { PendingNotificationPoller::instance().deliverAll(); }
void PendingNotification::takeExternalDelivery() { PendingNotificationPoller::instance().addExternalDriver (1); }
void PendingNotification::releaseExternalDelivery() { PendingNotificationPoller::instance().addExternalDriver (-1); }

PendingNotification::PendingNotification (std::function<void()> cb) : callback (std::move (cb))
{
    PendingNotificationPoller::instance().add (this);
}

PendingNotification::~PendingNotification()
{
    // Once unregistered from the poller, a raised flag is never collected: the notification is dropped.
    PendingNotificationPoller::instance().remove (this);
    callback = nullptr;
}

void PendingNotification::deliverIfPending()
{
    if (! pending.exchange (false, std::memory_order_acq_rel))
        return;
    // The flag is clear before the callback runs, so a change made by the callback itself is
    // delivered again; the copy keeps the callback alive should it delete its own notification.
    if (auto fn = callback)
        fn();
}

AsyncParamListener::AsyncParamListener (juce::AudioProcessorValueTreeState& s, juce::StringArray ids,
                                        std::function<void()> cb)
    : PendingNotification (std::move (cb)), state (s), parameterIds (std::move (ids))
{
    for (const auto& id : parameterIds)
        state.addParameterListener (id, this);
}

AsyncParamListener::~AsyncParamListener()
{
    for (const auto& id : parameterIds)
        state.removeParameterListener (id, this);
}

void AsyncParamListener::parameterChanged (const juce::String&, float)
{
    raise();
}

AsyncChangeListener::AsyncChangeListener (juce::ChangeBroadcaster& s, std::function<void()> cb)
    : source (&s), callback (std::move (cb))
{
    source->addChangeListener (this);
}

AsyncChangeListener::~AsyncChangeListener()
{
    source->removeChangeListener (this);
    callback = nullptr;
}

void AsyncChangeListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (callback)
        callback();
}
} // namespace varrin::widgets
