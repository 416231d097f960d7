#include "dsp/effects/ModFxLine.h"
#include "dsp/maths/DspHelpers.h"
#include "dsp/maths/Float4Sse.h"

#include <cstring>

namespace veskand::dsp
{
namespace
{
constexpr auto twoPi = juce::MathConstants<float>::twoPi;
constexpr double longestDelaySeconds = 0.026; // the chorus at full depth
constexpr int phaserPiece = 64; // samples whose coefficients a phaser run works out before its loop
const Float4 phaserStageRatios = float4 (0.5f, 0.85f, 1.2f, 1.6f);

// The phaser's stage coefficients for a run, eight samples at a time, on a CPU with 256-bit
// vectors: per lane the steps of sin2pi, fastExp and AllpassStage::coefficientsFor in their
// four-lane forms (adds, multiplies, a divide, compares and selects, each rounding as one lane of
// four; nothing fused, as this target has no multiply-add). arguments holds `rounded` (a multiple
// of eight) LFO arguments.
using Int8 = int32_t __attribute__ ((vector_size (32)));

[[gnu::target ("avx2")]] void phaserCoefficientsInEights (const float* arguments, int rounded, float depthFactor,
                                                          float piOverRate, float highestHz, float (*coefficients)[phaserPiece]) noexcept
{
    constexpr float shifter = 12582912.0f; // 1.5 x 2^23: adding and taking it away rounds to a whole number
    for (int j = 0; j < rounded; j += 8)
    {
        Float8 p;
        std::memcpy (&p, arguments + j, sizeof p);

        // sin2pi (p) = cos2pi (p - 1/4)
        const Float8 q = p - 0.25f;
        const Float8 folded = q - ((q + shifter) - shifter);
        const Float8 a = (Float8) ((Int8) folded & 0x7fffffff) - 0.25f;
        const Float8 s = -fastmath::detail::sinQuarterKernel (a);

        // fastExp (depthFactor s + 6.765)
        Float8 x = depthFactor * s + 6.7650003f;
        x = x < -87.0f ? Float8 {} - 87.0f : (88.0f < x ? Float8 {} + 88.0f : x);
        const Float8 n = ((x * 1.44269504088896341f) + shifter) - shifter;
        const Float8 f = (x - n * 0.693359375f) + n * 2.12194440e-4f;
        const Float8 powerOfTwo = (Float8) ((__builtin_convertvector (n, Int8) + 127) << 23);
        const Float8 centres = fastmath::detail::expKernel (f) * powerOfTwo;

        for (int stage = 0; stage < 4; ++stage)
        {
            const Float8 hz = centres * lane (phaserStageRatios, stage);
            const Float8 kept = hz < highestHz ? hz : Float8 {} + highestHz;
            const Float8 corner = hz > 20.0f ? kept : Float8 {} + 20.0f; // NaN sits at 20 Hz
            const Float8 c = fastmath::detail::tanKernel (0.785398163f - piOverRate * corner);
            std::memcpy (coefficients[stage] + j, &c, sizeof c);
        }
    }
}

const bool hasEightLanes = __builtin_cpu_supports ("avx2");
} // namespace

struct ModFxLine::PhaserRun
{
    alignas (16) float coefficients[4][phaserPiece]; // stage by stage
    float lastCoefficients[4]; // the run's last sample's, which the stages keep
    float x1[4], y1[4];
    float feedbackState, tailLevel;
    float feedbackGain, amount; // as phaserSample and processActive form them from the wet gain
};

void ModFxLine::prepare (double newRate)
{
    sampleRate = newRate > 0.0 ? newRate : 44100.0;
    line.prepare (sampleRate, (int) std::ceil (0.040000003 * sampleRate) + 4);
    for (auto& stage : phaserStages)
        stage.prepare (sampleRate);
    chorusToneCoefficient = (float) (1.0 - std::exp (-25132.742 / sampleRate)); // 4 kHz one-pole
    wetGain.prepare (sampleRate);
    const int mode = modeFade.current();
    modeFade.prepare (sampleRate);
    modeFade.snap (mode);
    reset();
}

void ModFxLine::reset() noexcept
{
    line.reset();
    clearModeState();
    lfoPhase = 0.0f;
    dropAhead();
    tailLevel = 0.0f;
    modeFade.finish();
    active = enabled;
    fillRemaining = 0;
    wetGain.jumpTo (enabled);
}

void ModFxLine::clearModeState() noexcept
{
    for (auto& stage : phaserStages)
        stage.reset();
    phaserFeedbackState = 0.0f;
    chorusToneState = 0.0f;
}

void ModFxLine::clearStateOf (int whichMode) noexcept
{
    if (whichMode == phaser)
    {
        for (auto& stage : phaserStages)
            stage.reset();
        phaserFeedbackState = 0.0f;
    }
    else if (whichMode == chorus)
    {
        chorusToneState = 0.0f;
    }
}

void ModFxLine::setLfoOffset (float radians) noexcept
{
    if (std::isfinite (radians))
        lfoOffset = radians;
    dropAhead();
}

void ModFxLine::setEnabled (bool shouldBeEnabled) noexcept
{
    if (shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;

    if (! enabled)
    {
        fillRemaining = 0;
        wetGain.fadeTo (false);
        return;
    }

    if (! active)
    {
        // An empty line would put a step into the wet part when its read position reaches the
        // first written sample: fill it with the current sound first, then fade in.
        enabled = false;
        reset();
        enabled = true;
        active = true;
        fillRemaining = (int) std::ceil (longestDelaySeconds * sampleRate) + 2;
    }
    else
    {
        wetGain.fadeTo (true);
    }
}

void ModFxLine::setMode (int newMode) noexcept
{
    dropAhead();
    if (! active)
    {
        modeFade.snap (newMode);
        return;
    }
    // the incoming mode starts from rest; the line itself holds the recent input for every mode
    if (modeFade.request (newMode))
        clearStateOf (newMode);
}

void ModFxLine::setRate (float hz) noexcept
{
    if (storeIfMoved (rate, hz, 0.05f, 8.0f, 1.0e-6f))
        dropAhead();
}

void ModFxLine::setDepth (float amount) noexcept
{
    if (storeIfMoved (depth, amount, 0.0f, 1.0f, 1.0e-6f))
        dropAhead();
}

void ModFxLine::setFeedback (float amount) noexcept { storeIfMoved (feedback, amount, 0.0f, 0.95f, 1.0e-6f); }
void ModFxLine::setMix (float amount) noexcept { storeIfMoved (mix, amount, 0.0f, 1.0f, 1.0e-6f); }

float ModFxLine::processActive (float x) noexcept
{
    tailLevel = std::max (0.995f * tailLevel, std::abs (x));

    if (ahead.next == LfoAhead::length)
        fillAhead();
    const auto s = ahead.values[ahead.next++];
    lfoPhase += twoPi * rate / (float) sampleRate;
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;

    const auto g = wetGain.next();
    const auto wet = processWet (x, s, g);
    const auto amount = mix * g;
    const auto out = x * (1.0f - amount) + wet * amount;
    tailLevel = std::max (tailLevel, std::abs (out));

    if (fillRemaining > 0)
    {
        if (--fillRemaining == 0)
            finishFadeOut();
    }
    else if (wetGain.isSilent())
    {
        finishFadeOut();
    }

    return out;
}

// The wet part is silent (faded out, or the line just filled): the off switch can act now without
// a step, and an enabled line fades in.
void ModFxLine::finishFadeOut() noexcept
{
    if (! enabled)
    {
        reset();
        return;
    }
    wetGain.fadeTo (true);
}

// The fade `g` also scales what is fed back, so the recirculating part grows and dies without
// leaving a step in the line. During a change of mode both modes run, each with its own share
// of the feedback, and their wet parts are mixed along the crossfade.
float ModFxLine::processWet (float x, float s, float g) noexcept
{
    float fedIntoLine = 0.0f;
    float wet;
    if (! modeFade.isFading())
    {
        wet = modeWet (modeFade.current(), x, s, g, fedIntoLine);
    }
    else
    {
        const float w = modeFade.incomingWeight();
        const float outgoing = modeWet (modeFade.previous(), x, s, g * (1.0f - w), fedIntoLine);
        const float incoming = modeWet (modeFade.current(), x, s, g * w, fedIntoLine);
        wet = (1.0f - w) * outgoing + w * incoming;
        if (modeFade.advance())
            clearStateOf (modeFade.current());
    }
    // every mode keeps the recent input in the line, so that a switch to chorus or flanger
    // delays the current sound rather than an old one
    line.write (x + fedIntoLine);
    return wet;
}

// One mode's wet sample; what it feeds back into the line is added to fedIntoLine.
float ModFxLine::modeWet (int whichMode, float x, float s, float g, float& fedIntoLine) noexcept
{
    const auto msToSamples = 0.001f * (float) sampleRate;

    switch (whichMode)
    {
        case chorus:
        {
            const auto d = line.read ((8.0f * depth * s + 18.0f) * msToSamples); // 18 ms +- 8 ms
            chorusToneState += (d - chorusToneState) * chorusToneCoefficient;
            return 0.85f * std::tanh (1.2f * chorusToneState);
        }
        case flanger:
        {
            const auto wet = line.read ((3.5f * depth * s + 4.0f) * msToSamples); // 4 ms +- 3.5 ms
            fedIntoLine += std::tanh (wet * feedback) * g;
            return wet;
        }
        case phaser:
            return phaserSample (x, s, g);
        default:
            return 0.0f;
    }
}

// The LFO's phase stepped as processActive steps it, its values four at a time, and for a
// phaser (current, or fading out) its stages' coefficients as phaserSample works them out.
void ModFxLine::fillAhead() noexcept
{
    alignas (16) float arguments[LfoAhead::length];
    float p = lfoPhase;
    for (auto& argument : arguments)
    {
        argument = (p + lfoOffset) * (1.0f / twoPi);
        p += twoPi * rate / (float) sampleRate;
        if (p >= twoPi)
            p -= twoPi;
    }

    ahead.phaser = modeFade.current() == phaser || (modeFade.isFading() && modeFade.previous() == phaser);
    for (int j = 0; j < LfoAhead::length; j += 4)
    {
        const auto s = fastmath::sin2pi (Float4Sse::load (arguments + j));
        s.store (ahead.values + j);
        if (! ahead.phaser)
            continue;
        alignas (16) float centres[4];
        fastmath::fastExp (1.2450001f * depth * s + 6.7650003f).store (centres);
        for (int k = 0; k < 4; ++k)
        {
            const Float4 a = AllpassStage::coefficientsFor (phaserStages, centres[k] * float4 (0.5f, 0.85f, 1.2f, 1.6f));
            for (int stage = 0; stage < 4; ++stage)
                ahead.coefficients[j + k][stage] = lane (a, stage);
        }
    }
    ahead.next = 0;
}

bool ModFxLine::isSteadyPhaser() const noexcept
{
    return active && fillRemaining == 0 && ! wetGain.isFading() && ! wetGain.isSilent() && ! modeFade.isFading()
        && modeFade.current() == phaser;
}

void ModFxLine::processPair (ModFxLine& leftLine, float* left, ModFxLine& rightLine, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += phaserPiece)
    {
        const int count = std::min (phaserPiece, numSamples - start);
        if (leftLine.isSteadyPhaser() && rightLine.isSteadyPhaser())
        {
            PhaserRun runs[2];
            float* const xs[2] = { left + start, right + start };
            leftLine.beginPhaserRun (runs[0], xs[0], count);
            rightLine.beginPhaserRun (runs[1], xs[1], count);
            runPhasers<2> (runs, xs, count);
            leftLine.endPhaserRun (runs[0]);
            rightLine.endPhaserRun (runs[1]);
        }
        else
        {
            leftLine.processRun (left + start, count);
            rightLine.processRun (right + start, count);
        }
    }
}

void ModFxLine::processRun (float* x, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    if (! active)
    {
        skipIdle (numSamples);
        return;
    }
    if (isSteadyPhaser())
    {
        PhaserRun run;
        beginPhaserRun (run, x, numSamples);
        runPhasers<1> (&run, &x, numSamples);
        endPhaserRun (run);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        x[i] = processActive (x[i]);
}

void ModFxLine::phaserCoefficientsInFours (const float* arguments, int rounded, PhaserRun& run) const noexcept
{
    for (int j = 0; j < rounded; j += 4)
    {
        const auto s = fastmath::sin2pi (Float4Sse::load (arguments + j));
        const Float4 centres = fastmath::fastExp (1.2450001f * depth * s + 6.7650003f).v;
        for (int stage = 0; stage < 4; ++stage)
        {
            const Float4 a = AllpassStage::coefficientsFor (phaserStages, centres * lane (phaserStageRatios, stage));
            std::memcpy (run.coefficients[stage] + j, &a, sizeof a);
        }
    }
}

// Steps the LFO's phase over the run as processActive steps it, works out every sample's stage
// coefficients as fillAhead does (four samples of a stage side by side rather than four stages of
// a sample: the same operations lane by lane) and writes the run into the line.
void ModFxLine::beginPhaserRun (PhaserRun& run, const float* x, int numSamples) noexcept
{
    alignas (32) float arguments[phaserPiece];
    float p = lfoPhase;
    for (int i = 0; i < numSamples; ++i)
    {
        arguments[i] = (p + lfoOffset) * (1.0f / twoPi);
        p += twoPi * rate / (float) sampleRate;
        if (p >= twoPi)
            p -= twoPi;
    }
    lfoPhase = p;
    if (hasEightLanes)
    {
        const int rounded = (numSamples + 7) & ~7;
        std::fill (arguments + numSamples, arguments + rounded, 0.0f);
        const auto& s = phaserStages[0];
        phaserCoefficientsInEights (arguments, rounded, 1.2450001f * depth, s.getPiOverRate(), s.getHighestHz(), run.coefficients);
    }
    else
    {
        const int rounded = (numSamples + 3) & ~3;
        std::fill (arguments + numSamples, arguments + rounded, 0.0f);
        phaserCoefficientsInFours (arguments, rounded, run);
    }

    for (int stage = 0; stage < 4; ++stage)
    {
        run.x1[stage] = phaserStages[(size_t) stage].x1;
        run.y1[stage] = phaserStages[(size_t) stage].y1;
    }
    run.feedbackState = phaserFeedbackState;
    run.tailLevel = tailLevel;
    const auto g = wetGain.next(); // at rest: the same every sample
    run.feedbackGain = feedback * g;
    run.amount = mix * g;

    float fed[phaserPiece];
    for (int i = 0; i < numSamples; ++i)
        fed[i] = x[i] + 0.0f; // a phaser feeds nothing back into the line
    line.write (fed, numSamples);
    for (int stage = 0; stage < 4; ++stage)
        run.lastCoefficients[stage] = run.coefficients[stage][numSamples - 1];
}

void ModFxLine::endPhaserRun (const PhaserRun& run) noexcept
{
    for (int stage = 0; stage < 4; ++stage)
    {
        auto& s = phaserStages[(size_t) stage];
        s.x1 = run.x1[stage];
        s.y1 = run.y1[stage];
        s.coefficient = run.lastCoefficients[stage];
    }
    phaserFeedbackState = run.feedbackState;
    tailLevel = run.tailLevel;
    dropAhead(); // worked out again from the phase where it stands, as it would have been
}

// The phaser's samples of one or two lines, as processActive and phaserSample step them, with
// every state in registers.
template <size_t lines>
void ModFxLine::runPhasers (PhaserRun* runs, float* const* xs, int numSamples) noexcept
{
    bool fedBack = false;
    for (size_t l = 0; l < lines; ++l)
        fedBack = fedBack || runs[l].feedbackGain != 0.0f;
    fedBack ? runPhasersWith<lines, true> (runs, xs, numSamples) : runPhasersWith<lines, false> (runs, xs, numSamples);
}

// Without feedback, x + 0 x the chain's last output is x itself unless x is a zero, whose sign the
// sum takes from that output: only then does a sample wait for the one before it to leave the
// chain, so the samples' chains overlap. (A chain that has gone NaN stays NaN at its last stage
// either way.)
template <size_t lines, bool fedBack>
void ModFxLine::runPhasersWith (PhaserRun* runs, float* const* xs, int numSamples) noexcept
{
    float x1[lines][4], y1[lines][4], feedbackState[lines], tail[lines], feedbackGain[lines], amount[lines];
    for (size_t l = 0; l < lines; ++l)
    {
        for (int stage = 0; stage < 4; ++stage)
        {
            x1[l][stage] = runs[l].x1[stage];
            y1[l][stage] = runs[l].y1[stage];
        }
        feedbackState[l] = runs[l].feedbackState;
        tail[l] = runs[l].tailLevel;
        feedbackGain[l] = runs[l].feedbackGain;
        amount[l] = runs[l].amount;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t l = 0; l < lines; ++l)
        {
            const float x = xs[l][i];
            tail[l] = std::max (0.995f * tail[l], std::abs (x));
            auto v = x;
            if (fedBack || __builtin_expect (x == 0.0f, 0))
                v = x + feedbackGain[l] * feedbackState[l];
            for (int stage = 0; stage < 4; ++stage)
            {
                const float a = runs[l].coefficients[stage][i];
                const auto y = x1[l][stage] - a * v + a * y1[l][stage];
                x1[l][stage] = v;
                y1[l][stage] = y;
                v = y;
            }
            feedbackState[l] = v;
            const auto wet = v + x;
            const auto out = x * (1.0f - amount[l]) + wet * amount[l];
            tail[l] = std::max (tail[l], std::abs (out));
            xs[l][i] = out;
        }
    }

    for (size_t l = 0; l < lines; ++l)
    {
        for (int stage = 0; stage < 4; ++stage)
        {
            runs[l].x1[stage] = x1[l][stage];
            runs[l].y1[stage] = y1[l][stage];
        }
        runs[l].feedbackState = feedbackState[l];
        runs[l].tailLevel = tail[l];
    }
}

float ModFxLine::phaserSample (float x, float s, float g) noexcept
{
    if (ahead.phaser)
    {
        // worked out ahead for the sample processActive took last
        const auto& a = ahead.coefficients[ahead.next - 1];
        for (int stage = 0; stage < 4; ++stage)
            phaserStages[(size_t) stage].coefficient = a[stage];
    }
    else
    {
        // Centre about 868 Hz; at full depth the sweep spans about 250 Hz to 3 kHz.
        const auto c = fastmath::fastExp (1.2450001f * depth * s + 6.7650003f);
        AllpassStage::setFrequencies (phaserStages, c * float4 (0.5f, 0.85f, 1.2f, 1.6f));
    }

    auto v = x + feedback * g * phaserFeedbackState;
    for (auto& stage : phaserStages)
        v = stage.process (v);
    phaserFeedbackState = v;
    return v + x; // the notches come from this sum of dry and allpass chain
}

} // namespace veskand::dsp
