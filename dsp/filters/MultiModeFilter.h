#pragma once

#include <array>

// The voice's resonant filter at the oversampled rate: "ladder", "diode", "state" and "phase", with
// an equal-power 5 ms fade whenever the model changes. Real time: no allocation and no locks.
namespace veskand::dsp
{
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

    // A model change fades at once when no fade runs, otherwise it waits for the running one
    // (a later request replaces a waiting one). Requesting the current model drops a waiting change.
    void requestModel (int newModel);
    // Ends any running or waiting fade and stays on the current model (a note-on snaps).
    void endModelFade();
    int getModel() const noexcept { return model; }
    bool isFading() const noexcept { return fadeRemaining > 0; }

    float processModel (int whichModel, float x);
    float process (float x) { return fadeRemaining <= 0 ? processModel (model, x) : processFading (x); }

private:
    float processFading (float x);

    // g is the prewarped gain; G = g / (1 + g) and 1 + g follow it (tuneLadders), not per sample.
    struct FourPole
    {
        double sampleRate = 44100.0;
        float g = 0.0f, k = 0.0f;
        float G = 0.0f, onePlusG = 1.0f;
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    };

    struct DiodeLadder
    {
        double sampleRate = 44100.0;
        float g = 0.0f, k = 0.0f;
        float G = 0.0f, onePlusG = 1.0f;
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        float lowState = 0.0f;
        float lowCoefficient = 0.0f;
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

    int model = 0;
    int previousModel = 0;
    FourPole ladder;
    DiodeLadder diode;
    FourPole state;
    PhaseChain phase;
    int fadeLength = 1;
    int fadeRemaining = 0;
    bool hasPending = false;
    int pendingModel = 0;
    float lastCutoff = 20000.0f;
    float lastResonance = 0.0f;
    // the phase corners cost six tangents; they are brought up to date only when the phase model runs
    bool phaseCoefficientsDirty = true;
};
} // namespace veskand::dsp
