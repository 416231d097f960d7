/*
 * Runs each sample through two shelves and then a notch, and mixes the result with the dry input
 * by the blend's gain. The setters change coefficients and leave the filter histories alone, so a
 * setting can move while sound runs. Single samples go through processBlended and equalise; a
 * stereo pair goes through processPair, which takes a vector loop when both sides have settled in
 * the same configuration and otherwise steps sample by sample. Both routes continue from the same
 * Biquad histories, so they can alternate from block to block.
 */
#include "dsp/effects/PostEq.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/maths/DspHelpers.h"

#include <utility>

namespace veskand::dsp
{
// The rate has to be stored before updateTilt and updateNotch, as both derive their coefficients
// from it. The closing reset puts the blend straight at its end value, so preparing an enabled
// equaliser starts no fade.
void PostEq::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    lowShelf.prepare (sampleRate);
    highShelf.prepare (sampleRate);
    notch.prepare (sampleRate);
    blend.prepare (sampleRate);
    updateTilt();
    updateNotch();
    reset();
}

void PostEq::reset() noexcept
{
    lowShelf.reset();
    highShelf.reset();
    notch.reset();
    blend.jumpTo (enabled);
}

void PostEq::setEnabled (bool shouldBeEnabled) noexcept
{
    // A host may repeat the same state; only a real change may start a fade.
    if (shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;
    blend.fadeTo (enabled);
}

void PostEq::setTiltDb (float db) noexcept
{
    if (storeIfMoved (tiltDb, db, -12.0f, 12.0f, 0.001f))
        updateTilt();
}

void PostEq::setNotchHz (float hz) noexcept
{
    if (storeIfMoved (notchHz, hz, 50.0f, 12000.0f, 0.01f))
        updateNotch();
}

void PostEq::setNotchDepth (float amount) noexcept
{
    if (storeIfMoved (notchDepth, amount, 0.0f, 1.0f, 0.001f))
        updateNotch();
}

float PostEq::processBlended (float x) noexcept
{
    const auto g = blend.next();
    const auto y = equalise (x);

    // Tested after y is worked out, so the last faded sample still uses the filters' result.
    if (! enabled && ! blend.isFading())
        reset(); // faded out: the next switch-on starts the filters from rest

    return x * (1.0f - g) + y * g;
}

void PostEq::processPair (PostEq& leftEq, float* left, PostEq& rightEq, float* right, int numSamples) noexcept
{
    // Both lanes run the same instructions, so the sides must agree on which sections filter;
    // their coefficients may differ. The settings hold for the whole call, so the choice is made
    // once here and not per sample.
    if (leftEq.isSteady() && rightEq.isSteady() && leftEq.isTilted() == rightEq.isTilted() && leftEq.isNotched() == rightEq.isNotched())
    {
        if (leftEq.isTilted())
            leftEq.isNotched() ? runSteadyPair<true, true> (leftEq, left, rightEq, right, numSamples)
                               : runSteadyPair<true, false> (leftEq, left, rightEq, right, numSamples);
        else
            leftEq.isNotched() ? runSteadyPair<false, true> (leftEq, left, rightEq, right, numSamples)
                               : runSteadyPair<false, false> (leftEq, left, rightEq, right, numSamples);
        return;
    }
    // A fade can end in the middle of the block, so process decides afresh for each sample and
    // side.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = leftEq.process (left[i]);
        right[i] = rightEq.process (right[i]);
    }
}

namespace
{
// The left and the right section side by side in lanes 0 and 1, history and all.
BiquadLanes sidesOf (const Biquad& left, const Biquad& right) noexcept
{
    // Lanes 2 and 3 keep unity coefficients and zero history, and the loop feeds them zeros, so
    // they stay at zero.
    BiquadLanes sides;
    sides.setLane (0, left);
    sides.setLane (1, right);
    sides.x1 = float4 (left.x1, right.x1, 0.0f, 0.0f);
    sides.x2 = float4 (left.x2, right.x2, 0.0f, 0.0f);
    sides.y1 = float4 (left.y1, right.y1, 0.0f, 0.0f);
    sides.y2 = float4 (left.y2, right.y2, 0.0f, 0.0f);
    return sides;
}

void keepHistory (const BiquadLanes& sides, Biquad& left, Biquad& right) noexcept
{
    for (auto [section, k] : { std::pair<Biquad*, int> { &left, 0 }, { &right, 1 } })
    {
        section->x1 = lane (sides.x1, k);
        section->x2 = lane (sides.x2, k);
        section->y1 = lane (sides.y1, k);
        section->y2 = lane (sides.y2, k);
    }
}

// Biquad::trackWithoutFiltering, lane by lane.
void trackWithoutFiltering (BiquadLanes& sides, Float4 x) noexcept
{
    // The older value has to move on before x replaces it.
    sides.x2 = sides.x1;
    sides.x1 = x;
    sides.y2 = sides.y1;
    sides.y1 = x;
}
} // namespace

// processBlended's steps at a blend that holds (and so never resets), the two sides' sections
// side by side in one vector, each lane stepping as its side's Biquad.
template <bool tilted, bool notched>
void PostEq::runSteadyPair (PostEq& leftEq, float* left, PostEq& rightEq, float* right, int numSamples) noexcept
{
    auto low = sidesOf (leftEq.lowShelf, rightEq.lowShelf);
    auto high = sidesOf (leftEq.highShelf, rightEq.highShelf);
    auto cut = sidesOf (leftEq.notch, rightEq.notch);
    // Both blends hold still here, so one value per side serves the whole block.
    const Float4 g = float4 (leftEq.blend.next(), rightEq.blend.next(), 0.0f, 0.0f);
    const Float4 dry = broadcast (1.0f) - g;

    for (int i = 0; i < numSamples; ++i)
    {
        const Float4 x = float4 (left[i], right[i], 0.0f, 0.0f);
        Float4 y = x;
        if constexpr (tilted)
        {
            y = high.process (low.process (y));
        }
        else
        {
            // Tracking keeps the shelf histories current, so a later tilt starts from the signal
            // and not from stale samples.
            trackWithoutFiltering (low, y);
            trackWithoutFiltering (high, y);
        }
        if constexpr (notched)
            y = cut.process (y);
        else
            trackWithoutFiltering (cut, y);
        const Float4 out = x * dry + y * g;
        left[i] = lane (out, 0);
        right[i] = lane (out, 1);
    }

    // The loop ran on copies; without writing the histories back, the next block would resume from
    // old samples and click.
    keepHistory (low, leftEq.lowShelf, rightEq.lowShelf);
    keepHistory (high, leftEq.highShelf, rightEq.highShelf);
    keepHistory (cut, leftEq.notch, rightEq.notch);
}

float PostEq::equalise (float x) noexcept
{
    // Bypassed sections keep a unity history, so a setting that leaves zero resumes without a step.
    if (isTilted())
    {
        x = highShelf.process (lowShelf.process (x));
    }
    else
    {
        lowShelf.trackWithoutFiltering (x);
        highShelf.trackWithoutFiltering (x);
    }

    // x is already the shelves' output here, so the notch tracks the very signal it would
    // otherwise filter.
    if (isNotched())
        x = notch.process (x);
    else
        notch.trackWithoutFiltering (x);

    return x;
}

// RBJ shelves with slope 1 (alpha = sin w / 2 x sqrt 2): the low shelf by -tilt, the high shelf by
// +tilt, so a positive tilt cuts the lows and lifts the highs by the same amount.
void PostEq::updateTilt() noexcept
{
    const auto fs = sampleRate;
    const auto shelfTerms = [fs] (double hz, double gainDb)
    {
        struct Terms { double A, cs, beta; };
        // Keeps the corner below half the sample rate, where sin (w) stays positive: at 4000 Hz
        // the 2500 Hz shelf moves to 1800 Hz.
        const auto f = std::min (hz, 0.45 * fs);
        const auto w = juce::MathConstants<double>::twoPi * f / fs;
        // A is the square root of the shelf's gain. A tilt of 12 gives the low shelf -12 dB: A =
        // 10^-0.3 = 0.501, and A squared is 0.251, the gain it reaches at 0 Hz.
        const auto A = std::pow (10.0, gainDb / 40.0);
        const auto alpha = std::sin (w) / 2.0 * std::sqrt (2.0);
        return Terms { A, std::cos (w), 2.0 * std::sqrt (A) * alpha };
    };

    {
        const auto [A, cs, beta] = shelfTerms (200.0, -tiltDb);
        lowShelf.setCoefficients (A * ((A + 1) - (A - 1) * cs + beta),
                                  2 * A * ((A - 1) - (A + 1) * cs),
                                  A * ((A + 1) - (A - 1) * cs - beta),
                                  (A + 1) + (A - 1) * cs + beta,
                                  -2 * ((A - 1) + (A + 1) * cs),
                                  (A + 1) + (A - 1) * cs - beta);
    }
    {
        const auto [A, cs, beta] = shelfTerms (2500.0, tiltDb);
        highShelf.setCoefficients (A * ((A + 1) + (A - 1) * cs + beta),
                                   -2 * A * ((A - 1) + (A + 1) * cs),
                                   A * ((A + 1) + (A - 1) * cs - beta),
                                   (A + 1) - (A - 1) * cs + beta,
                                   2 * ((A - 1) - (A + 1) * cs),
                                   (A + 1) - (A - 1) * cs - beta);
    }
}

// RBJ peaking filter, Q 4, cutting 18 dB at full depth.
void PostEq::updateNotch() noexcept
{
    const auto f = juce::jlimit (10.0, 0.45 * sampleRate, (double) notchHz);
    const auto w = juce::MathConstants<double>::twoPi * f / sampleRate;
    const auto alpha = std::sin (w) / 8.0;
    // The gain at the centre is A squared: full depth gives A = 10^-0.45 = 0.355 and a gain of
    // 0.126, which is -18 dB. At depth 0, A is 1 and numerator and denominator match, so the
    // section is unity.
    const auto A = std::pow (10.0, -18.0 * notchDepth / 40.0);
    notch.setCoefficients (1 + alpha * A, -2 * std::cos (w), 1 - alpha * A,
                           1 + alpha / A, -2 * std::cos (w), 1 - alpha / A);
}
} // namespace veskand::dsp
