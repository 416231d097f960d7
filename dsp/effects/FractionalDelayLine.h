#pragma once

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
    float read (float delaySamples) const noexcept;
    void write (float x) noexcept;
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
