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
    jassert (numStages == maxStages && directStages == stagesPerPath);
}

void HalfBandDownsampler::reset() noexcept
{
    for (auto& c : channels)
        c = {};
}

// Two chains of first-order all-passes, one on the even and one on the odd oversampled samples;
// the output is the mean of the even chain and the odd chain one host sample late. The chains run
// side by side in the lanes of one vector, (even, odd) of the left channel and then of the right:
// every lane takes the steps of its scalar form.
template <bool bothChannels>
void HalfBandDownsampler::run (ChannelState& l, ChannelState& r, const float* leftOversampled, const float* rightOversampled,
                               float* leftOutput, float* rightOutput, int numSamples) noexcept
{
    Float4 a[stagesPerPath], v1[stagesPerPath];
    for (int n = 0; n < stagesPerPath; ++n)
    {
        const auto d = (size_t) n, o = (size_t) (n + stagesPerPath);
        a[n] = float4 (alpha[d], alpha[o], alpha[d], alpha[o]);
        // lanes that carry nothing stay at exactly zero
        v1[n] = bothChannels ? float4 (l.v1[d], l.v1[o], r.v1[d], r.v1[o]) : float4 (l.v1[d], l.v1[o], 0.0f, 0.0f);
    }
    // the odd chain's last output, in the lanes of the even chain's
    Float4 delay = float4 (l.delay, 0.0f, bothChannels ? r.delay : 0.0f, 0.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 input = bothChannels ? float4 (leftOversampled[2 * i], leftOversampled[2 * i + 1], rightOversampled[2 * i], rightOversampled[2 * i + 1])
                                    : float4 (leftOversampled[2 * i], leftOversampled[2 * i + 1], 0.0f, 0.0f);
        for (int n = 0; n < stagesPerPath; ++n)
        {
            const Float4 out = a[n] * input + v1[n];
            v1[n] = input - a[n] * out;
            input = out;
        }
        const Float4 output = (delay + input) * broadcast (0.5f);
        leftOutput[i] = output[0];
        if constexpr (bothChannels)
            rightOutput[i] = output[2];
        delay = shuffle<1, 1, 3, 3> (input);
    }

    for (int n = 0; n < stagesPerPath; ++n)
    {
        const auto d = (size_t) n, o = (size_t) (n + stagesPerPath);
        l.v1[d] = v1[n][0];
        l.v1[o] = v1[n][1];
        if constexpr (bothChannels)
        {
            r.v1[d] = v1[n][2];
            r.v1[o] = v1[n][3];
        }
    }
    l.delay = delay[0];
    if constexpr (bothChannels)
        r.delay = delay[2];
}

void HalfBandDownsampler::process (int channel, const float* oversampled, float* output, int numSamples) noexcept
{
    auto& state = channels[(size_t) channel];
    run<false> (state, state, oversampled, nullptr, output, nullptr, numSamples);
}

void HalfBandDownsampler::process (const float* leftOversampled, const float* rightOversampled, float* leftOutput, float* rightOutput,
                                   int numSamples) noexcept
{
    run<true> (channels[0], channels[1], leftOversampled, rightOversampled, leftOutput, rightOutput, numSamples);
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
