#pragma once

#include "dsp/maths/FastMath.h"
#include "dsp/maths/Float4.h"
#include "dsp/maths/SwitchCrossfade.h"

#include <algorithm>
#include <array>
#include <cmath>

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
    // shareTuningOf for a filter that does not always run: while it rests it only notes what
    // moved, and its next share takes all of that at once, which leaves it as the shares one by
    // one would have.
    void followTuningOf (const MultiModeFilter& lead, bool cutoffMoved, bool resonanceMoved, bool runs) noexcept
    {
        missedCutoff = missedCutoff || cutoffMoved;
        missedResonance = missedResonance || resonanceMoved;
        if (! runs)
            return;
        shareTuningOf (lead, missedCutoff, missedResonance);
        missedCutoff = missedResonance = false;
    }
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

    // Inline: the ladders are the serial chain of every sample of the voice.
    float processModel (int whichModel, float x);
    float process (float x) { return modelFade.isFading() ? processFading (x) : processModel (modelFade.current(), x); }

    // Whether the filter runs one ladder model (0..2) with no fade, as a LadderRun takes it.
    bool isSteadyLadder() const noexcept { return ! modelFade.isFading() && isLadderModel (modelFade.current()); }
    static constexpr bool isLadderModel (int model) noexcept { return model >= 0 && model <= 2; }

    template <int model> class LadderRun;

private:
    float processFading (float x);
    float processPhase (float x);
    void startModel (int incoming, int outgoing) noexcept;
    void clearModel (int model) noexcept;

    // Four trapezoidal (TPT) one-poles in series sharing one gain G = g / (1 + g): the core of the
    // three ladder models, which differ only in how their feedback and output are taken. Stage i,
    // fed y0 = u, gives y_i = G y_(i-1) + (1 - G) s_i and moves its state s_i by 2 G (y_(i-1) - s_i).
    // Unrolled, the four stages are one linear step from the old states and the input:
    //   s' = s + (D s + b u),   y4 = S + G^4 u,   S = c . s,
    // with S the fourth stage's output for a zero input (what the zero-delay ladders solve their
    // feedback from). The four states are thus computed side by side, and S of the next sample
    // comes straight from the old states and u, so the feedback loop holds one multiply-add after
    // its saturation instead of four stages in series. D, b and c depend on the cutoff only.
    struct CascadeStep
    {
        Float4 columns[4] {};      // D, lower triangular: column j holds what s_j adds to each state
        Float4 input {};         // b = 2 (G, G^2, G^3, G^4)
        Float4 response {};      // c = (1 - G) (G^3, G^2, G, 1)
        Float4 nextResponse {};  // c (I + D): the next sample's S from this sample's states ...
        float nextResponseOfInput = 0.0f; // ... and c . b from its input
        float inputToOutput = 0.0f;        // G^4
    };

    // The memory of one cascade. It carries its zero-input response under the step it was taken
    // with; a filter's own cascades are marked stale when the step changes, while inside a run's
    // loop (no staleness tracked) the response is always current.
    template <bool tracksStaleness>
    struct CascadeMemory
    {
        Float4 s {};           // the four integrator states, first stage in lane 0
        float response = 0.0f; // S of the states under the current step, unless stale
        bool responseStale = false;

        float zeroInputResponse (const CascadeStep& step) noexcept
        {
            if constexpr (tracksStaleness)
            {
                if (responseStale)
                {
                    response = dot (step.response, s);
                    responseStale = false;
                }
            }
            return response;
        }

        // One sample driven by u; returns the fourth stage's output. Inline: it is the serial
        // chain of every ladder sample.
        float process (float u, const CascadeStep& step) noexcept
        {
            return advance (u, dot (step.nextResponse, s) + step.nextResponseOfInput * u, step);
        }

        // One sample driven by u = a - f.scaledRatio f.numerator, a feedback the caller took
        // as tanh factors: the next zero-input response takes the fed-back part at the depth of
        // u itself, (c . (I + D) s + c . b a) - f.scaledRatio (c . b f.numerator), rather than
        // after u.
        float process (float a, fastmath::TanhFactors f, const CascadeStep& step) noexcept
        {
            const float u = a - f.scaledRatio * f.numerator;
            return advance (u,
                            (dot (step.nextResponse, s) + step.nextResponseOfInput * a)
                                - f.scaledRatio * (step.nextResponseOfInput * f.numerator),
                            step);
        }

        float lastState() const noexcept { return s[3]; }

    private:
        // the step itself, with the next zero-input response as the caller worked it out
        float advance (float u, float nextResponse, const CascadeStep& step) noexcept
        {
            const float y = zeroInputResponse (step) + step.inputToOutput * u;
            const Float4 fromStates = (step.columns[0] * broadcastLane<0> (s) + step.columns[1] * broadcastLane<1> (s))
                                    + (step.columns[2] * broadcastLane<2> (s) + step.columns[3] * broadcastLane<3> (s));
            response = nextResponse;
            s = s + (fromStates + step.input * broadcast (u));
            return y;
        }
    };
    using Cascade = CascadeMemory<true>;
    using FreshCascade = CascadeMemory<false>;

    // The three ladders share one prewarped gain g = tan (pi fc / fs), with G = g / (1 + g); what
    // they keep of it is the cascade's step.
    struct LadderTuning
    {
        CascadeStep step;
    };

public:
    // What setCutoff works out for a cutoff, worked out ahead for a run of cutoffs that are set
    // one by one later, the same to the bit as setCutoff's. In two parts, so that a caller can
    // take the second when the long latency of the first (a tangent and two divisions) has
    // passed: the cascade gains of n cutoffs at this filter's rate (n rounded up to whole
    // aheadBlocks of them, one AVX vector's lanes), then the tunings of n <= aheadBlock such
    // gains. The second setCutoff takes a tuning instead of working it out.
    using CutoffTuning = LadderTuning;
    static constexpr int aheadBlock = 8;
    void gainsAhead (const float* hz, int n, float* gains) const noexcept;
    static void tuneFromGains (const float* gains, int n, CutoffTuning* tunings) noexcept;
    bool setCutoff (float hz, const CutoffTuning& tuning) noexcept;
    // The same in two parts, for a run of a LadderRun that retunes from the tunings where they
    // were worked out: whether the cutoff moved (as setCutoff returns it), and later, before the
    // filter runs, shares its tuning or its run ends, the tuning of the last cutoff that moved.
    // The first part, then the second, leave the filter as setCutoff would.
    bool cutoffMovesAhead (float hz) noexcept { return cutoffMoves (hz); }
    void takeTuningAhead (const CutoffTuning& ahead) noexcept
    {
        tuning = ahead;
        markResponsesStale();
        takePhaseCutoff (lastCutoff);
    }

private:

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

    template <typename C> static float ladderSample (C& cascade, const CascadeStep& step, float k, float x) noexcept;
    template <typename C>
    static float diodeSample (C& cascade, float& lowState, float lowCoefficient, const CascadeStep& step, float k, float x) noexcept;
    template <typename C> static float stateSample (C& cascade, const CascadeStep& step, float k, float x) noexcept;

    void updatePhaseCoefficients();
    void tuneLadders (float g) noexcept;
    bool cutoffMoves (float hz) noexcept;
    void takePhaseCutoff (float hz) noexcept;
    void markResponsesStale() noexcept;

    double sampleRate = 44100.0;
    SwitchCrossfade modelFade;
    LadderTuning tuning;
    Cascade ladder, diode, state;
    float ladderK = 0.0f, diodeK = 0.0f, stateK = 0.0f;
    float diodeLowState = 0.0f;
    float diodeLowCoefficient = (float) (2.0 * 3.14159265358979323846 * 30.0 / 44100.0); // a 30 Hz low cut, set by prepare
    PhaseChain phase;
    float lastCutoff = 20000.0f;
    float lastResonance = 0.0f;
    // the phase corners cost six tangents; they are brought up to date only when the phase model runs
    bool phaseCoefficientsDirty = true;
    // what a resting follower has not taken yet (followTuningOf)
    bool missedCutoff = false, missedResonance = false;
};

// A steady ladder model over a run of samples in which the tuning holds: its memory and step sit
// in locals between begin and end, so that a loop over the run keeps them in registers. Each
// sample is the one process would give.
template <int model>
class MultiModeFilter::LadderRun
{
public:
    void begin (const MultiModeFilter& filter) noexcept;
    void end (MultiModeFilter& filter) const noexcept;
    float process (float x) noexcept;
    // Takes the filter's new tuning within the run, keeping the memory: what end, the new
    // settings and begin again would leave (the zero-input response is taken again under a new
    // cutoff's step only). The cutoff's tuning comes from `ahead` when it is given (one the filter
    // takes later, see takeTuningAhead), otherwise from the filter.
    void retune (const MultiModeFilter& filter, const CutoffTuning* ahead, bool cutoffMoved) noexcept;

private:
    CascadeStep step;
    FreshCascade cascade;
    float k = 0.0f;
    float lowState = 0.0f, lowCoefficient = 0.0f;
};
inline bool MultiModeFilter::setCutoff (float hz, const CutoffTuning& ahead) noexcept
{
    if (! cutoffMoves (hz))
        return false;
    tuning = ahead;
    markResponsesStale();
    takePhaseCutoff (hz);
    return true;
}

inline bool MultiModeFilter::cutoffMoves (float hz) noexcept
{
    if (! std::isfinite (hz) || std::abs (hz - lastCutoff) < 0.001f)
        return false;
    lastCutoff = hz;
    return true;
}

inline void MultiModeFilter::takePhaseCutoff (float hz) noexcept
{
    phase.cutoff = (float) std::clamp ((double) hz, 20.0, 0.45 * phase.sampleRate);
    phaseCoefficientsDirty = true;
}

// Each cascade carries its zero-input response under the step it was computed with; after a new
// step it is taken again from the states.
inline void MultiModeFilter::markResponsesStale() noexcept
{
    ladder.responseStale = diode.responseStale = state.responseStale = true;
}

// The three ladder models, one sample each, on the memory they are handed.
template <typename C>
inline float MultiModeFilter::ladderSample (C& cascade, const CascadeStep& step, float k, float x) noexcept
{
    // four poles; the tanh feedback takes the stages' zero-input response (without resonance
    // the feedback term is zero whatever the stages hold)
    if (k == 0.0f)
        return cascade.process (x, step);
    return cascade.process ((1.0f + 0.5f * k) * x, fastmath::fastTanhFactors (cascade.zeroInputResponse (step), k), step);
}

template <typename C>
inline float MultiModeFilter::diodeSample (C& cascade, float& lowState, float lowCoefficient, const CascadeStep& step, float k,
                                           float x) noexcept
{
    // softer negative feedback, then a 30 Hz low cut
    float input = x;
    if (k != 0.0f)
    {
        const float S = cascade.zeroInputResponse (step);
        const float c = S >= 0.0f ? fastmath::fastTanhByHorner (S) : 0.85f * fastmath::fastTanhByHorner (S / 0.85f);
        input = x - k * c;
    }
    const float y4 = cascade.process (input, step);
    lowState += (y4 - lowState) * lowCoefficient;
    return (y4 - 0.6f * lowState) * 0.95f;
}

template <typename C>
inline float MultiModeFilter::stateSample (C& cascade, const CascadeStep& step, float k, float x) noexcept
{
    // four poles with the feedback taken from the last stage one sample late
    const float input = k != 0.0f ? x - fastmath::fastTanhScaled (cascade.lastState(), k) : x;
    return 0.85f * cascade.process (input, step);
}

inline float MultiModeFilter::processModel (int whichModel, float x)
{
    const auto& step = tuning.step;
    switch (whichModel)
    {
        case 0: return ladderSample (ladder, step, ladderK, x);
        case 1: return diodeSample (diode, diodeLowState, diodeLowCoefficient, step, diodeK, x);
        case 2: return stateSample (state, step, stateK, x);
        case 3: return processPhase (x);
        default: return x;
    }
}

template <int model>
void MultiModeFilter::LadderRun<model>::begin (const MultiModeFilter& filter) noexcept
{
    static_assert (model >= 0 && model <= 2, "a run holds one of the ladder models");
    step = filter.tuning.step;
    Cascade own;
    if constexpr (model == 0)
    {
        own = filter.ladder;
        k = filter.ladderK;
    }
    else if constexpr (model == 1)
    {
        own = filter.diode;
        k = filter.diodeK;
        lowState = filter.diodeLowState;
        lowCoefficient = filter.diodeLowCoefficient;
    }
    else
    {
        own = filter.state;
        k = filter.stateK;
    }
    // taken now under the step the whole run has, as the first sample would take it
    cascade.response = own.zeroInputResponse (step);
    cascade.s = own.s;
}

template <int model>
void MultiModeFilter::LadderRun<model>::retune (const MultiModeFilter& filter, const CutoffTuning* ahead, bool cutoffMoved) noexcept
{
    step = ahead != nullptr ? ahead->step : filter.tuning.step;
    k = model == 0 ? filter.ladderK : model == 1 ? filter.diodeK : filter.stateK;
    if (cutoffMoved)
        cascade.response = dot (step.response, cascade.s);
}

template <int model>
void MultiModeFilter::LadderRun<model>::end (MultiModeFilter& filter) const noexcept
{
    auto& own = model == 0 ? filter.ladder : model == 1 ? filter.diode : filter.state;
    own.s = cascade.s;
    own.response = cascade.response;
    own.responseStale = false;
    if constexpr (model == 1)
        filter.diodeLowState = lowState;
}

template <int model>
float MultiModeFilter::LadderRun<model>::process (float x) noexcept
{
    if constexpr (model == 0)
        return ladderSample (cascade, step, k, x);
    else if constexpr (model == 1)
        return diodeSample (cascade, lowState, lowCoefficient, step, k, x);
    else
        return stateSample (cascade, step, k, x);
}
} // namespace veskand::dsp
