#pragma once

#include "dsp/filters/AllpassStage.h"
#include "dsp/effects/FractionalDelayLine.h"
#include "dsp/maths/SwitchCrossfade.h"
#include "dsp/maths/SwitchFade.h"

#include <array>

// One channel of the voice's modulation effect: chorus, flanger or phaser on a 40 ms modulated
// delay line. Allocates in prepare only. Switching on or off fades the wet part (and the feedback)
// over 5 ms; a change of mode crossfades the two modes' wet parts over 5 ms, so the sound never
// passes through the dry signal (louder than either where a comb cancels). A line switched on
// first fills with the current sound before its wet part fades in.
namespace veskand::dsp
{
class ModFxLine
{
public:
    enum Mode
    {
        chorus = 0,
        flanger = 1,
        phaser = 2
    };

    void prepare (double rate);
    // Clears the line, the LFO and every filter state; settings are kept, fades end at once.
    void reset() noexcept;

    // Radians added to the LFO phase: 0 for the left line, pi / 2 for the right one.
    void setLfoOffset (float radians) noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept;
    // Crossfades to the new mode (after a running crossfade); an unknown mode sounds dry.
    void setMode (int newMode) noexcept;
    void setRate (float hz) noexcept;       // 0.05 .. 8
    void setDepth (float amount) noexcept;  // 0 .. 1
    void setFeedback (float amount) noexcept; // 0 .. 0.95 (flanger and phaser)
    void setMix (float amount) noexcept;    // 0 .. 1

    // Inline for the idle line, which the voice calls every sample as well.
    float process (float x) noexcept
    {
        if (! active)
        {
            tailLevel *= 0.995f;
            return x;
        }
        return processActive (x);
    }
    // What numSamples calls of process would give, in place: the left line over `left`, the right
    // line over `right`. Two phasers at rest step their all-pass chains in one loop, so that each
    // chain runs while the other waits on its own; nothing may be handed in meanwhile.
    static void processPair (ModFxLine& leftLine, float* left, ModFxLine& rightLine, float* right, int numSamples) noexcept;

    // Whether process gives its input back (switched off and faded out); then skipIdle (n) does
    // what n calls of process would.
    bool isIdle() const noexcept { return ! active; }
    void skipIdle (int numSamples) noexcept
    {
        for (int i = 0; i < numSamples && tailLevel != 0.0f; ++i)
            tailLevel *= 0.995f;
    }

    // Decaying peak of input and output: the voice keeps rendering the tail while it is above 1e-5.
    float getTailLevel() const noexcept { return tailLevel; }
    bool isEnabled() const noexcept { return enabled; }
    int getMode() const noexcept { return modeFade.current(); }

private:
    float processActive (float x) noexcept;
    float processWet (float x, float s, float g) noexcept;
    float modeWet (int whichMode, float x, float s, float g, float& fedIntoLine) noexcept;
    float phaserSample (float x, float s, float g) noexcept;
    void fillAhead() noexcept;
    // One line's part of a run of a phaser at rest (on, faded in, no crossfade, the line filled).
    struct PhaserRun;
    bool isSteadyPhaser() const noexcept;
    void processRun (float* x, int numSamples) noexcept;
    void beginPhaserRun (PhaserRun& run, const float* x, int numSamples) noexcept;
    void phaserCoefficientsInFours (const float* arguments, int rounded, PhaserRun& run) const noexcept;
    void endPhaserRun (const PhaserRun& run) noexcept;
    template <size_t lines> static void runPhasers (PhaserRun* runs, float* const* xs, int numSamples) noexcept;
    template <size_t lines, bool fedBack> static void runPhasersWith (PhaserRun* runs, float* const* xs, int numSamples) noexcept;
    void dropAhead() noexcept { ahead.next = LfoAhead::length; }
    void clearModeState() noexcept;
    void clearStateOf (int whichMode) noexcept;
    void finishFadeOut() noexcept;

    double sampleRate = 44100.0;
    bool enabled = false;
    float rate = 0.6f;
    float depth = 0.5f;
    float feedback = 0.0f;
    float mix = 0.5f;
    float lfoOffset = 0.0f;
    float lfoPhase = 0.0f;
    float phaserFeedbackState = 0.0f;
    float chorusToneState = 0.0f;
    float tailLevel = 0.0f;
    float chorusToneCoefficient = 0.0f;
    FractionalDelayLine line;
    std::array<AllpassStage, 4> phaserStages;

    // The LFO's values, and in phaser mode the stages' coefficients, worked out four samples at
    // a time for the next few samples (processActive takes them from next on); a new rate,
    // depth, mode or offset, or a reset, drops them.
    struct LfoAhead
    {
        static constexpr int length = 8;
        alignas (16) float values[length];
        float coefficients[length][4];
        bool phaser = false; // whether the coefficients were worked out
        int next = length;
    };
    LfoAhead ahead;

    // The wet part's fade: an off switch takes effect once it has reached 0.
    SwitchFade wetGain;
    SwitchCrossfade modeFade;
    bool active = false; // processing: enabled, or fading out after being switched off
    int fillRemaining = 0; // samples still to write before a freshly enabled line may be heard
};
} // namespace veskand::dsp
