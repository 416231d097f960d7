#pragma once

#include "dsp/maths/SwitchCrossfade.h"

#include <array>

// The voice's resonant filter at the oversampled rate: "ladder", "diode", "state" and "phase", with
// a 5 ms crossfade whenever the model changes. Real time: no allocation and no locks.
namespace veskand::dsp
{
// The magnitude the editor draws for the filter at a frequency, as a linear gain: a smooth picture
// of the four models, not their exact transfer functions. Ladder (0), diode (1) and state (2): a
// steep low-pass with a resonance peak at the cutoff, strongest on the diode; phase (3): notches at
// half, once and twice the cutoff, deeper with mix, notch and resonance, narrower with resonance.
// Resonance, mix and notch are 0..1; inputs that are not numbers take neutral values. Pure.
float filterResponseGain (int model, float cutoffHz, float resonance, float phaseMix, float phaseNotch,
                          float frequencyHz);

class MultiModeFilter
{
public:
    static constexpr int numModels = 4;

    // Zeroes every model's states, recomputes the coefficients at the new rate and ends any fade.
    void prepare (double sampleRate);
    // Zeroes every model's states and ends any running or waiting fade; settings stay.
    void reset();

    // Both return whether the value moved past its tolerance (and the coefficients changed).
    bool setCutoff (float hz);
    bool setResonance (float resonance);
    void setPhaseMix (float mix);
    void setPhaseNotch (float notch);
    // Spread of the phase model's corners in octaves (the left filter gets -e, the right +e).
    void setPhaseStereoOffset (float octaves);
    float getPhaseStereoOffset() const noexcept { return phase.stereoOffset; }
    // Takes cutoff, resonance, phase mix and notch of a filter that got the same settings,
    // without recomputing its coefficients (the stereo spread stays this filter's own).
    void shareTuningOf (const MultiModeFilter& other, bool cutoffMoved, bool resonanceMoved) noexcept;
    // Continues from the other filter's memory, model and fade, keeping its own stereo spread.
    void takeStateFrom (const MultiModeFilter& other) noexcept;
    // Takes the other filter's signal memory (as after running the same input), keeping its own
    // settings, model and fade.
    void takeSignalMemoryFrom (const MultiModeFilter& other) noexcept;

    // A model change fades at once when no fade runs, otherwise it waits for the running one
    // (a later request replaces a waiting one). Requesting the current model drops a waiting change.
    // The incoming model starts from the outgoing one's memory when both are ladders (so it is
    // already at the signal's level), otherwise from rest.
    void requestModel (int newModel);
    // Ends any running or waiting fade and stays on the current model (a note-on snaps).
    void endModelFade();
    int getModel() const noexcept { return modelFade.current(); }
    bool isFading() const noexcept { return modelFade.isFading(); }

    float processModel (int whichModel, float x);
    float process (float x) { return modelFade.isFading() ? processFading (x) : processModel (modelFade.current(), x); }

private:
    float processFading (float x);
    void startModel (int incoming, int outgoing) noexcept;
    void clearModel (int model) noexcept;

    // Four trapezoidal (TPT) one-poles in series sharing one gain: the core of the three ladder
    // models, which differ only in how their feedback and output are taken.
    struct Cascade
    {
        // Trapezoidal (TPT) one-pole low-pass with G = g / (1 + g); s is the integrator state.
        static float onePole (float input, float& s, float G) noexcept
        {
            const float v = (input - s) * G;
            const float y = v + s;
            s = y + v;
            return y;
        }

        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;

        // Inline: it is the serial chain of every ladder sample, and a call per sample costs
        // more than its four stages.
        float process (float input, float G) noexcept
        {
            const float y1 = onePole (input, s1, G);
            const float y2 = onePole (y1, s2, G);
            const float y3 = onePole (y2, s3, G);
            return onePole (y3, s4, G);
        }
        // The fourth stage's output for a zero input this sample, scaled by 1 / (1 + g): what the
        // instantaneous feedback of the zero-delay ladders is solved from.
        float zeroInputResponse (float G, float onePlusG) const noexcept
        {
            return (G * G * G * s1 + G * G * s2 + G * s3 + s4) / onePlusG;
        }
    };

    // The three ladders share one prewarped gain g = tan (pi fc / fs), with G = g / (1 + g).
    struct LadderTuning
    {
        float g = 0.0f, G = 0.0f, onePlusG = 1.0f;
    };

    struct PhaseChain
    {
        double sampleRate = 44100.0;
        float cutoff = 1000.0f;
        float feedback = 0.0f;
        float mix = 0.5f;
        float notch = 1.0f;
        float stereoOffset = 0.0f;
        float feedbackState = 0.0f;
        std::array<float, 6> coefficients {};
        std::array<float, 6> states {};
    };

    void updatePhaseCoefficients();
    void tuneLadders (float g) noexcept;

    double sampleRate = 44100.0;
    SwitchCrossfade modelFade;
    LadderTuning tuning;
    Cascade ladder, diode, state;
    float ladderK = 0.0f, diodeK = 0.0f, stateK = 0.0f;
    float diodeLowState = 0.0f, diodeLowCoefficient = 0.0f;
    PhaseChain phase;
    float lastCutoff = 20000.0f;
    float lastResonance = 0.0f;
    // the phase corners cost six tangents; they are brought up to date only when the phase model runs
    bool phaseCoefficientsDirty = true;
};
} // namespace veskand::dsp
