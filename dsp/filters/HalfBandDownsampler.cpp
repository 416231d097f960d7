#include "dsp/filters/HalfBandDownsampler.h"

namespace veskand::dsp
{
HalfBandDownsampler::HalfBandDownsampler()
{
    // the design juce::dsp::Oversampling uses for its first 2x stage at maximum quality
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * 0.5f, -75.0f);

    for (int i = 0; i < structure.directPath.size() && numStages < maxStages; ++i)
        alpha[(size_t) numStages++] = structure.directPath.getObjectPointer (i)->coefficients[0];
    directStages = numStages;
    for (int i = 1; i < structure.delayedPath.size() && numStages < maxStages; ++i)
        alpha[(size_t) numStages++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
    jassert (numStages < maxStages);
}

void HalfBandDownsampler::reset() noexcept
{
    for (auto& c : channels)
        c = {};
}

// Two chains of first-order all-passes, one on the even and one on the odd oversampled samples;
// the output is the mean of the even chain and the odd chain one host sample late.
void HalfBandDownsampler::process (int channel, const float* oversampled, float* output, int numSamples) noexcept
{
    auto& state = channels[(size_t) channel];
    auto* v1 = state.v1.data();
    const auto* a = alpha.data();
    auto delay = state.delay;

    for (int i = 0; i < numSamples; ++i)
    {
        auto input = oversampled[2 * i];
        for (int n = 0; n < directStages; ++n)
        {
            const auto out = a[n] * input + v1[n];
            v1[n] = input - a[n] * out;
            input = out;
        }
        const auto directOut = input;

        input = oversampled[2 * i + 1];
        for (int n = directStages; n < numStages; ++n)
        {
            const auto out = a[n] * input + v1[n];
            v1[n] = input - a[n] * out;
            input = out;
        }

        output[i] = (delay + directOut) * 0.5f;
        delay = input;
    }

    state.delay = delay;
}

void HalfBandDownsampler::snapToZero() noexcept
{
    for (auto& c : channels)
        for (int n = 0; n < numStages; ++n)
            juce::dsp::util::snapToZero (c.v1[(size_t) n]);
}

void HalfBandDownsampler::copyChannel (int from, int to) noexcept
{
    channels[(size_t) to] = channels[(size_t) from];
}
} // namespace veskand::dsp
