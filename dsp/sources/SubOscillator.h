#pragma once

#include "dsp/sources/PdOscillator.h"

// The sub oscillator: a sine or one phase-distortion wave below or around the main pitch, with a
// crossfade that hides restarts and switch changes. Oversampled rate, audio thread, no
// allocation.
namespace veskand::dsp
{
class SubOscillator
{
public:
    enum Mode { sineMode = 0, pdMode = 1 };

    // Oversampled rate; a rate of 0 or below stops the oscillator.
    void prepare (double oversampledRate);
    // Phase 0, no crossfade running.
    void reset() noexcept;

    // Written once per host sample by the voice.
    void setFrequency (float hz) noexcept { increment = std::isfinite (hz) ? juce::jlimit (0.0f, 0.5f, hz * inverseSampleRate) : 0.0f; }
    void setDcw (float newDcw) noexcept { dcw = juce::jlimit (0.0f, 1.0f, newDcw); }

    // Latched switches: 0 "sine", 1 "pd"; wave 0..9 as the main oscillators. A change crossfades
    // over 5 ms; one asked for during a running switch crossfade follows when it ends.
    void setMode (int newMode) noexcept;
    void setWave (int newWave) noexcept;

    // Starts a new cycle at phase 0, crossfading from the running one over 5 ms.
    void restart() noexcept;

    // One oversampled sample.
    float next() noexcept;

    // Host samples begin..end-1: for each, its frequency and DCW, then two oversampled samples
    // into out[2 h] and out[2 h + 1]; the same as setting them and calling next() twice.
    void render (float* out, int begin, int end, const float* hz, const float* dcwValues) noexcept;

    int getMode() const noexcept { return mode; }
    int getWave() const noexcept { return wave; }
    float getPhase() const noexcept { return phase; }

private:
    struct Shape
    {
        int mode = sineMode;
        int wave = 0;
        float dcw = 0.0f;
        float gain = 1.0f;
    };

    static float sample (const Shape& shape, float phase) noexcept;
    static void shapeRun (const Shape& shape, const float* phases, const float* dcws, int n, float* values) noexcept;
    void renderRun (float* out, int begin, int end, const float* hz, const float* dcwValues, bool restartFade) noexcept;
    void startSwitchFadeIfRequested() noexcept;

    double sampleRate = 44100.0;
    float inverseSampleRate = 1.0f / 44100.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    int mode = sineMode;
    int wave = 0;
    float dcw = 0.0f;
    float gain = 1.0f;
    int requestedMode = sineMode;
    int requestedWave = 0;
    int declickLength = 1;
    int declickRemaining = 0;
    bool declickFollowsPhase = false;
    float oldPhase = 0.0f;
    float oldIncrement = 0.0f;
    Shape oldShape;
};
} // namespace veskand::dsp
