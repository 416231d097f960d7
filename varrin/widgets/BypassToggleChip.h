#pragma once

// The small round power button that switches an effect or a section on and off through a bool
// parameter of the tree. A click writes the parameter as one gesture; every change of the
// parameter, from any thread, comes back on the message thread while the chip exists. The
// parameter notification only raises a flag, so automation on the audio thread stays lock- and
// allocation-free. Otherwise message thread only.

#include "varrin/widgets/AsyncListeners.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace varrin::widgets
{
class BypassToggleChip : public juce::Button
{
public:
    // A missing parameter gives a chip that starts on, writes nothing and never hears a change.
    BypassToggleChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      const juce::String& name, const juce::String& helpText);
    ~BypassToggleChip() override;

    // Runs with the new state on the message thread after every change of the parameter,
    // the chip's own clicks included; not at construction.
    std::function<void (bool)> onStateChange;

    const juce::String& getParameterId() const { return parameterId; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

protected:
    using juce::Button::clicked;
    void clicked() override;

private:
    void followParameter();

    juce::AudioProcessorValueTreeState* valueTreeState;
    juce::String parameterId;
    juce::RangedAudioParameter* parameter;
    std::unique_ptr<AsyncParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassToggleChip)
};
} // namespace varrin::widgets
