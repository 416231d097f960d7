/*
 * Halves the sample rate with two all-pass chains whose outputs are averaged. The constructor
 * fetches the coefficients, and each process call makes a Run that loads the channel memory, steps
 * through the block and stores the memory again in finish.
 */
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
    // Starts at 1 because the first delayed section is the pure delay, which Run handles through
    // its delay member. Run reads the direct path at alpha 0 to 2 and this path at 3 to 5.
    for (int i = 1; i < structure.delayedPath.size() && numStages < maxStages; ++i)
        alpha[(size_t) numStages++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
    jassert (numStages == maxStages && directStages == stagesPerPath);
}

void HalfBandDownsampler::reset() noexcept
{
    for (auto& c : channels)
        c = {};
}

void HalfBandDownsampler::process (int channel, const float* oversampled, float* output, int numSamples) noexcept
{
    Run<false> run (*this, channel);
    for (int i = 0; i < numSamples; ++i)
        output[i] = run.next (oversampled, nullptr, i)[0];
    run.finish();
}

void HalfBandDownsampler::process (const float* leftOversampled, const float* rightOversampled, float* leftOutput, float* rightOutput,
                                   int numSamples) noexcept
{
    Run<true> run (*this);
    for (int i = 0; i < numSamples; ++i)
    {
        const Float4 output = run.next (leftOversampled, rightOversampled, i);
        leftOutput[i] = output[0];
        // Lanes 0 and 2 hold the left and right results.
        rightOutput[i] = output[2];
    }
    run.finish();
}

void HalfBandDownsampler::snapToZero() noexcept
{
    // The delay needs no flush, as each sample replaces it and it feeds nothing back.
    for (auto& c : channels)
        for (int n = 0; n < numStages; ++n)
            juce::dsp::util::snapToZero (c.v1[(size_t) n]);
}

void HalfBandDownsampler::copyChannel (int from, int to) noexcept
{
    channels[(size_t) to] = channels[(size_t) from];
}
} // namespace veskand::dsp
