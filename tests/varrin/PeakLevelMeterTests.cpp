/*
 * Checks how the meter moves over time and what it paints. setLevel gives a target and tick
 * advances the bar and the hold line, so the tests count time in ticks, timerHz of them to a
 * second, and need no running timer. The painting tests bring the meter to a state first, then
 * render it to an image and compare single pixels with the theme's colours.
 */
#include "varrin/theme/Theme.h"
#include "varrin/widgets/PeakLevelMeter.h"

#include <gtest/gtest.h>

#include <limits>

using varrin::ColourRole;
using varrin::widgets::PeakLevelMeter;

namespace
{
void ticks (PeakLevelMeter& meter, int n)
{
    for (int i = 0; i < n; ++i)
        meter.tick();
}

juce::Image paintMeter (PeakLevelMeter& meter)
{
    // A level therefore sits at y = (6 - dB) * 2: 0 dB at 12, -20 dB at 52.
    meter.setSize (10, 132); // 2 px per dB over -60..+6
    juce::Image image (juce::Image::ARGB, 10, 132, true);
    juce::Graphics g (image);
    meter.paint (g);
    return image;
}

juce::Colour colourOf (ColourRole role)
{
    return varrin::currentTheme().colour (role);
}
} // namespace

TEST (PeakLevelMeter, RisesAtOnceFalls36DecibelsASecond)
{
    constexpr int second = PeakLevelMeter::timerHz;
    // Keeps second * 6 / 10 a whole number of ticks; otherwise integer division would shorten the
    // 1.6 s below.
    static_assert (second % 10 == 0, "the cases below step in tenths of a second");
    PeakLevelMeter meter;
    meter.setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), -120.0f) << "nothing moves before the next tick";
    ticks (meter, 1);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), 0.0f);

    meter.setLevel (-120.0f);
    // Stops one tick short of 1.6 s. The full fall is 1.6 * 36 = 57.6 dB, so the bar must still be
    // one step of 36 / second higher.
    ticks (meter, second + second * 6 / 10 - 1);
    EXPECT_NEAR (meter.getDisplayedLevel(), -57.6f + 36.0f / second, 1e-3f);
    ticks (meter, 1);
    EXPECT_NEAR (meter.getDisplayedLevel(), -57.6f, 1e-3f) << "1.6 s after the peak";

    meter.setLevel (-70.0f);
    // Only 12.4 dB remain, about a third of a second, so two seconds would overshoot without a
    // stop.
    ticks (meter, 2 * second);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), -70.0f) << "the fall stops at the target";
}

TEST (PeakLevelMeter, HoldsThePeakForOneSecondThenLetsItFall14DecibelsASecond)
{
    constexpr int second = PeakLevelMeter::timerHz;
    PeakLevelMeter meter;
    meter.setLevel (-3.0f);
    ticks (meter, 1);
    meter.setLevel (-40.0f);
    // The hold counter starts at one second of ticks and just reaches zero here; the line first
    // moves on the tick after that.
    ticks (meter, second);
    EXPECT_FLOAT_EQ (meter.getPeakHoldLevel(), -3.0f);
    EXPECT_EQ (meter.getHoldTicks(), 0);
    ticks (meter, 1);
    EXPECT_NEAR (meter.getPeakHoldLevel(), -3.0f - 14.0f / second, 1e-4f);
    // With the tick above this makes half a second of falling: 7 dB down from -3.
    ticks (meter, second / 2 - 1);
    EXPECT_NEAR (meter.getPeakHoldLevel(), -10.0f, 1e-3f) << "half a second into the fall";

    // never below the bar
    ticks (meter, 20 * second);
    EXPECT_FLOAT_EQ (meter.getPeakHoldLevel(), meter.getDisplayedLevel());
    EXPECT_FLOAT_EQ (meter.getPeakHoldLevel(), -40.0f);

    // a new peak restarts the hold
    meter.setLevel (-10.0f);
    ticks (meter, 1);
    EXPECT_EQ (meter.getHoldTicks(), second);
}

TEST (PeakLevelMeter, LevelsAreHeldInsideTheRange)
{
    struct Case
    {
        float level, displayed;
    };
    // Covers both ends of the range, +6 and -120, and NaN, which must read as the bottom.
    const Case cases[] = { { 12.0f, 6.0f },
                           { -std::numeric_limits<float>::infinity(), -120.0f },
                           { -500.0f, -120.0f },
                           { std::numeric_limits<float>::quiet_NaN(), -120.0f },
                           { -12.5f, -12.5f } };
    for (const auto& c : cases)
    {
        PeakLevelMeter meter;
        meter.setLevel (c.level);
        ticks (meter, 1);
        EXPECT_FLOAT_EQ (meter.getDisplayedLevel(), c.displayed) << c.level;
    }
}

TEST (PeakLevelMeter, BarAndHoldLineColours)
{
    struct Case
    {
        float level;
        ColourRole role;
    };
    // -6 already counts as warn, so that boundary is inclusive; the change to error lies somewhere
    // between -3 and -0.5.
    const Case cases[] = { { -3.0f, ColourRole::semanticWarn },
                           { -0.5f, ColourRole::semanticError },
                           { -6.0f, ColourRole::semanticWarn },
                           { -20.0f, ColourRole::accentDisplay } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        PeakLevelMeter meter;
        meter.setLevel (c.level);
        ticks (meter, 1);
        const auto image = paintMeter (meter);
        // Row 130 stands for -59 dB, near the foot of the bar. It must match the colour near the
        // top, since the whole bar takes the colour of its level.
        EXPECT_EQ (image.getPixelAt (5, 130), colourOf (c.role)) << "bar";
        // the bar's top edge sits at 2 px per dB below +6
        const auto top = (int) std::ceil ((6.0f - c.level) * 2.0f);
        // Three pixels down clears the hold line and the blended edge: for -3 dB, top is 18 and
        // row 21 is read.
        EXPECT_EQ (image.getPixelAt (5, top + 3), colourOf (c.role));
    }

    // after the drop the hold line stays, brightened below the warn level
    PeakLevelMeter meter;
    meter.setLevel (-20.0f);
    ticks (meter, 1);
    meter.setLevel (-50.0f);
    // Long enough for the bar to fall the 30 dB to -50, yet the hold counter only now reaches
    // zero, so the line is still at -20.
    ticks (meter, PeakLevelMeter::timerHz); // one second
    const auto image = paintMeter (meter);
    EXPECT_EQ (image.getPixelAt (5, 52), colourOf (ColourRole::accentDisplay).brighter (0.2f)); // -20 dB: y = 52 - 0.5 .. 53.5
}

TEST (PeakLevelMeter, NothingIsDrawnAtOrBelowTheBottomOfTheRange)
{
    PeakLevelMeter meter;
    meter.setLevel (-60.0f);
    ticks (meter, 1);
    const auto image = paintMeter (meter);
    const auto panel = image.getPixelAt (5, 66);
    // Skips the outermost rows and compares the rest with the middle one.
    for (int y = 2; y < 130; ++y)
        ASSERT_EQ (image.getPixelAt (5, y), panel) << y;
    // Rules out a column that is uniform because the bar fills it.
    EXPECT_NE (panel, colourOf (ColourRole::accentDisplay));
}
