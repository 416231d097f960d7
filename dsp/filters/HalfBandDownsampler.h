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

private:
    struct ChannelState
    {
        std::array<float, maxStages> v1 {};
        float delay = 0.0f;
    };

    // One channel in the left lanes, or both.
    template <bool bothChannels>
    void run (ChannelState& left, ChannelState& right, const float* leftOversampled, const float* rightOversampled,
              float* leftOutput, float* rightOutput, int numSamples) noexcept;

    std::array<float, maxStages> alpha {};
    int numStages = 0;
    int directStages = 0;
    std::array<ChannelState, numChannels> channels {};
};
} // namespace veskand::dsp
