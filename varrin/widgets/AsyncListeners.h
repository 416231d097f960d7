#pragma once

// Parameter and change listeners that call their owner back on the message thread only, and only
// while the component they serve exists. A component owns its listeners (std::unique_ptr) and
// destroys them with itself.
//
// Real-time contract of AsyncParamListener: parameterChanged may run on the audio thread; it only
// raises the listener's atomic pending flag (no allocation, no lock, no system call). One shared
// message-thread timer collects the raised flags at 60 Hz (while a window's frame clock is on the
// screen, the clock does at each display refresh instead), so any number of changes between two
// ticks reach the callback once. (Posting a message instead allocates on JUCE's Linux message
// queue whenever the queue has drained.) Listeners are created and destroyed on the message thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <type_traits>

namespace varrin::widgets
{
namespace detail
{
// The guarded callback of forComponent: runs fn with the component only while it exists.
template <typename ComponentType, typename Fn>
std::function<void()> guardedCallback (ComponentType* component, Fn&& fn)
{
    return [safe = juce::Component::SafePointer<ComponentType> (component), fn = std::forward<Fn> (fn)]() mutable
    {
        if (auto* c = safe.getComponent())
        {
            if constexpr (std::is_invocable_v<Fn&, ComponentType&>)
                fn (*c);
            else
                fn();
        }
    };
}
} // namespace detail

class PendingNotificationPoller;

// A flag any thread may raise; the shared message-thread poller collects it and runs the callback
// once for any number of raises between two of its ticks. Made and destroyed on the message thread.
class PendingNotification
{
public:
    explicit PendingNotification (std::function<void()> callback);
    virtual ~PendingNotification();

    // Any thread: no allocation, no lock, no system call.
    void raise() noexcept { pending.store (true, std::memory_order_release); }

    // How often pending notifications are collected on the message thread.
    static constexpr int deliveryHz = 60;

    // Message thread. Collects every raised flag now.
    static void deliverAllPending();
    // A frame clock on the screen collects the flags at each of its frames (as often as the
    // poller would), so the poller's own timer need not wake the message loop too; it runs again
    // once every clock has released the delivery.
    static void takeExternalDelivery();
    static void releaseExternalDelivery();

private:
    friend class PendingNotificationPoller;
    // Message thread: clears the flag and, when it was raised, runs the callback.
    void deliverIfPending();

    std::function<void()> callback;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (PendingNotification)
};

class AsyncParamListener : public juce::AudioProcessorValueTreeState::Listener,
                           public PendingNotification
{
public:
    // Registers with the tree for every id, in array order.
    AsyncParamListener (juce::AudioProcessorValueTreeState& state, juce::StringArray parameterIds,
                        std::function<void()> callback);
    ~AsyncParamListener() override;

    // Any thread. Marks a notification pending; the id and value are not passed on.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // fn (ComponentType&) — or fn() — runs on the message thread while the component exists.
    template <typename ComponentType, typename Fn>
    static std::unique_ptr<AsyncParamListener> forComponent (juce::AudioProcessorValueTreeState& state,
                                                             juce::StringArray parameterIds,
                                                             ComponentType& component, Fn&& fn)
    {
        return std::make_unique<AsyncParamListener> (state, std::move (parameterIds),
                                                     detail::guardedCallback (&component, std::forward<Fn> (fn)));
    }

    template <typename ComponentType, typename Fn>
    static std::unique_ptr<AsyncParamListener> forComponent (juce::AudioProcessorValueTreeState& state,
                                                             juce::StringArray parameterIds,
                                                             ComponentType* component, Fn&& fn)
    {
        return std::make_unique<AsyncParamListener> (state, std::move (parameterIds),
                                                     detail::guardedCallback (component, std::forward<Fn> (fn)));
    }

private:
    juce::AudioProcessorValueTreeState& state;
    juce::StringArray parameterIds;

    JUCE_DECLARE_NON_COPYABLE (AsyncParamListener)
};

class AsyncChangeListener : public juce::ChangeListener
{
public:
    AsyncChangeListener (juce::ChangeBroadcaster& source, std::function<void()> callback);
    ~AsyncChangeListener() override;

    // Change broadcasts already arrive on the message thread: the callback runs directly.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    template <typename ComponentType, typename Fn>
    static std::unique_ptr<AsyncChangeListener> forComponent (juce::ChangeBroadcaster& source,
                                                              ComponentType& component, Fn&& fn)
    {
        return std::make_unique<AsyncChangeListener> (source, detail::guardedCallback (&component, std::forward<Fn> (fn)));
    }

    template <typename ComponentType, typename Fn>
    static std::unique_ptr<AsyncChangeListener> forComponent (juce::ChangeBroadcaster& source,
                                                              ComponentType* component, Fn&& fn)
    {
        return std::make_unique<AsyncChangeListener> (source, detail::guardedCallback (component, std::forward<Fn> (fn)));
    }

private:
    juce::ChangeBroadcaster* source;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (AsyncChangeListener)
};
} // namespace varrin::widgets
