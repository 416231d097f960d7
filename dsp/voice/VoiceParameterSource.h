#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// How the voice finds its parameters: by id, once per prepare. The voice keeps the returned
// atomic pointers and reads them on the audio thread; a missing id gives null (or the fallback
// range) and the voice uses its own default.
namespace veskand::dsp
{
class VoiceParameterSource
{
public:
    virtual ~VoiceParameterSource() = default;
    virtual std::atomic<float>* getRawValue (const char* parameterId) const = 0;
    virtual juce::NormalisableRange<float> getRange (const char* parameterId,
                                                     juce::NormalisableRange<float> fallback) const = 0;
};

// The parameter source over the processor's parameter tree.
class ApvtsVoiceParameterSource : public VoiceParameterSource
{
public:
    explicit ApvtsVoiceParameterSource (juce::AudioProcessorValueTreeState& tree) : state (&tree) {}

    std::atomic<float>* getRawValue (const char* parameterId) const override;
    juce::NormalisableRange<float> getRange (const char* parameterId,
                                             juce::NormalisableRange<float> fallback) const override;

private:
    juce::AudioProcessorValueTreeState* state;
};
} // namespace veskand::dsp
