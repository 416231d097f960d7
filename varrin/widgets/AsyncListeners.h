#pragma once

// Parameter and change listeners that call their owner back on the message thread only, and only
// while the component they serve exists. A component owns its listeners (std::unique_ptr) and
// destroys them with itself.
//
// Real-time contract of AsyncParamListener: parameterChanged may run on the audio thread. It never
// allocates: one atomic pending flag per listener lets the first change post one pre-allocated
// message, and further changes fold into it until the callback has started to run.

#include <juce_audio_processors/juce_audio_processors.h>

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

class AsyncParamListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Registers with the tree for every id, in array order.
    AsyncParamListener (juce::AudioProcessorValueTreeState& state, juce::StringArray parameterIds,
                        std::function<void()> callback);
    ~AsyncParamListener() override;

    // Any thread. Marks a notification pending and posts it once; the id and value are not passed on.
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
    // juce::AsyncUpdater is exactly one atomic flag and one message allocated up front.
    struct Delivery : juce::AsyncUpdater
    {
        explicit Delivery (AsyncParamListener& o) : owner (o) {}
        void handleAsyncUpdate() override;
        AsyncParamListener& owner;
    };

    juce::AudioProcessorValueTreeState& state;
    juce::StringArray parameterIds;
    std::function<void()> callback;
    Delivery delivery { *this };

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
