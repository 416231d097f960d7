#include "dsp/effects/PostEq.h"
#include "dsp/maths/DspHelpers.h"

namespace veskand::dsp
{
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

    if (! enabled && ! blend.isFading())
        reset(); // faded out: the next switch-on starts the filters from rest

    return x * (1.0f - g) + y * g;
}

void PostEq::processPair (PostEq& leftEq, float* left, PostEq& rightEq, float* right, int numSamples) noexcept
{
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
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = leftEq.process (left[i]);
        right[i] = rightEq.process (right[i]);
    }
}

// processBlended's steps at a blend that holds (and so never resets), the sections in locals.
template <bool tilted, bool notched>
void PostEq::runSteadyPair (PostEq& leftEq, float* left, PostEq& rightEq, float* right, int numSamples) noexcept
{
    Biquad low[2] = { leftEq.lowShelf, rightEq.lowShelf };
    Biquad high[2] = { leftEq.highShelf, rightEq.highShelf };
    Biquad cut[2] = { leftEq.notch, rightEq.notch };
    const float g[2] = { leftEq.blend.next(), rightEq.blend.next() };
    float* const xs[2] = { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        for (int s = 0; s < 2; ++s)
        {
            const float x = xs[s][i];
            float y = x;
            if constexpr (tilted)
            {
                y = high[s].process (low[s].process (y));
            }
            else
            {
                low[s].trackWithoutFiltering (y);
                high[s].trackWithoutFiltering (y);
            }
            if constexpr (notched)
                y = cut[s].process (y);
            else
                cut[s].trackWithoutFiltering (y);
            xs[s][i] = x * (1.0f - g[s]) + y * g[s];
        }
    }

    leftEq.lowShelf = low[0];
    rightEq.lowShelf = low[1];
    leftEq.highShelf = high[0];
    rightEq.highShelf = high[1];
    leftEq.notch = cut[0];
    rightEq.notch = cut[1];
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
        const auto f = std::min (hz, 0.45 * fs);
        const auto w = juce::MathConstants<double>::twoPi * f / fs;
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
    const auto A = std::pow (10.0, -18.0 * notchDepth / 40.0);
    notch.setCoefficients (1 + alpha * A, -2 * std::cos (w), 1 - alpha * A,
                           1 + alpha / A, -2 * std::cos (w), 1 - alpha / A);
}
} // namespace veskand::dsp
