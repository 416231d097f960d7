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

// The typographic minus sign, U+2212.
juce::String unicodeMinusSign();
} // namespace veskand::ui
