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
