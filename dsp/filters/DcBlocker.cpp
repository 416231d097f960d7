/*
 * Turns a corner frequency into the feedback factor R; the rate must be set first, since clamp and
 * factor depend on it.
 */
#include "dsp/filters/DcBlocker.h"

#include <juce_core/juce_core.h>

namespace veskand::dsp
{
void DcBlocker::prepare (double rate, float cutoffHz)
{
    sampleRate = rate;
    reset();
    setCutoff (cutoffHz);
}

void DcBlocker::reset() noexcept
{
    x1 = 0.0f;
    y1 = 0.0f;
}

void DcBlocker::setCutoff (float hz) noexcept
{
    const auto limit = sampleRate > 0.0 ? (float) (0.45 * sampleRate) : 20000.0f;
    // A non-finite corner becomes 0, which gives R = 1: from cleared state the input then passes
    // unchanged.
    cutoff = juce::jlimit (0.0f, limit, std::isfinite (hz) ? hz : 0.0f);
    updateCoefficient();
}

void DcBlocker::updateCoefficient() noexcept
{
    coefficient = sampleRate > 0.0
                      ? (float) std::exp (-juce::MathConstants<double>::twoPi * (double) cutoff / sampleRate)
                      : 0.0f;
}
} // namespace veskand::dsp
