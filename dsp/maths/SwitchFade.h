#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The 5 ms fade with which an effect is switched on or off in the middle of a note: a linear
// ramp shaped by smoothstep, so that neither end has a corner. Real-time safe.
namespace veskand::dsp
{
class SwitchFade
{
public:
    void prepare (double sampleRate) { ramp.reset (sampleRate > 0.0 ? sampleRate : 44100.0, 0.005); }

    void fadeTo (bool on) noexcept { ramp.setTargetValue (on ? 1.0f : 0.0f); }
    void jumpTo (bool on) noexcept { ramp.setCurrentAndTargetValue (on ? 1.0f : 0.0f); }

    // The next gain, 0 .. 1.
    float next() noexcept
    {
        const auto g = ramp.getNextValue();
        return g * g * (3.0f - 2.0f * g);
    }

    bool isFading() const noexcept { return ramp.isSmoothing(); }
    bool isSilent() const noexcept { return ! ramp.isSmoothing() && ramp.getCurrentValue() <= 0.0f; }
    bool isHeadingOn() const noexcept { return ramp.getTargetValue() > 0.5f; }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ramp { 0.0f };
};
} // namespace veskand::dsp
