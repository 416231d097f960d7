#pragma once

// What a drawing of the sound reads from a parameter. Automation, a preset or a host may leave a
// value that is not a number or lies outside its range; a preview takes it clamped (or the
// fallback) so no path is ever built from garbage. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace veskand::ui::widgets
{
// The normalised value clamped to 0..1; the fallback when the parameter is missing or holds
// something that is not a number.
inline float normalisedOr (const juce::RangedAudioParameter* parameter, float fallback)
{
    if (parameter == nullptr)
        return fallback;
    const auto value = parameter->getValue();
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : fallback;
}

// The value in the parameter's own units, inside its range; the fallback (in those units) when
// the parameter is missing or holds something that is not a number.
inline float plainOr (const juce::RangedAudioParameter* parameter, float fallback)
{
    if (parameter == nullptr)
        return fallback;
    const auto value = parameter->getValue();
    if (! std::isfinite (value))
        return fallback;
    const auto plain = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value));
    return std::isfinite (plain) ? plain : fallback;
}

// A value that is not a number becomes the fallback, anything else is clamped to lo..hi.
inline float finiteWithin (float value, float lo, float hi, float fallback)
{
    return std::isfinite (value) ? juce::jlimit (lo, hi, value) : fallback;
}
} // namespace veskand::ui::widgets
