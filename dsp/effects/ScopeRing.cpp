/*
 * Keeps the latest 4096 mono samples in a ring that another thread can read without locks. push
 * marks a slot as being written, stores the sample, stamps it with its running number and, after
 * the whole block, publishes the new total.
 */
#include "dsp/effects/ScopeRing.h"

#include <algorithm>

namespace veskand::dsp
{
void ScopeRing::clear() noexcept
{
    writeCount.store (0, std::memory_order_relaxed);
    reserved = 0;
    for (auto& s : samples) s.store (0.0f, std::memory_order_relaxed);
    for (auto& s : stamps) s.store (0, std::memory_order_release);
}

void ScopeRing::push (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);

    // Of a longer block only its last samples fit; the skipped ones still count.
    const auto count = std::min (numSamples, size);
    // A block of 5000 samples skips 904, so the numbering starts 904 further on and the last 4096
    // fill each slot once.
    const auto skip = numSamples - count;
    const auto base = writeCount.load (std::memory_order_relaxed) + (uint64_t) skip;

    for (int i = 0; i < count; ++i)
    {
        const auto slot = (int) ((base + (uint64_t) i) % (uint64_t) size);
        stamps[slot].store (0, std::memory_order_release);
        samples[slot].store ((left[skip + i] + right[skip + i]) * 0.5f, std::memory_order_release);
        // The added 1 keeps 0 free as the mark for a slot being written: the first sample gets
        // stamp 1.
        stamps[slot].store (base + (uint64_t) i + 1, std::memory_order_release);
    }

    writeCount.store (writeCount.load (std::memory_order_relaxed) + (uint64_t) numSamples, std::memory_order_release);
}
} // namespace veskand::dsp
