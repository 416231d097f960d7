#pragma once

#include <juce_dsp/juce_dsp.h>

#include "dsp/maths/Float4.h"

#include <array>

// The voice's way back from twice the host rate: the polyphase half-band IIR of
// juce::dsp::Oversampling (2x, maximum quality), down path only, with the state of each channel
// in reach so that a channel can take over another's state exactly. Sized at construction;
// process and copyChannel allocate nothing and take no locks.
namespace veskand::dsp
{
class HalfBandDownsampler
{
public:
    static constexpr int numChannels = 2;
    // The design has three all-passes on each path.
    static constexpr int stagesPerPath = 3;

    HalfBandDownsampler();

    void reset() noexcept;

    // numSamples host samples of one channel from the 2 numSamples oversampled ones.
    void process (int channel, const float* oversampled, float* output, int numSamples) noexcept;
    // The same for both channels at once.
    void process (const float* leftOversampled, const float* rightOversampled, float* leftOutput, float* rightOutput,
                  int numSamples) noexcept;
    // Flushes near-zero filter memory of every channel, once after the channels of a chunk ran.
    void snapToZero() noexcept;
    // From now on channel `to` continues exactly as channel `from` would.
    void copyChannel (int from, int to) noexcept;

    // The filter's memory in locals for a loop of host samples, so that a caller's loop can step
    // it beside its own work: one host sample per step, then finish puts the memory back.
    // process is made of it.
    class Steps;

private:
    // Two chains of first-order all-passes, one on the even and one on the odd oversampled
    // samples; the output is the mean of the even chain and the odd chain one host sample late.
    // The chains run side by side in the lanes of one vector, (even, odd) of the left channel and
    // then of the right: every lane takes the steps of its scalar form.
    Float4 alpha[stagesPerPath] {};  // (even, odd, even, odd)
    Float4 memory[stagesPerPath] {}; // (left even, left odd, right even, right odd)
    Float4 delay {};                 // the odd chain's last output, in the lanes of the even chain's
};

class HalfBandDownsampler::Steps
{
public:
    explicit Steps (HalfBandDownsampler& d) noexcept : owner (&d), delay (d.delay)
    {
        for (int n = 0; n < stagesPerPath; ++n)
        {
            a[n] = d.alpha[n];
            v1[n] = d.memory[n];
        }
    }

    // One host sample from its oversampled samples (left even, left odd, right even, right odd);
    // the left output in lane 0, the right in lane 2. A mono caller hands the left samples in
    // twice, and the right channel goes on as the left one.
    forcedinline Float4 step (Float4 input) noexcept
    {
        for (int n = 0; n < stagesPerPath; ++n)
        {
            const Float4 out = a[n] * input + v1[n];
            v1[n] = input - a[n] * out;
            input = out;
        }
        const Float4 output = (delay + input) * broadcast (0.5f);
        delay = shuffle<1, 1, 3, 3> (input);
        return output;
    }

    void finish() const noexcept
    {
        for (int n = 0; n < stagesPerPath; ++n)
            owner->memory[n] = v1[n];
        owner->delay = delay;
    }

private:
    HalfBandDownsampler* owner;
    Float4 a[stagesPerPath], v1[stagesPerPath];
    Float4 delay;
};
} // namespace veskand::dsp
