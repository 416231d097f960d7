#pragma once

// Note names, key colours and scale membership shared by the keyboard and the phrase grid.
// MIDI note 60 is C4; a scale is a root pitch class and a 12-bit mask in which bit k marks the
// pitch class k semitones above the root (0x0FFF: chromatic).

#include <juce_core/juce_core.h>

#include <optional>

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

// The MIDI note a name with its octave stands for ("C4" 60, "A#3" 58, "Bb1" 34, "c-1" 0, in any
// case, with "\u266f" and "\u266d" too); nothing for any other text. Not limited to 0..127.
inline std::optional<int> number (const juce::String& text)
{
    auto p = text.trim().toUpperCase().getCharPointer();
    static constexpr int naturals[] = { 9, 11, 0, 2, 4, 5, 7 }; // A to G
    const auto letter = p.getAndAdvance();
    if (letter < 'A' || letter > 'G')
        return std::nullopt;
    auto pitch = naturals[letter - 'A'];
    if (*p == '#' || *p == 0x266f)
        ++pitch, ++p;
    else if (*p == 'B' || *p == 0x266d)
        --pitch, ++p;
    const auto negative = *p == '-' || *p == 0x2212;
    if (negative)
        ++p;
    if (! juce::CharacterFunctions::isDigit (*p))
        return std::nullopt;
    auto octave = 0;
    while (juce::CharacterFunctions::isDigit (*p) && octave < 100)
        octave = octave * 10 + (int) (p.getAndAdvance() - '0');
    if (! p.isEmpty())
        return std::nullopt;
    return ((negative ? -octave : octave) + 1) * 12 + pitch;
}
} // namespace varrin::widgets::notes
