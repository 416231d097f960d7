#include "ui/ValueFormatters.h"

#include <cmath>

namespace veskand::ui
{
namespace
{
constexpr double shortestMillisecond = 0.0005; // below this a time shows as zero

// Milliseconds rounded to the nearest whole one, halves to even.
juce::String wholeMillis (double seconds) { return juce::String ((juce::int64) std::nearbyint (seconds * 1000.0)); }
} // namespace

juce::String unitSuffix (UnitSpacing spacing, const juce::String& unit)
{
    return spacing == UnitSpacing::space ? " " + unit : unit;
}

juce::String unicodeMinusSign() { return juce::String::charToString (static_cast<juce::juce_wchar> (0x2212)); }

juce::String formatMillisOrSeconds (double s)
{
    if (s < shortestMillisecond)
        return "0 ms";
    if (s < 1.0)
        return wholeMillis (s) + " ms";
    return juce::String (s, 2) + " s";
}

juce::String formatTimeValue (double s, int decimals, UnitSpacing spacing, std::optional<double> zeroThreshold)
{
    if (zeroThreshold.has_value() && s < *zeroThreshold)
        return "0" + unitSuffix (spacing, "ms");
    if (s < 1.0)
        return wholeMillis (s) + unitSuffix (spacing, "ms");
    return juce::String (s, decimals) + unitSuffix (spacing, "s");
}

juce::String formatSignedValue (double v, int decimals, bool showPlus, bool unicodeMinus, bool plusOnZero)
{
    if (v < 0.0)
        return (unicodeMinus ? unicodeMinusSign() : juce::String ("-")) + juce::String (-v, decimals);
    // a negative zero is zero: JUCE would print it with a hyphen
    const auto magnitude = v == 0.0 ? 0.0 : v;
    const auto plus = showPlus && (v > 0.0 || plusOnZero);
    return (plus ? "+" : "") + juce::String (magnitude, decimals);
}
} // namespace veskand::ui
