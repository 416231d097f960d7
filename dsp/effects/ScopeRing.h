#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// The most recent output samples (mono) for a lock-free reader: the audio thread stamps each
// slot 0 while writing and then with the sample's running number, so a reader that sees the same
// non-zero stamp before and after reading a slot knows the sample is whole.
namespace veskand::dsp
{
class ScopeRing
{
public:
    static constexpr int size = 4096;

    ScopeRing() { clear(); }

    void clear() noexcept;
    void push (const juce::AudioBuffer<float>& buffer) noexcept;

    float getSample (int slot) const noexcept { return samples[slot].load (std::memory_order_acquire); }
    uint64_t getStamp (int slot) const noexcept { return stamps[slot].load (std::memory_order_acquire); }
    uint64_t getWriteCount() const noexcept { return writeCount.load (std::memory_order_acquire); }

private:
    std::atomic<float> samples[size];
    std::atomic<uint64_t> stamps[size];
    std::atomic<uint64_t> writeCount { 0 };
    uint64_t reserved = 0;
};
} // namespace veskand::dsp
