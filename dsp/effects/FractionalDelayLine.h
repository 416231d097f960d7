#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Power-of-two delay line with linearly interpolated reads, so every index wraps with a mask.
// Allocates in prepare only; read and write are real-time safe and do nothing on an empty line.
namespace veskand::dsp
{
class FractionalDelayLine
{
public:
    // Sizes the buffer to the smallest power of two holding `minimumLength` samples, zero-filled.
    void prepare (double rate, int minimumLength);
    void reset() noexcept;

    // The sample written `delaySamples` writes ago (fractions interpolate linearly); read before
    // the write of the same sample. The delay is held within 0 .. length - 1.
    // Inline: the delay and the mod fx read every sample.
    float read (float delaySamples) const noexcept { return readAhead (delaySamples, 0); }
    // What read would give after `writesAhead` more writes, for a delay long enough that none
    // of those writes is among the samples it reads.
    float readAhead (float delaySamples, int writesAhead) const noexcept
    {
        if (buffer.empty())
            return 0.0f;

        const auto length = (int) buffer.size();
        const auto d = delaySamples > 0.0f ? std::min (delaySamples, (float) (length - 1)) : 0.0f; // NaN reads now
        const auto pos = (float) ((writeIndex + writesAhead) & mask) - d;
        const auto i = (int) std::floor (pos);
        const auto index = i & mask; // the length is a power of two: the mask wraps a negative i too
        const auto a = buffer[(size_t) index];
        const auto b = buffer[(size_t) ((index + 1) & mask)];
        return a + (b - a) * (pos - (float) i);
    }
    // readAhead (delaySamples, i) for i = 0 .. count - 1 into out, four reads at a time.
    void readRun (float delaySamples, int count, float* out) const noexcept;
    void write (float x) noexcept
    {
        if (buffer.empty())
            return;

        buffer[(size_t) writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }
    // What count calls of write would do, oldest first.
    void write (const float* x, int count) noexcept;

    int size() const noexcept { return (int) buffer.size(); }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    std::vector<float> buffer;
    int writeIndex = 0;
    int mask = 0;
};
} // namespace veskand::dsp
