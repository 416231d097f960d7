/*
 * Stores samples in a ring buffer and reads runs of delayed samples from it, four at a time. The
 * power-of-two length lets one mask wrap the indices. readRun leaves writeIndex where it is, so a
 * run is read first and its own samples are written afterwards.
 */
#include "dsp/effects/FractionalDelayLine.h"

#include "dsp/effects/RunLanes.h"

#include <juce_core/juce_core.h>

namespace veskand::dsp
{
void FractionalDelayLine::prepare (double rate, int minimumLength)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // A minimum of 1769 gives 2048 samples and a mask of 2047; zero or less gives 2.
    buffer.assign ((size_t) juce::nextPowerOfTwo (juce::jmax (2, minimumLength)), 0.0f);
    mask = (int) buffer.size() - 1;
    writeIndex = 0;
}

void FractionalDelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

// readAhead's steps lane by lane: the floor is exact, so the fraction is the same.
void FractionalDelayLine::readRun (float delaySamples, int count, float* out) const noexcept
{
    if (buffer.empty())
    {
        // The output is still filled, so the caller never reads uninitialised samples.
        std::fill (out, out + count, 0.0f);
        return;
    }

    const auto length = (int) buffer.size();
    // The same limits as in readAhead, NaN becoming 0, so grouped and single reads agree.
    const Float4Sse d (delaySamples > 0.0f ? std::min (delaySamples, (float) (length - 1)) : 0.0f);
    const auto* data = buffer.data();
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto ahead = _mm_add_epi32 (_mm_set1_epi32 (writeIndex + i), _mm_setr_epi32 (0, 1, 2, 3));
        lanes::readRingFour (data, mask, ahead, d).store (out + i);
    }
    // The remainder after the groups: for a count of 10, samples 8 and 9.
    for (; i < count; ++i)
        out[i] = readAhead (delaySamples, i);
}

void FractionalDelayLine::write (const float* x, int count) noexcept
{
    if (buffer.empty())
        return;

    for (int i = 0; i < count; ++i)
    {
        buffer[(size_t) writeIndex] = x[i];
        writeIndex = (writeIndex + 1) & mask;
    }
}
} // namespace veskand::dsp
