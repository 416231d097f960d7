#include "dsp/filters/AllpassStage.h"

#include <juce_core/juce_core.h>

namespace veskand::dsp
{
void AllpassStage::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    reset();
}

void AllpassStage::reset() noexcept
{
    x1 = 0.0f;
    y1 = 0.0f;
}

void AllpassStage::setFrequency (float hz) noexcept
{
    const auto f = hz > 20.0f ? std::min ((double) hz, 0.45 * sampleRate) : 20.0; // NaN sits at 20 Hz
    const auto t = std::tan (juce::MathConstants<double>::pi * f / sampleRate);
    coefficient = (float) ((1.0 - t) / (1.0 + t));
}
} // namespace veskand::dsp
