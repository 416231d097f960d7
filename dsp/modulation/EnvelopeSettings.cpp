#include "dsp/modulation/EnvelopeSettings.h"

namespace veskand::dsp
{
namespace
{
float valueOf (const std::atomic<float>* parameter) noexcept
{
    return parameter != nullptr ? parameter->load (std::memory_order_relaxed) : 0.0f;
}

float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

// Offsets come from modulation depths of at most a few octaves; the bound keeps a broken value
// from overflowing 2^x.
float octaves (float offset) noexcept { return std::exp2 (juce::jlimit (-32.0f, 32.0f, finiteOrZero (offset))); }
} // namespace

Envelope::Parameters EnvelopeBinding::read() const noexcept
{
    return { valueOf (attack), valueOf (decay), valueOf (sustain), valueOf (release) };
}

Envelope::Parameters modulatedEnvelopeSettings (const Envelope::Parameters& base, const EnvelopeOffsets& offsets) noexcept
{
    return { finiteOrZero (octaves (offsets.attack) * base.attack),
             finiteOrZero (octaves (offsets.decay) * base.decay),
             juce::jlimit (0.0f, 1.0f, finiteOrZero (base.sustain + offsets.sustain)),
             finiteOrZero (octaves (offsets.release) * base.release) };
}

bool EnvelopeSettings::sameAs (const Envelope::Parameters& settings) const noexcept
{
    // exact on purpose: any real movement re-parameterises, and a NaN never compares equal
    return settings.attack == last.attack && settings.decay == last.decay
        && settings.sustain == last.sustain && settings.release == last.release;
}
} // namespace veskand::dsp
