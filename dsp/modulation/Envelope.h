#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A linear attack-decay-sustain-release envelope with the same interface and segment shapes as
// juce::ADSR, except that new times during a release keep the release going from where it is
// instead of jumping to silence, and that, when asked, a note started over a sounding envelope
// glides into its new attack instead of turning a corner there. Real-time safe: no allocation,
// no locks.
namespace veskand::dsp
{
class Envelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    void setSampleRate (double newSampleRate) noexcept;
    // Times in seconds (0 = instant), sustain 0..1; non-finite or negative values are treated as 0.
    // A running envelope keeps its level and continues with the new rates.
    void setParameters (const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    // A note-on while the envelope still sounds crosses over from the running segment, carried on
    // at its own slope, into the new attack along a smoothstep of this many samples; 0 (the
    // default) starts the attack from the level where it stands, as juce::ADSR does.
    void setRetriggerBlend (int samples) noexcept { blendLength = samples > 0 ? samples : 0; }

    bool isActive() const noexcept { return state != State::idle; }
    // Whether the envelope is sure to sound through the next numSamples samples with no note-on
    // or note-off among them (only a release ends by itself; one step to spare for rounding).
    bool soundsThrough (int numSamples) const noexcept
    {
        return state != State::idle && (state != State::release || level - releaseRate * (double) (numSamples + 2) > 0.0);
    }
    void reset() noexcept;
    void noteOn() noexcept;
    void noteOff() noexcept;
    float getNextSample() noexcept;
    // numSamples calls of getNextSample, their values into out (or dropped when out is null),
    // each segment in a loop of its own; idle or holding the sustain only out is filled.
    void render (float* out, int numSamples) noexcept;
    void skip (int numSamples) noexcept { render (nullptr, numSamples); }

private:
    enum class State { idle, attack, decay, sustain, release };

    void recalculateRates() noexcept;
    void goToNextState() noexcept;
    float blend() noexcept;

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    // double, so that seconds-long segments at high rates still end on time
    double level = 0.0;
    double releaseStartLevel = 0.0;
    double attackRate = 0.0, decayRate = 0.0, releaseRate = 0.0;

    // the retrigger crossover: the running segment's level and slope, and the last two outputs
    int blendLength = 0, blendRemaining = 0;
    double outgoingLevel = 0.0, outgoingSlope = 0.0;
    double blendOutput = 0.0, blendPreviousOutput = 0.0;
};

// Inline: it runs several times per oversampled sample.
inline float Envelope::getNextSample() noexcept
{
    switch (state)
    {
        case State::idle:
            return 0.0f;

        case State::attack:
            level += attackRate;
            if (level >= 1.0)
            {
                level = 1.0;
                goToNextState();
            }
            break;

        case State::decay:
            level -= decayRate;
            if (level <= parameters.sustain)
            {
                level = parameters.sustain;
                goToNextState();
            }
            break;

        case State::sustain:
            level = parameters.sustain;
            break;

        case State::release:
            level -= releaseRate;
            if (level <= 0.0)
                goToNextState();
            break;
    }

    return blendRemaining > 0 ? blend() : (float) level;
}

} // namespace veskand::dsp
