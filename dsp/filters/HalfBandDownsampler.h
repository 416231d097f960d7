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
    static constexpr int maxStages = 2 * stagesPerPath;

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

    // A run over host samples that hands out each one as it is worked out, the memory in locals
    // until finish(): for a loop that takes the samples straight on, so that its own chains
    // overlap the downsampler's. One channel (in lane 0 of what next gives), or both (lanes 0
    // and 2).
    template <bool bothChannels> class Run;

private:
    struct ChannelState
    {
        std::array<float, maxStages> v1 {};
        float delay = 0.0f;
    };

    std::array<float, maxStages> alpha {};
    int numStages = 0;
    int directStages = 0;
    std::array<ChannelState, numChannels> channels {};
};

// Two chains of first-order all-passes, one on the even and one on the odd oversampled samples;
// the output is the mean of the even chain and the odd chain one host sample late. The chains run
// side by side in the lanes of one vector, (even, odd) of the left channel and then of the right:
// every lane takes the steps of its scalar form.
template <bool bothChannels>
class HalfBandDownsampler::Run
{
public:
    explicit Run (HalfBandDownsampler& d, int channel = 0) noexcept
        : left (d.channels[(size_t) channel]), right (d.channels[(size_t) (bothChannels ? 1 : channel)])
    {
        for (int n = 0; n < stagesPerPath; ++n)
        {
            const auto e = (size_t) n, o = (size_t) (n + stagesPerPath);
            a[n] = float4 (d.alpha[e], d.alpha[o], d.alpha[e], d.alpha[o]);
            // lanes that carry nothing stay at exactly zero
            v1[n] = bothChannels ? float4 (left.v1[e], left.v1[o], right.v1[e], right.v1[o]) : float4 (left.v1[e], left.v1[o], 0.0f, 0.0f);
        }
        // the odd chain's last output, in the lanes of the even chain's
        delay = float4 (left.delay, 0.0f, bothChannels ? right.delay : 0.0f, 0.0f);
    }

    // Host sample i from oversampled samples 2i and 2i + 1 (rightOversampled unused for one channel).
    forcedinline Float4 next (const float* leftOversampled, const float* rightOversampled, int i) noexcept
    {
        const float* l = leftOversampled + 2 * i;
        Float4 input = bothChannels ? float4 (l[0], l[1], rightOversampled[2 * i], rightOversampled[2 * i + 1])
                                    : float4 (l[0], l[1], 0.0f, 0.0f);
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

    // The memory back into the downsampler.
    void finish() noexcept
    {
        for (int n = 0; n < stagesPerPath; ++n)
        {
            const auto e = (size_t) n, o = (size_t) (n + stagesPerPath);
            left.v1[e] = v1[n][0];
            left.v1[o] = v1[n][1];
            if constexpr (bothChannels)
            {
                right.v1[e] = v1[n][2];
                right.v1[o] = v1[n][3];
            }
        }
        left.delay = delay[0];
        if constexpr (bothChannels)
            right.delay = delay[2];
    }

private:
    ChannelState& left;
    ChannelState& right;
    Float4 a[stagesPerPath], v1[stagesPerPath], delay;
};
} // namespace veskand::dsp
