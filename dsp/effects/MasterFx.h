#pragma once

#include "dsp/effects/FractionalDelayLine.h"
#include "dsp/effects/PlateReverb.h"
#include "dsp/maths/SwitchFade.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The master rack over the whole output block: stereo or ping-pong delay with a saturated,
// filtered feedback path, plate reverb, bit crusher, output gain, peak limiter and, for a
// one-channel bus, a fold to mono. Reads its 22 parameters from the tree once per block;
// allocates in prepare only; process takes no locks.
namespace veskand::dsp
{
class MasterFx
{
public:
    MasterFx();

    // Looks up the 22 parameter pointers once (a missing id falls back to its default).
    void bindParameters (juce::AudioProcessorValueTreeState& apvts);
    // Sizes the lines for the rate and starts every setting at its parameter's value.
    void prepare (double sampleRate);
    // Silences every line and state; settings are kept and taken at once on the next update.
    void reset();
    // Once per block, before process.
    void updateParameters();
    // In place over every sample of the block (channel 0 left, channel 1 right).
    void process (juce::AudioBuffer<float>& buffer);

    const PlateReverb& getReverb() const noexcept { return reverb; }

private:
    enum ParameterIndex
    {
        delayEnableParam,
        delayPingPongParam,
        delayTimeMsParam,
        delayFeedbackParam,
        delayToneParam,
        delayMixParam,
        reverbEnableParam,
        reverbPredelayMsParam,
        reverbBandwidthParam,
        reverbDecayParam,
        reverbDampingParam,
        reverbMixParam,
        crushEnableParam,
        crushBitsParam,
        crushRateHzParam,
        crushJitterParam,
        crushDitherParam,
        crushMixParam,
        outputGainParam,
        limiterEnableParam,
        limiterCeilingDbParam,
        limiterReleaseMsParam,
        numParameters
    };

    struct Crusher
    {
        double sampleRate = 44100.0;
        bool enabled = false;
        bool dither = false;
        float bits = 12.0f;
        float levels = 2048.0f, step = 1.0f / 2048.0f; // 2^(bits - 1) and its inverse
        bool wholeBits = true; // levels is a power of two
        float rateHz = 22050.0f;
        float holdStep = 0.5f; // rateHz / sampleRate
        float jitter = 0.0f;
        float heldLeft = 0.0f, heldRight = 0.0f;
        float holdPhase = 0.0f;
        float ditherLeft = 0.0f, ditherRight = 0.0f;
        bool hasHeld = false;
        uint32_t randomState = 0xC0FFEE;

        void restart() noexcept;
        void setBits (float newBits) noexcept;
        uint32_t nextRandom() noexcept;
        float quantise (float x, float& ditherMemory) noexcept;
    };

    struct Limiter
    {
        double sampleRate = 44100.0;
        bool enabled = true;
        float ceilingDb = -0.3f;
        float releaseMs = 80.0f;
        float releaseCoefficient = 0.00028341f;
        float gain = 1.0f;

        void updateReleaseCoefficient() noexcept;
    };

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    float read (ParameterIndex index) const noexcept;
    void resetDelay() noexcept;
    void updateDelayCoefficients() noexcept;
    // Each over `count` samples of both channels, in place.
    void processDelay (float* left, float* right, int count) noexcept;
    void processDelayStretch (float* left, float* right, int count) noexcept;
    void processCrusher (float* left, float* right, int count) noexcept;
    void processCrusherStretch (float* left, float* right, int count) noexcept;
    void applyOutputGain (float* left, float* right, int count) noexcept;
    void processLimiter (float* left, float* right, int count) noexcept;
    void limitSample (float& left, float& right) noexcept;
    void skipRamps() noexcept;
    bool restsOnSilence() const noexcept;

    double sampleRate = 44100.0;
    FractionalDelayLine delayLineLeft, delayLineRight;
    bool delayEnabled = false;
    bool pingPong = false;
    float delayFeedback = 0.4f;
    float currentDelayLeft = 0.0f, currentDelayRight = 0.0f;
    float targetDelayLeft = 0.0f, targetDelayRight = 0.0f;
    float delaySmoothing = 0.001f;
    float delayToneHz = 6000.0f;
    float delayToneCoefficient = 0.5f;
    float delayDcCoefficient = 0.99f;
    float toneStateLeft = 0.0f, toneStateRight = 0.0f;
    float dcInLeft = 0.0f, dcOutLeft = 0.0f, dcInRight = 0.0f, dcOutRight = 0.0f;
    bool delayRunning = false; // false once switched off, faded and cleared

    PlateReverb reverb;
    Crusher crusher;
    Limiter limiter;

    // Heard values ramp over 5 ms, as the voice ramps its own; switches fade.
    Ramp delayMix { 0.3f }, crushMix { 0.5f }, outputGain { 0.5011872f }, ceiling { 0.96605f };
    SwitchFade delayOn, crushOn, limiterOn;
    bool snapRamps = true; // after prepare or reset the next update takes its values at once

    std::array<std::atomic<float>*, numParameters> parameters {};
};
} // namespace veskand::dsp
