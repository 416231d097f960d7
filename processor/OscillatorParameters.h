#pragma once

// The ten settings each oscillator has, by parameter id suffix. Both oscillators have all ten
// with equal ranges, so a normalised value copied from one to the other means the same setting.

#include <juce_core/juce_core.h>

#include <array>

namespace veskand
{
inline constexpr std::array<const char*, 10> oscillatorParameterSuffixes {
    "Wave", "DcwDepth", "DcwAttack", "DcwDecay", "DcwSustain", "DcwRelease", "Level", "PulseWidth", "Semitone", "Fine"
};

// "osc1Level" for (1, "Level").
inline juce::String oscillatorParameterId (int oscillator, const char* suffix)
{
    return "osc" + juce::String (oscillator) + suffix;
}
} // namespace veskand
