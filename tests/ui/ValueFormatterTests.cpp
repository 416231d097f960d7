/*
 * Checks the exact text the formatters give for times and signed numbers, using tables of inputs
 * and expected strings. Times switch from milliseconds to seconds at one second, judged before
 * rounding, and signed values can take an ASCII or a typographic minus. The helper expected()
 * turns "~" into that minus, so the signed-value table stays readable ASCII.
 */
#include "ui/ValueFormatters.h"

#include <gtest/gtest.h>

using namespace veskand::ui;

namespace
{
// Texts with the typographic minus are written with "~" here and turned into U+2212.
juce::String expected (const char* text) { return juce::String (text).replace ("~", juce::String::fromUTF8 ("\xe2\x88\x92")); }
} // namespace

TEST (ValueFormatters, TimesReadInMillisecondsBelowASecondAndInSecondsFromOne)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    // 0.0625 and 0.1875 are exact in binary, so 62.5 and 187.5 are true ties: one goes down to 62,
    // the other up to 188. A negative time reads as zero.
    const Case cases[] = {
        { 0.0, "0 ms" },
        { -1.0, "0 ms" },
        { 0.000499, "0 ms" },     // below half a millisecond
        { 0.0011, "1 ms" },
        { 0.0625, "62 ms" },      // 62.5 ms: halves go to the even millisecond
        { 0.1875, "188 ms" },     // 187.5 ms
        { 0.25, "250 ms" },
        { 0.9996, "1000 ms" },    // still below a second
        { 1.0, "1.00 s" },
        { 1.5, "1.50 s" },
        { 20.0, "20.00 s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatMillisOrSeconds (c.seconds), c.text) << c.seconds;
}

TEST (ValueFormatters, TimeValuesTakeTheirDecimalsSpacingAndZeroThreshold)
{
    struct Case
    {
        double seconds;
        int decimals;
        UnitSpacing spacing;
        std::optional<double> zeroBelow;
        const char* text;
    };
    const auto none = UnitSpacing::none, space = UnitSpacing::space;
    // Decimals apply to seconds alone: with 2 of them 0.25 is still "250 ms", while 2.5 is "2.50
    // s". The threshold comes before rounding: 0.0009 would round to 1 ms, but below 0.001 it
    // reads "0ms".
    const Case cases[] = {
        { 0.0009, 0, none, 0.001, "0ms" },
        { 0.0011, 0, none, 0.001, "1ms" },
        { -0.5, 0, space, 0.001, "0 ms" },
        { 0.0004, 0, space, std::nullopt, "0 ms" }, // rounds to zero without a threshold too
        { 0.0625, 2, space, std::nullopt, "62 ms" },
        { 0.25, 2, space, std::nullopt, "250 ms" },
        { 2.5, 2, space, std::nullopt, "2.50 s" },
        { 2.5, 1, none, std::nullopt, "2.5s" },
        { 1.0, 0, space, 0.001, "1 s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatTimeValue (c.seconds, c.decimals, c.spacing, c.zeroBelow), c.text) << c.seconds;

    EXPECT_EQ (unitSuffix (UnitSpacing::space, "Hz"), " Hz");
    EXPECT_EQ (unitSuffix (UnitSpacing::none, "Hz"), "Hz");
}

// The sign is chosen by three switches: a plus appears only with showPlus, on zero only with
// plusOnZero as well, and unicodeMinus picks the minus alone.
TEST (ValueFormatters, SignedValuesChooseTheirMinusAndPlus)
{
    struct Case
    {
        double value;
        int decimals;
        bool showPlus, unicodeMinus, plusOnZero;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        { -0.25, 2, true,  true,  false, "~0.25" },
        { -0.25, 2, true,  false, false, "-0.25" },
        { -0.25, 2, false, true,  false, "~0.25" },   // the minus does not depend on the plus
        { 0.0,   2, true,  true,  false, "0.00" },
        { 0.0,   2, true,  true,  true,  "+0.00" },
        { 0.0,   2, false, true,  true,  "0.00" },    // plus on zero only with the plus shown
        { -0.0,  2, true,  true,  false, "0.00" },    // negative zero is zero
        { 3.0,   2, true,  true,  false, "+3.00" },
        { 3.0,   2, false, true,  false, "3.00" },
        { -12.0, 1, true,  true,  false, "~12.0" },
        { 7.0,   0, true,  false, false, "+7" },
        { -7.0,  0, true,  false, false, "-7" },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (formatSignedValue (c.value, c.decimals, c.showPlus, c.unicodeMinus, c.plusOnZero), expected (c.text))
            << c.value << " " << c.decimals << " " << c.showPlus << c.unicodeMinus << c.plusOnZero;

    // One character, though it takes three bytes in UTF-8.
    EXPECT_EQ (unicodeMinusSign().length(), 1);
    EXPECT_EQ ((int) unicodeMinusSign()[0], 0x2212);
}
