#pragma once

// Small pure functions that turn numbers into the texts of readouts, knobs and fields: times in
// milliseconds or seconds, and signed values with an optional plus sign and a typographic minus.
// Controls take them as their value-to-text formatters. Callable from any thread.

#include <juce_core/juce_core.h>

#include <optional>

namespace veskand::ui
{
// Whether a unit follows its number directly ("250ms") or after one space ("250 ms").
enum class UnitSpacing : int32_t
{
    none = 0,
    space = 1
};

juce::String unitSuffix (UnitSpacing spacing, const juce::String& unit);

// "0 ms" below half a millisecond (and for negative times), whole milliseconds below a second,
// seconds with two decimals from one second on.
juce::String formatMillisOrSeconds (double seconds);

// Whole milliseconds below a second, seconds with the given decimals from one second on; with a
// zero threshold, times below it read as zero milliseconds.
juce::String formatTimeValue (double seconds, int decimals, UnitSpacing spacing,
                              std::optional<double> zeroThreshold = std::nullopt);

// The value with the given decimals; negative values get a minus sign (U+2212 or an ASCII
// hyphen), positive ones a "+" when asked, zero one only when plusOnZero is set too.
juce::String formatSignedValue (double value, int decimals, bool showPlus, bool unicodeMinus, bool plusOnZero = false);

// A whole number with its sign: negatives with the minus (U+2212 or an ASCII hyphen), positives
// with a "+" when asked, zero bare.
juce::String formatSignedInteger (int value, bool showPlus, bool unicodeMinus);

// The value rounded to a whole number, signed as above, then a space and the unit ("+12 ct").
juce::String formatSignedIntegerWithUnit (double value, const juce::String& unit, bool showPlus, bool unicodeMinus);

// A fraction of 0..1 as whole percent: "35%" or "35 %".
juce::String formatPercent (double fraction, UnitSpacing spacing);

// A level with one decimal and the typographic minus ("\u221212.5 dB", "0.0 dB"); a level at or below
// the floor of its range is silence, "\u2212\u221e dB".
juce::String formatLevelDb (double decibels, double silentFloor);

// The typographic minus sign, U+2212.
juce::String unicodeMinusSign();
} // namespace veskand::ui
