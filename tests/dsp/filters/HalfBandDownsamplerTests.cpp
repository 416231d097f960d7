// The voice's downsampler must be juce::dsp::Oversampling's way down to the sample (the voice's
// latency and every stored sound rest on it), and a channel that takes over another's state must
// go on exactly as that channel.
#include "dsp/filters/HalfBandDownsampler.h"

#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

using veskand::dsp::HalfBandDownsampler;

namespace
{
constexpr int blockSize = 96;

// Oversampled input for both channels: noise on the left, a different noise on the right.
juce::AudioBuffer<float> oversampledNoise (int numBlocks)
{
    juce::AudioBuffer<float> up (2, 2 * blockSize * numBlocks);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto noise = veskand::test::makeNoise (up.getNumSamples(), 0.5f, (uint32_t) (7 + ch));
        std::copy (noise.begin(), noise.end(), up.getWritePointer (ch));
    }
    return up;
}
} // namespace

TEST (HalfBandDownsampler, MatchesJuceOversamplingToTheBit)
{
    constexpr int numBlocks = 12;
    const auto input = oversampledNoise (numBlocks);

    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing ((size_t) blockSize);
    reference.reset();
    HalfBandDownsampler downsampler;

    juce::AudioBuffer<float> expected (2, blockSize), actual (2, blockSize), scratch (2, blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        scratch.clear();
        juce::dsp::AudioBlock<float> block (expected);
        auto up = reference.processSamplesUp (juce::dsp::AudioBlock<float> (scratch));
        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (input.getReadPointer (ch, 2 * blockSize * b), 2 * blockSize, up.getChannelPointer ((size_t) ch));
        reference.processSamplesDown (block);

        // both channels at once and one at a time, by turns
        if (b % 2 == 0)
            downsampler.process (input.getReadPointer (0, 2 * blockSize * b), input.getReadPointer (1, 2 * blockSize * b),
                                 actual.getWritePointer (0), actual.getWritePointer (1), blockSize);
        else
            for (int ch = 0; ch < 2; ++ch)
                downsampler.process (ch, input.getReadPointer (ch, 2 * blockSize * b), actual.getWritePointer (ch), blockSize);
        downsampler.snapToZero();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "block " << b << " channel " << ch << " sample " << i;
    }
}

TEST (HalfBandDownsampler, ACopiedChannelContinuesAsItsSource)
{
    const auto input = oversampledNoise (4);
    HalfBandDownsampler downsampler;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

    // different histories, then the right side takes over the left one's state
    for (int ch = 0; ch < 2; ++ch)
        downsampler.process (ch, input.getReadPointer (ch), ch == 0 ? left.data() : right.data(), blockSize);
    downsampler.copyChannel (0, 1);

    const auto* next = input.getReadPointer (0, 2 * blockSize);
    downsampler.process (0, next, left.data(), blockSize);
    downsampler.process (1, next, right.data(), blockSize);
    EXPECT_EQ (left, right);
}
