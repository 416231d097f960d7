#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

// A wheel or pressure message handed to a render with the sample it lands on, so that a player's
// controllers do not cut the voice's chunks; and the scaling of those messages into the voice's
// units, the one the engine's setters use too.
namespace veskand::dsp
{
struct ControllerChange
{
    enum class Kind : uint8_t { pitchBend, modWheel, pressure };

    int sample = 0; // in the buffer the render adds into
    Kind kind = Kind::pitchBend;
    float value = 0.0f; // as the engine's setters take it: the 14-bit wheel position of a bend, else 0..1
};

// A 14-bit wheel position as a bend of -2..2 semitones.
inline float pitchBendSemitones (int wheel) noexcept
{
    return (float) (juce::jlimit (0, 16383, wheel) - 8192) / 8192.0f * 2.0f;
}

// A wheel or pressure value kept within 0..1 (0 for anything not finite).
inline float controllerAmount (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

// The change's value in the voice's units: semitones for a bend, 0..1 otherwise.
inline float voiceValue (const ControllerChange& change) noexcept
{
    return change.kind == ControllerChange::Kind::pitchBend ? pitchBendSemitones ((int) change.value)
                                                            : controllerAmount (change.value);
}
} // namespace veskand::dsp
