#pragma once

#include "dsp/maths/SwitchFade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

// Plate reverb of the master rack: predelay, input bandwidth filter, four input diffusers and a
// figure-eight tank of two halves, with line lengths given at 29761 Hz and scaled to the rate.
// Allocates in prepare only. Switching on or off fades its input and its wet part over 5 ms; once
// off and faded the tank is cleared and skipped, so it costs nothing and never replays a stale tail.
namespace veskand::dsp
{
// A power-of-two line used as plain delay, allpass or modulated allpass.
struct ReverbLine
{
    std::vector<float> buffer;
    int mask = 0;
    int delay = 1; // samples
    int writeIndex = 0;
    float coefficient = 0.5f;

    // delay = round (length x scale) (1 when below 2), in a buffer with `headroom` samples to spare.
    void build (int lengthAt29761, float scale, int headroom);
    void clear() noexcept;
    int length() const noexcept { return (int) buffer.size(); }

    float allpass (float x) noexcept;
    // Returns the sample written `delay` - 1 samples before this one.
    float delayStep (float x) noexcept;
    float processModulated (float x, float modulation) noexcept;
    // The sample written `offset` - 1 samples before the latest one (read after this sample's write).
    float tap (int offset) const noexcept;
};

inline float ReverbLine::allpass (float x) noexcept
{
    if (buffer.empty())
        return 0.0f;

    const auto e = buffer[(size_t) ((writeIndex - delay) & mask)];
    const auto v = x - coefficient * e;
    buffer[(size_t) writeIndex] = v;
    writeIndex = (writeIndex + 1) & mask;
    return v * coefficient + e;
}

inline float ReverbLine::delayStep (float x) noexcept
{
    if (buffer.empty())
        return 0.0f;

    buffer[(size_t) writeIndex] = x;
    writeIndex = (writeIndex + 1) & mask;
    return buffer[(size_t) ((writeIndex - delay) & mask)];
}

// Allpass whose delay moves by `modulation` samples, read with linear interpolation.
inline float ReverbLine::processModulated (float x, float modulation) noexcept
{
    if (buffer.empty())
        return 0.0f;

    const auto pos = (float) writeIndex - ((float) delay + modulation);
    const auto fl = std::floor (pos);
    const auto i = (int) fl & mask;
    const auto a = buffer[(size_t) i];
    const auto b = buffer[(size_t) ((i + 1) & mask)];
    const auto e = a + (b - a) * (pos - fl);
    const auto v = x - coefficient * e;
    buffer[(size_t) writeIndex] = v;
    writeIndex = (writeIndex + 1) & mask;
    return v * coefficient + e;
}

inline float ReverbLine::tap (int offset) const noexcept
{
    return buffer.empty() ? 0.0f : buffer[(size_t) ((writeIndex - offset) & mask)];
}

struct ReverbTank
{
    ReverbLine allpass;
    ReverbLine delay1;
    ReverbLine modulatedAllpass;
    ReverbLine delay2;
    float dampingState = 0.0f;
};

class PlateReverb
{
public:
    static constexpr double referenceRate = 29761.0;

    PlateReverb();

    void prepare (double rate);
    // Clears every line and state; settings are kept.
    void reset() noexcept;
    void process (float& left, float& right) noexcept;
    // The same over `count` samples of both channels, in place.
    void process (float* left, float* right, int count) noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept;
    void setPredelaySeconds (float seconds) noexcept; // 0 .. 0.2
    void setBandwidth (float amount) noexcept;        // 0 .. 1
    void setDecay (float amount) noexcept;            // 0 .. 0.95
    void setDamping (float amount) noexcept;          // 0 .. 1
    void setMix (float amount) noexcept;              // 0 .. 1, ramped
    // Jumps the mix and the on/off fade to their targets (after prepare, before the first block).
    void skipRamps() noexcept;

    bool isEnabled() const noexcept { return enabled; }
    // False once switched off, faded out and cleared: process then leaves its input untouched.
    bool isRunning() const noexcept { return running; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getScale() const noexcept { return scale; }
    int getPredelaySamples() const noexcept { return predelaySamples; }
    int getPredelayLength() const noexcept { return (int) predelayLine.size(); }
    float getDecay() const noexcept { return decay; }
    const std::array<ReverbLine, 4>& getInputDiffusers() const noexcept { return inputDiffusers; }
    const std::array<ReverbTank, 2>& getTanks() const noexcept { return tanks; }

private:
    struct Tap
    {
        int tank;
        ReverbLine ReverbTank::*line; // delay1, modulatedAllpass or delay2 of that half
        int offset; // samples at the current rate
        float sign;
    };

    void processSample (float& left, float& right) noexcept;
    // processSample over up to maxRun samples at once, each stage of the figure-eight over the
    // whole run in turn (see prepare for when a run fits); only while switched on.
    static constexpr int maxRun = 64;
    void processRun (float* left, float* right, int count) noexcept;
    float runTank (ReverbTank& tank, float input, float modulation) noexcept;
    void updatePredelaySamples() noexcept;
    float sumTaps (const std::array<Tap, 7>& taps) const noexcept;

    double sampleRate = 44100.0;
    float scale = 1.0f;
    bool enabled = false;
    float bandwidth = 0.7f;
    float bandwidthCoefficient = 0.7f;
    float damping = 0.4f;
    float dampingCoefficient = 0.6f;
    float decay = 0.6f;
    float mix = 0.25f;
    float predelaySeconds = 0.0f;
    int predelaySamples = 0;

    std::vector<float> predelayLine;
    int predelayWriteIndex = 0;
    int predelayMask = 0;

    std::array<ReverbLine, 4> inputDiffusers;
    std::array<ReverbTank, 2> tanks;

    float bandwidthState = 0.0f;
    float lfoPhase = 0.0f;
    std::array<float, 2> crossFeed {};

    std::array<Tap, 7> leftTaps {}, rightTaps {};
    // A run fits when no tank's output within it was written within it, and no tap's sample is
    // written over again before the run's end: then every stage can run over the whole run.
    bool runsFit = false;

    // The heard mix and the on/off fade ramp over 5 ms; `running` is false once the reverb is
    // off, faded out and cleared.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> heardMix { 0.25f };
    SwitchFade onGain;
    bool running = false;
};
} // namespace veskand::dsp
