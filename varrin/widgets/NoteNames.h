#pragma once

// Note names, key colours and scale membership shared by the keyboard and the phrase grid.
// MIDI note 60 is C4; a scale is a root pitch class and a 12-bit mask in which bit k marks the
// pitch class k semitones above the root (0x0FFF: chromatic).

#include <juce_core/juce_core.h>

namespace varrin::widgets::notes
{
constexpr int pitchClass (int note)
{
    return ((note % 12) + 12) % 12;
}

constexpr bool isBlackKey (int note)
{
    const auto pc = pitchClass (note);
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

constexpr bool isChromatic (int mask)
{
    return (mask & 0x0FFF) == 0x0FFF;
}

constexpr bool inScale (int note, int root, int mask)
{
    return isChromatic (mask) || (mask & (1 << pitchClass (note - root))) != 0;
}

// "C#" or, with the octave, "C#3".
inline juce::String name (int note, bool withOctave)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const juce::String n (names[pitchClass (note)]);
    return withOctave ? n + juce::String (note / 12 - 1) : n;
}
} // namespace varrin::widgets::notes
