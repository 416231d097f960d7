#include "dsp/filters/MultiModeFilter.h"
#include "dsp/maths/DspHelpers.h"
#include "dsp/maths/VectorState.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <cstddef>
#include <immintrin.h>

namespace veskand::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int ladderModel = 0, diodeModel = 1, stateModel = 2, phaseModel = 3;

double validRate (double rate) { return rate > 0.0 ? rate : 44100.0; }

// v's lanes moved up by `places`, +0 into the lanes left free.
template <int places>
Float4 lanesUp (Float4 v) noexcept
{
    typedef int Int4 __attribute__ ((vector_size (16)));
    return __builtin_shuffle (v, Float4 {}, Int4 { places > 0 ? 4 : 0, places > 1 ? 4 : 1 - places, places > 2 ? 4 : 2 - places, 3 - places });
}

// The one-poles' shared gain G at a prewarped gain g.
template <typename T>
T cascadeGainOf (T g) noexcept
{
    return g / (1.0f + g);
}

// The unrolled cascade's gains at the one-poles' gain G (see CascadeStep), each rounded as the
// step takes it, for one tuning or four side by side. With h = 1 - G, the rows of D are the
// stages' moves 2 G (y_(i-1) - s_i) written out, and c (I + D), c . b reduce to the closed forms below.
template <typename T>
struct CascadeGains
{
    T G, twoG, rest, restG, restG2, inputG, inputG2, inputG3, h, hG, hG2, hG3;
    T next0, next1, next2, next3, nextOfInput, G4;

    explicit CascadeGains (T cascadeGain) noexcept
    {
        G = cascadeGain;
        const T G2 = G * G, G3 = G2 * G;
        G4 = G2 * G2;
        h = 1.0f - G;
        twoG = 2.0f * G;
        rest = twoG * h;
        restG = rest * G;
        restG2 = rest * G2;
        inputG = twoG * G;
        inputG2 = twoG * G2;
        inputG3 = twoG * G3;
        hG3 = h * G3;
        hG2 = h * G2;
        hG = h * G;
        next0 = h * G3 * (7.0f - 8.0f * G);
        next1 = h * G2 * (5.0f - 6.0f * G);
        next2 = h * G * (3.0f - 4.0f * G);
        next3 = h * (1.0f - twoG);
        nextOfInput = 8.0f * h * G4;
    }

    // The tuning of one gain, or of a lane of four.
    template <typename Tuning>
    void fill (Tuning& tuning) const noexcept
    {
        static_assert (std::is_same_v<T, float>);
        auto& step = tuning.step;
        step.columns[0] = float4 (-twoG, rest, restG, restG2);
        step.columns[1] = float4 (0.0f, -twoG, rest, restG);
        step.columns[2] = float4 (0.0f, 0.0f, -twoG, rest);
        step.columns[3] = float4 (0.0f, 0.0f, 0.0f, -twoG);
        step.input = float4 (twoG, inputG, inputG2, inputG3);
        step.response = float4 (hG3, hG2, hG, h);
        step.nextResponse = float4 (next0, next1, next2, next3);
        step.nextResponseOfInput = nextOfInput;
        step.inputToOutput = G4;
    }

    // The same for four tunings at once, their vectors by transposing the gains' lanes.
    template <typename Tuning>
    void fill (Tuning* tunings, int count) const noexcept
    {
        static_assert (std::is_same_v<T, Float4>);
        const auto transposed = [tunings, count] (Float4 a, Float4 b, Float4 c, Float4 d, auto&& field)
        {
            auto r0 = (__m128) a, r1 = (__m128) b, r2 = (__m128) c, r3 = (__m128) d;
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const __m128 rows[4] { r0, r1, r2, r3 };
            for (int k = 0; k < count; ++k)
                field (tunings[k].step) = (Float4) rows[k];
        };
        const Float4 minusTwoG = -twoG;
        transposed (minusTwoG, rest, restG, restG2, [] (auto& step) -> Float4& { return step.columns[0]; });
        transposed (twoG, inputG, inputG2, inputG3, [] (auto& step) -> Float4& { return step.input; });
        transposed (hG3, hG2, hG, h, [] (auto& step) -> Float4& { return step.response; });
        transposed (next0, next1, next2, next3, [] (auto& step) -> Float4& { return step.nextResponse; });
        for (int k = 0; k < count; ++k)
        {
            // the later columns are the first one moved down the stages, +0 above the diagonal
            auto& columns = tunings[k].step.columns;
            columns[1] = lanesUp<1> (columns[0]);
            columns[2] = lanesUp<2> (columns[0]);
            columns[3] = lanesUp<3> (columns[0]);
            tunings[k].step.nextResponseOfInput = nextOfInput[k];
            tunings[k].step.inputToOutput = G4[k];
        }
    }
};

// gainsAhead and tuneFromGains eight at a time in AVX registers, on a CPU that has them: in each
// lane the same IEEE operations as the four-lane form (nothing fused, as this target has no
// multiply-add), so the same bits. The four-lane transposes run on both 128-bit halves at once,
// the first four tunings' rows in the lower halves and the next four's in the upper.

[[gnu::target ("avx")]] inline __m128 eightLaneArgument (__m128 hz, __m256d rate, __m256d highest) noexcept
{
    // prewarpedGain's corner and its share of the rate in double, as the four-lane form takes them
    const __m256d lowest = _mm256_set1_pd (20.0), halfTurn = _mm256_set1_pd (pi);
    const __m256d f = _mm256_cvtps_pd (hz);
    const __m256d above = _mm256_cmp_pd (f, lowest, _CMP_GT_OS);
    const __m256d kept = _mm256_min_pd (f, highest);
    const __m256d corner = _mm256_or_pd (_mm256_and_pd (above, kept), _mm256_andnot_pd (above, lowest));
    return _mm256_cvtpd_ps (_mm256_div_pd (_mm256_mul_pd (halfTurn, corner), rate));
}

[[gnu::target ("avx")]] inline void transposeEight (Float8 a, Float8 b, Float8 c, Float8 d, __m256 (&rows)[4]) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps ((__m256) a, (__m256) b), t1 = _mm256_unpackhi_ps ((__m256) a, (__m256) b);
    const __m256 t2 = _mm256_unpacklo_ps ((__m256) c, (__m256) d), t3 = _mm256_unpackhi_ps ((__m256) c, (__m256) d);
    rows[0] = _mm256_shuffle_ps (t0, t2, 0x44);
    rows[1] = _mm256_shuffle_ps (t0, t2, 0xee);
    rows[2] = _mm256_shuffle_ps (t1, t3, 0x44);
    rows[3] = _mm256_shuffle_ps (t1, t3, 0xee);
}

// tuning k's four lanes out of rows transposed by transposeEight
[[gnu::target ("avx")]] inline __m128 rowOf (const __m256* rows, int k) noexcept
{
    return k < 4 ? _mm256_castps256_ps128 (rows[k & 3]) : _mm256_extractf128_ps (rows[k & 3], 1);
}

// the cascade gains of eight cutoffs, four in each half
[[gnu::target ("avx"), gnu::flatten]] inline __m256 eightGains (__m128 first, __m128 next, __m256d rate, __m256d highest) noexcept
{
    const __m128 low = eightLaneArgument (first, rate, highest);
    const __m128 high = eightLaneArgument (next, rate, highest);
    const Float8 x = (Float8) _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
    return (__m256) cascadeGainOf (fastmath::detail::tanKernel (x));
}

[[gnu::target ("avx"), gnu::flatten]] void gainsEightAtATime (const float* hz, int n, double sampleRate, float* gains) noexcept
{
    const __m256d rate = _mm256_set1_pd (sampleRate), highest = _mm256_set1_pd (0.45 * sampleRate);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (gains + i, eightGains (_mm_loadu_ps (hz + i), _mm_loadu_ps (hz + i + 4), rate, highest));
    if (i < n)
    {
        float at[8];
        for (int k = 0; k < 8; ++k)
            at[k] = hz[std::min (i + k, n - 1)];
        _mm256_storeu_ps (gains + i, eightGains (_mm_loadu_ps (at), _mm_loadu_ps (at + 4), rate, highest));
    }
}

// Rows transposed by transposeEight into the field of each of the first count tunings.
template <typename Tuning, typename Field>
[[gnu::target ("avx"), gnu::always_inline]] inline void storeRows (Tuning* block, int count, const __m256 (&rows)[4], Field field) noexcept
{
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
    {
        if (k >= count)
            break;
        field (block[k].step) = (Float4) rowOf (rows, k);
    }
}

// Each group of four rows goes to the tunings as soon as it is transposed, so that one group's
// registers are live at a time: with all of them held to the end, half went through the stack.
template <typename Tuning>
[[gnu::target ("avx"), gnu::flatten]] void tuneEightFromGains (const float* cascadeGains, int count, Tuning* block) noexcept
{
    const CascadeGains<Float8> gains ((Float8) _mm256_loadu_ps (cascadeGains));
    __m256 rows[4];
    transposeEight (-gains.twoG, gains.rest, gains.restG, gains.restG2, rows);
    storeRows (block, count, rows, [] (auto& step) -> Float4& { return step.columns[0]; });
    // the later columns are the first one moved down the stages, +0 above the diagonal
    const __m256 zero = _mm256_setzero_ps();
    __m256 moved[4];
    for (int r = 0; r < 4; ++r)
        moved[r] = _mm256_blend_ps (_mm256_permute_ps (rows[r], 0x90), zero, 0x11);
    storeRows (block, count, moved, [] (auto& step) -> Float4& { return step.columns[1]; });
    for (int r = 0; r < 4; ++r)
        moved[r] = _mm256_blend_ps (_mm256_permute_ps (rows[r], 0x40), zero, 0x33);
    storeRows (block, count, moved, [] (auto& step) -> Float4& { return step.columns[2]; });
    for (int r = 0; r < 4; ++r)
        moved[r] = _mm256_blend_ps (_mm256_permute_ps (rows[r], 0x00), zero, 0x77);
    storeRows (block, count, moved, [] (auto& step) -> Float4& { return step.columns[3]; });
    transposeEight (gains.twoG, gains.inputG, gains.inputG2, gains.inputG3, rows);
    storeRows (block, count, rows, [] (auto& step) -> Float4& { return step.input; });
    transposeEight (gains.hG3, gains.hG2, gains.hG, gains.h, rows);
    storeRows (block, count, rows, [] (auto& step) -> Float4& { return step.response; });
    transposeEight (gains.next0, gains.next1, gains.next2, gains.next3, rows);
    storeRows (block, count, rows, [] (auto& step) -> Float4& { return step.nextResponse; });
    // each tuning's two scalars side by side, as its step holds them: tunings 0, 1, 4 and 5 in
    // the first, 2, 3, 6 and 7 in the second
    const __m256 pairs[2] { _mm256_unpacklo_ps ((__m256) gains.nextOfInput, (__m256) gains.G4),
                            _mm256_unpackhi_ps ((__m256) gains.nextOfInput, (__m256) gains.G4) };
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
    {
        if (k >= count)
            break;
        auto& step = block[k].step;
        const __m256 pairsOfK = pairs[(k >> 1) & 1];
        const __m128 pair = k < 4 ? _mm256_castps256_ps128 (pairsOfK) : _mm256_extractf128_ps (pairsOfK, 1);
        static_assert (offsetof (std::remove_reference_t<decltype (step)>, inputToOutput)
                       == offsetof (std::remove_reference_t<decltype (step)>, nextResponseOfInput) + sizeof (float));
        if (k % 2 == 0)
            _mm_storel_pi ((__m64*) &step.nextResponseOfInput, pair);
        else
            _mm_storeh_pi ((__m64*) &step.nextResponseOfInput, pair);
    }
}
} // namespace

float filterResponseGain (int model, float cutoffHz, float resonance, float phaseMix, float phaseNotch, float frequencyHz)
{
    constexpr float floor = 0.0001f; // keeps the logarithms finite at 0 Hz
    const float r = std::clamp (finiteOr (resonance, 0.0f), 0.0f, 1.0f);
    const float x = std::max (finiteOr (frequencyHz, 0.0f), 0.0f) / std::max (finiteOr (cutoffHz, 1.0f), 1.0f);

    if (model == 3)
    {
        // three Gaussian notches on a log axis, at x = 0.5, 1 and 2
        const float depth = (0.65f * r + 0.25f) * std::clamp (finiteOr (phaseMix, 0.0f), 0.0f, 1.0f)
                            * std::clamp (finiteOr (phaseNotch, 0.0f), 0.0f, 1.0f);
        const float sharpness = 6.5f * r + 3.5f;
        float gain = 1.0f;
        for (const float centre : { 0.5f, 1.0f, 2.0f })
        {
            const float distance = std::log (std::max (x / centre, floor));
            gain *= 1.0f - depth * std::exp (-distance * distance * sharpness);
        }
        return gain;
    }

    // a fourth-order Butterworth magnitude plus a resonance bump on a log axis
    const float peak = model == 1 ? 5.0f : model == 2 ? 3.25f : 4.0f;
    const float distance = std::log (std::max (x, floor));
    const float x2 = x * x, x4 = x2 * x2;
    return 1.0f / std::sqrt (1.0f + x4 * x4) + r * peak * std::exp (-6.0f * distance * distance);
}

void MultiModeFilter::prepare (double rate)
{
    sampleRate = validRate (rate);
    diodeLowCoefficient = (float) std::clamp (2.0 * pi * 30.0 / sampleRate, 0.0, 1.0);
    ladder = diode = state = Cascade {};
    diodeLowState = 0.0f;
    phase.sampleRate = sampleRate;
    phase.feedbackState = 0.0f;
    phase.states = {};

    // recompute from the last settings exactly as the setters would, past their tolerances
    const float cutoff = lastCutoff, resonance = lastResonance;
    lastCutoff = -1.0f;
    lastResonance = -1.0f;
    setCutoff (cutoff);
    setResonance (resonance);

    const int model = modelFade.current();
    modelFade.prepare (sampleRate);
    modelFade.snap (model);
}

void MultiModeFilter::reset()
{
    ladder = diode = state = Cascade {};
    diodeLowState = 0.0f;
    phase.feedbackState = 0.0f;
    phase.states = {};
    endModelFade();
}

bool MultiModeFilter::setCutoff (float hz)
{
    if (! cutoffMoves (hz))
        return false;
    // the three ladders always share one rate, so they share one tangent
    tuneLadders (prewarpedGain (hz, sampleRate));
    takePhaseCutoff (hz);
    return true;
}


void MultiModeFilter::gainsAhead (const float* hz, int n, float* gains) const noexcept
{
    if (wideVectorsAvailable())
    {
        gainsEightAtATime (hz, n, sampleRate, gains);
        return;
    }
    // prewarpedGain's steps: the corner and its share of the rate in double, two at a time, then
    // the tangent, four at a time
    const __m128d rate = _mm_set1_pd (sampleRate), highest = _mm_set1_pd (0.45 * sampleRate), lowest = _mm_set1_pd (20.0);
    const __m128d pi = _mm_set1_pd (3.14159265358979323846);
    const auto argument = [&] (float a, float b)
    {
        const __m128d f = _mm_set_pd ((double) b, (double) a);
        // hz > 20 ? min (hz, 0.45 rate) : 20, a NaN at 20
        const __m128d above = _mm_cmpgt_pd (f, lowest);
        const __m128d kept = _mm_min_pd (f, highest);
        const __m128d corner = _mm_or_pd (_mm_and_pd (above, kept), _mm_andnot_pd (above, lowest));
        return _mm_cvtpd_ps (_mm_div_pd (_mm_mul_pd (pi, corner), rate));
    };
    for (int i = 0; i < n; i += 4)
    {
        const auto at = [&] (int k) { return hz[std::min (i + k, n - 1)]; };
        const __m128 x = _mm_movelh_ps (argument (at (0), at (1)), argument (at (2), at (3)));
        _mm_storeu_ps (gains + i, (__m128) cascadeGainOf (fastmath::fastTan ((Float4) x)));
    }
}

void MultiModeFilter::tuneFromGains (const float* gains, int n, CutoffTuning* tunings) noexcept
{
    if (wideVectorsAvailable())
    {
        tuneEightFromGains (gains, n, tunings);
        return;
    }
    for (int i = 0; i < n; i += 4)
        CascadeGains<Float4> ((Float4) _mm_loadu_ps (gains + i)).fill (tunings + i, std::min (4, n - i));
}

bool MultiModeFilter::setResonance (float resonance)
{
    const float r = std::isfinite (resonance) ? std::clamp (resonance, 0.0f, 1.0f) : 0.0f;
    if (std::abs (r - lastResonance) < 1.0e-6f)
        return false;
    lastResonance = r;
    ladderK = 3.95f * r;
    diodeK = 4.2f * r;
    stateK = 0.95f * r;
    phase.feedback = 0.95f * r;
    return true;
}

void MultiModeFilter::shareTuningOf (const MultiModeFilter& other, bool cutoffMoved, bool resonanceMoved) noexcept
{
    if (cutoffMoved)
    {
        lastCutoff = other.lastCutoff;
        tuning = other.tuning;
        markResponsesStale();
        diodeLowCoefficient = other.diodeLowCoefficient;
        phase.cutoff = other.phase.cutoff;
        phaseCoefficientsDirty = true;
    }
    if (resonanceMoved)
    {
        lastResonance = other.lastResonance;
        ladderK = other.ladderK;
        diodeK = other.diodeK;
        stateK = other.stateK;
        phase.feedback = other.phase.feedback;
    }
    phase.mix = other.phase.mix;
    phase.notch = other.phase.notch;
}

void MultiModeFilter::setPhaseMix (float mix)
{
    phase.mix = std::isfinite (mix) ? std::clamp (mix, 0.0f, 1.0f) : 0.5f;
}

void MultiModeFilter::setPhaseNotch (float notch)
{
    phase.notch = std::isfinite (notch) ? std::clamp (notch, 0.0f, 1.0f) : 1.0f;
}

void MultiModeFilter::setPhaseStereoOffset (float octaves)
{
    const float offset = std::isfinite (octaves) ? std::clamp (octaves, -1.0f, 1.0f) : 0.0f;
    if (std::abs (offset - phase.stereoOffset) < 1.0e-5f)
        return;
    phase.stereoOffset = offset;
    phaseCoefficientsDirty = true;
}

void MultiModeFilter::tuneLadders (float g) noexcept
{
    // the unrolled cascade (see Cascade), from the same G the stages had one by one
    CascadeGains<float> (cascadeGainOf (g)).fill (tuning);
    markResponsesStale();
}


void MultiModeFilter::takeStateFrom (const MultiModeFilter& other) noexcept
{
    const auto ownOffset = phase.stereoOffset;
    const auto ownCoefficients = phase.coefficients;
    const bool ownCoefficientsDirty = phaseCoefficientsDirty;
    *this = other;
    phase.stereoOffset = ownOffset;
    phase.coefficients = ownCoefficients;
    phaseCoefficientsDirty = ownCoefficientsDirty;
}

void MultiModeFilter::takeSignalMemoryFrom (const MultiModeFilter& other) noexcept
{
    ladder = other.ladder;
    diode = other.diode;
    state = other.state;
    markResponsesStale(); // the other filter's responses were taken under its own tuning
    diodeLowState = other.diodeLowState;
    phase.feedbackState = other.phase.feedbackState;
    phase.states = other.phase.states;
}

// Six first-order all-pass corners spread geometrically over two octaves, from half to twice the
// (shifted) cutoff.
void MultiModeFilter::updatePhaseCoefficients()
{
    phaseCoefficientsDirty = false;
    const double rate = phase.sampleRate;
    const double centre = (double) phase.cutoff * fastmath::fastExp2 (phase.stereoOffset);
    const double c0 = 0.5 * centre;
    constexpr double ratio = 1.3195079107728942; // 4^(1/5): two octaves in five steps
    double corner = c0;
    for (size_t i = 0; i < phase.coefficients.size(); ++i, corner *= ratio)
    {
        const float t = prewarpedGain (corner, rate);
        phase.coefficients[i] = (1.0f - t) / (1.0f + t);
    }
}

void MultiModeFilter::requestModel (int newModel)
{
    const int outgoing = modelFade.current();
    if (modelFade.request (newModel))
        startModel (newModel, outgoing);
}

void MultiModeFilter::endModelFade()
{
    modelFade.finish();
}

// The incoming model takes over the outgoing one's signal memory when both are ladders (the same
// cascade on the same input), so it is already at the signal's level. Otherwise it starts from
// rest: memory it kept from when it last ran would not match the signal and would tick as it
// faded in.
void MultiModeFilter::startModel (int incoming, int outgoing) noexcept
{
    const auto cascadeOf = [this] (int model) -> Cascade* { return model == ladderModel ? &ladder : model == diodeModel ? &diode : &state; };
    if (! (isLadderModel (incoming) && isLadderModel (outgoing)))
    {
        clearModel (incoming);
        return;
    }
    *cascadeOf (incoming) = *cascadeOf (outgoing);
    if (incoming == diodeModel)
        diodeLowState = 0.0f;
}

// One model back at rest.
void MultiModeFilter::clearModel (int model) noexcept
{
    if (isLadderModel (model))
    {
        auto& cascade = model == ladderModel ? ladder : model == diodeModel ? diode : state;
        cascade = Cascade {};
        diodeLowState = 0.0f;
    }
    else if (model == phaseModel)
    {
        phase.states = {};
        phase.feedbackState = 0.0f;
    }
}

// Six first-order all-passes in a feedback loop, mixed with the dry signal.
float MultiModeFilter::processPhase (float x)
{
    auto& f = phase;
    if (phaseCoefficientsDirty)
        updatePhaseCoefficients();
    float y = x - f.feedback * f.feedbackState;
    for (size_t i = 0; i < f.states.size(); ++i)
    {
        const float in = y;
        y = f.states[i] - f.coefficients[i] * in;
        f.states[i] = in + f.coefficients[i] * y;
    }
    f.feedbackState = y;
    const float notched = x + (y - x) * f.notch;
    return x + (notched - x) * f.mix;
}

float MultiModeFilter::processFading (float x)
{
    const float w = modelFade.incomingWeight();
    const float outgoing = processModel (modelFade.previous(), x);
    const float incoming = processModel (modelFade.current(), x);
    const int previous = modelFade.current();
    if (modelFade.advance())
        startModel (modelFade.current(), previous);
    return (1.0f - w) * outgoing + w * incoming;
}
} // namespace veskand::dsp
