#include "dsp/effects/FractionalDelayLine.h"

#include <juce_core/juce_core.h>

namespace veskand::dsp
{
void FractionalDelayLine::prepare (double rate, int minimumLength)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    buffer.assign ((size_t) juce::nextPowerOfTwo (juce::jmax (2, minimumLength)), 0.0f);
    mask = (int) buffer.size() - 1;
    writeIndex = 0;
}

void FractionalDelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

float FractionalDelayLine::read (float delaySamples) const noexcept
{
    if (buffer.empty())
        return 0.0f;

    const auto length = (int) buffer.size();
    const auto d = delaySamples > 0.0f ? std::min (delaySamples, (float) (length - 1)) : 0.0f; // NaN reads now
    const auto pos = (float) writeIndex - d;
    const auto i = (int) std::floor (pos);
    const auto index = i & mask; // the length is a power of two: the mask wraps a negative i too
    const auto a = buffer[(size_t) index];
    const auto b = buffer[(size_t) ((index + 1) & mask)];
    return a + (b - a) * (pos - (float) i);
}

void FractionalDelayLine::write (float x) noexcept
{
    if (buffer.empty())
        return;

    buffer[(size_t) writeIndex] = x;
    writeIndex = (writeIndex + 1) & mask;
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
