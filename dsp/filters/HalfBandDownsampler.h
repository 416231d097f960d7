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

    // The filter's memory in locals for a loop of host samples, so that a caller's loop can step
    // it beside its own work: one host sample per step, then finish puts the memory back. One
    // channel alone (in the left lanes), or both. process is made of it.
    template <bool bothChannels> class Steps;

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
class HalfBandDownsampler::Steps
{
public:
    explicit Steps (HalfBandDownsampler& d, int channel = 0) noexcept
        : left (&d.channels[(size_t) (bothChannels ? 0 : channel)]), right (&d.channels[1])
    {
        const auto& l = *left;
        const auto& r = *right;
        for (int n = 0; n < stagesPerPath; ++n)
        {
            const auto e = (size_t) n, o = (size_t) (n + stagesPerPath);
            a[n] = float4 (d.alpha[e], d.alpha[o], d.alpha[e], d.alpha[o]);
            // lanes that carry nothing stay at exactly zero
            v1[n] = bothChannels ? float4 (l.v1[e], l.v1[o], r.v1[e], r.v1[o]) : float4 (l.v1[e], l.v1[o], 0.0f, 0.0f);
        }
        // the odd chain's last output, in the lanes of the even chain's
        delay = float4 (l.delay, 0.0f, bothChannels ? r.delay : 0.0f, 0.0f);
    }

    // One host sample from its oversampled samples (left even, left odd, right even, right odd;
    // the right ones 0 for channel 0 alone); the left output in lane 0, the right in lane 2.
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
        auto& l = *left;
        auto& r = *right;
        for (int n = 0; n < stagesPerPath; ++n)
        {
            const auto e = (size_t) n, o = (size_t) (n + stagesPerPath);
            l.v1[e] = v1[n][0];
            l.v1[o] = v1[n][1];
            if constexpr (bothChannels)
            {
                r.v1[e] = v1[n][2];
                r.v1[o] = v1[n][3];
            }
        }
        l.delay = delay[0];
        if constexpr (bothChannels)
            r.delay = delay[2];
    }

private:
    ChannelState* left;
    ChannelState* right;
    Float4 a[stagesPerPath], v1[stagesPerPath];
    Float4 delay;
};
} // namespace veskand::dsp
