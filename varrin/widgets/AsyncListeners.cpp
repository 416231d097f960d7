#include "varrin/widgets/AsyncListeners.h"

namespace varrin::widgets
{
AsyncParamListener::AsyncParamListener (juce::AudioProcessorValueTreeState& s, juce::StringArray ids,
                                        std::function<void()> cb)
    : state (s), parameterIds (std::move (ids)), callback (std::move (cb))
{
    for (const auto& id : parameterIds)
        state.addParameterListener (id, this);
}

AsyncParamListener::~AsyncParamListener()
{
    // After the tree has let go of us no notification can start; one already posted is withdrawn.
    for (const auto& id : parameterIds)
        state.removeParameterListener (id, this);
    delivery.cancelPendingUpdate();
    callback = nullptr;
}

void AsyncParamListener::parameterChanged (const juce::String&, float)
{
    delivery.triggerAsyncUpdate();
}

void AsyncParamListener::Delivery::handleAsyncUpdate()
{
    // The pending flag is already clear here, so a change made by the callback itself posts again.
    // The copy keeps the callback alive should it delete its own listener.
    if (auto fn = owner.callback)
        fn();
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
