#include "dsp/filters/HalfBandDownsampler.h"

namespace veskand::dsp
{
HalfBandDownsampler::HalfBandDownsampler()
{
    // the design juce::dsp::Oversampling uses for its first 2x stage at maximum quality
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * 0.5f, -75.0f);
    jassert (structure.directPath.size() == stagesPerPath && structure.delayedPath.size() == stagesPerPath + 1);
    for (int n = 0; n < stagesPerPath; ++n)
    {
        const float even = structure.directPath.getObjectPointer (n)->coefficients[0];
        const float odd = structure.delayedPath.getObjectPointer (n + 1)->coefficients[0];
        alpha[n] = float4 (even, odd, even, odd);
    }
}

void HalfBandDownsampler::reset() noexcept
{
    for (auto& m : memory)
        m = Float4 {};
    delay = Float4 {};
}

void HalfBandDownsampler::process (int channel, const float* oversampled, float* output, int numSamples) noexcept
{
    // both channels take this one's samples, then the other channel gets its memory back
    const Float4 keptMemory[stagesPerPath] { memory[0], memory[1], memory[2] };
    const Float4 keptDelay = delay;
    if (channel == 1)
        copyChannel (1, 0);

    Steps steps (*this);
    for (int i = 0; i < numSamples; ++i)
    {
        const float even = oversampled[2 * i], odd = oversampled[2 * i + 1];
        output[i] = steps.step (float4 (even, odd, even, odd))[0];
    }
    steps.finish();

    const auto ownLanes = [channel] (Float4 run, Float4 kept)
    {
        return channel == 0 ? float4 (run[0], run[1], kept[2], kept[3]) : float4 (kept[0], kept[1], run[0], run[1]);
    };
    for (int n = 0; n < stagesPerPath; ++n)
        memory[n] = ownLanes (memory[n], keptMemory[n]);
    delay = ownLanes (delay, keptDelay);
}

void HalfBandDownsampler::process (const float* leftOversampled, const float* rightOversampled, float* leftOutput, float* rightOutput,
                                   int numSamples) noexcept
{
    Steps steps (*this);
    for (int i = 0; i < numSamples; ++i)
    {
        const Float4 output = steps.step (float4 (leftOversampled[2 * i], leftOversampled[2 * i + 1], rightOversampled[2 * i],
                                                  rightOversampled[2 * i + 1]));
        leftOutput[i] = output[0];
        rightOutput[i] = output[2];
    }
    steps.finish();
}

void HalfBandDownsampler::snapToZero() noexcept
{
    for (auto& m : memory)
        for (int k = 0; k < 4; ++k)
        {
            float v = m[k];
            juce::dsp::util::snapToZero (v);
            m[k] = v;
        }
}

void HalfBandDownsampler::copyChannel (int from, int to) noexcept
{
    if (from == to)
        return;
    const auto copied = [from] (Float4 v) { return from == 0 ? shuffle<0, 1, 0, 1> (v) : shuffle<2, 3, 2, 3> (v); };
    for (auto& m : memory)
        m = copied (m);
    delay = copied (delay);
}
} // namespace veskand::dsp
