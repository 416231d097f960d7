// The LFO card: the preview's clock follows rate, mode and the host's tempo; its drawing follows
// shape and depth; a drag on it edits rate and depth as whole host gestures; the knobs' texts and
// wiring.
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "ui/support/CardFixture.h"
#include "ui/support/WiredDestinations.h"
#include "ui/widgets/LfoCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using veskand::test::GestureLog;
using veskand::test::pointsOf;
using veskand::test::wiredDestination;
using veskand::ui::widgets::LfoCard;
using veskand::ui::widgets::LfoPreviewStrip;
using veskand::ui::widgets::lfoPreviewPath;
using veskand::ui::widgets::lfoPreviewValue;
using varrin::test::Pointer;

namespace
{
using LfoCardTest = veskand::test::CardFixture;
} // namespace

// Sets the four inputs of the preview's clock for each case, then checks the result twice: as a
// frequency, and as the distance one tick moves the phase.
TEST_F (LfoCardTest, ThePreviewMovesAtTheRateOrAtTheTempoTheHostGaveTheProcessor)
{
    // The preview gets the address of the processor's tempo, not its value, so the stores in the
    // loop below reach it without rebuilding it.
    LfoPreviewStrip preview (tree, &processor.hostTempoBpm);
    struct Case
    {
        const char* what;
        bool synced;
        // Read only when synced; the free cases leave it at -1. The position picks one of ten
        // rows, so row r sits at r / 9.
        float rateNormalised; // the knob's position
        float rateHz;         // or its value, when free
        float hostTempo;      // 0: the host gives none
        // Counts only when synced and the host gives no usable tempo.
        float tempoParameter;
        float cyclesPerSecond;
    };
    // The synced numbers come from tempo / 240 x the division's denominator, a whole note being
    // four beats. 1/4 at 90 gives 90 / 240 x 4 = 1.5, and 1/8 at 300 gives 10, so a host tempo is
    // not clamped to the parameter's range. Position 0.8 is row 7.2, which rounds to row 7, 1/16.
    const Case cases[] = {
        { "free at 1 Hz", false, -1, 1.0f, 0, 120, 1.0f },
        { "free at 12.5 Hz, the host's tempo does not count", false, -1, 12.5f, 174, 120, 12.5f },
        { "synced 1/1 at 120", true, 0.0f, 0, 0, 120, 0.5f },
        { "synced 1/32 at 120", true, 1.0f, 0, 0, 120, 16.0f },
        { "synced 1/4 at 90 from the parameter", true, 3.0f / 9.0f, 0, 0, 90, 1.5f },
        { "synced 1/4: the host's 150 wins over the parameter", true, 3.0f / 9.0f, 0, 150, 90, 2.5f },
        { "synced 1/3 at the host's 60", true, 2.0f / 9.0f, 0, 60, 120, 0.75f },
        { "synced 1/8 at a host tempo past the parameter's range", true, 5.0f / 9.0f, 0, 300, 120, 10.0f },
        { "between rows the nearest counts: 1/16", true, 0.8f, 0, 0, 120, 8.0f },
    };
    for (const auto& c : cases)
    {
        // The processor is shared by all cases, so each one writes mode, tempo parameter, rate and
        // host tempo again; otherwise a value would carry over from the case before.
        automate ("lfo1Sync", c.synced ? 1.0f : 0.0f);
        automate ("lfoSyncBpm", c.tempoParameter);
        if (c.synced)
            automateNormalised ("lfo1Rate", c.rateNormalised);
        else
            automate ("lfo1Rate", c.rateHz);
        processor.hostTempoBpm.store (c.hostTempo);
        EXPECT_NEAR (preview.currentFrequency(), c.cyclesPerSecond, c.cyclesPerSecond * 1e-4f) << c.what;

        // one tick of the 30 Hz clock moves the phase by a thirtieth of that
        preview.setPhase (1.0f);
        // Starting at 1 keeps the result far from the wrap at 16. At 12.5 Hz, for example, the
        // phase goes from 1 to about 1.4167.
        preview.tick();
        EXPECT_NEAR (preview.getPhase(), 1.0f + c.cyclesPerSecond / 30.0f, 1e-4f) << c.what;
    }
}

// Covers what could spoil a clock that keeps adding to itself: growing without end, and taking in
// a tempo that turns the phase into something that is no number.
TEST_F (LfoCardTest, ThePhaseWrapsAtSixteenCyclesAndATempoThatIsNoNumberIsNotTaken)
{
    LfoPreviewStrip preview (tree, &processor.hostTempoBpm);
    automate ("lfo1Sync", 0.0f);
    automate ("lfo1Rate", 20.0f);
    // At 20 Hz a tick adds 0.6667, so 15.5 runs to 16.1667 and comes back as 0.1667. The overshoot
    // is kept, not dropped to 0, and because 16 is a whole number of cycles a repeating shape does
    // not jump there.
    preview.setPhase (15.5f);
    preview.tick();
    EXPECT_NEAR (preview.getPhase(), 15.5f + 20.0f / 30.0f - 16.0f, 1e-4f);

    automate ("lfo1Sync", 1.0f);
    automate ("lfoSyncBpm", 100.0f);
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -120.0f })
    {
        // NaN, infinity and a negative tempo are each refused in favour of the parameter's 100.
        processor.hostTempoBpm.store (bad);
        EXPECT_FLOAT_EQ (preview.currentTempo(), 100.0f) << bad;
        preview.tick();
        // A NaN added once would stay in the phase for good, so the phase is checked after each
        // tick and not just the tempo.
        EXPECT_TRUE (std::isfinite (preview.getPhase()));
    }

    LfoPreviewStrip alone (tree); // no processor tempo at all
    EXPECT_FLOAT_EQ (alone.currentTempo(), 100.0f);
}

TEST (LfoPreviewDrawing, TheShapesAtTheirLandmarks)
{
    struct Case
    {
        int shape;
        double cycles;
        float value;
    };
    // For sine, triangle and square only the fraction of the cycle count matters: 3.25 gives what
    // 0.25 gives. The triangle starts at its peak, unlike the sine, and the square is high for the
    // first half of a cycle, so 7.49 is still 1.
    const Case cases[] = {
        { 0, 0.0, 0.0f },  { 0, 0.25, 1.0f }, { 0, 0.75, -1.0f }, { 0, 3.25, 1.0f },
        { 1, 0.0, 1.0f },  { 1, 0.5, -1.0f }, { 1, 0.25, 0.0f },  { 1, 2.75, 0.0f },
        { 2, 0.1, 1.0f },  { 2, 0.6, -1.0f }, { 2, 7.49, 1.0f },
        { 9, 0.25, 1.0f }, // any other shape is the sine
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfoPreviewValue (c.shape, c.cycles), c.value, 1e-5f) << c.shape << " at " << c.cycles;

    // sample-and-hold: one value a cycle, in -1..1, the same again 16 cycles on
    for (int n = 0; n < 40; ++n)
    {
        // Both points lie in the same cycle, so the held value must be identical, hence the exact
        // comparison.
        const auto v = lfoPreviewValue (3, n + 0.1);
        EXPECT_EQ (v, lfoPreviewValue (3, n + 0.9));
        EXPECT_GE (v, -1.0f);
        EXPECT_LE (v, 1.0f);
    }
    // A constant would pass the loop above; two neighbouring cycles have to differ.
    EXPECT_NE (lfoPreviewValue (3, 0.5), lfoPreviewValue (3, 1.5));
}

TEST (LfoPreviewDrawing, TheWaveSpansTwoCyclesScaledByTheDepth)
{
    // The height of 110 gives a full swing of 0.4 x 110 = 44 around a middle of y = 63.
    const juce::Rectangle<float> plot { 8, 8, 156, 110 };
    const auto mid = plot.getCentreY();
    struct Case
    {
        // Depth 0.02 is still drawn true, 0.02 x 44 = 0.88, while 0.01 is drawn as 0.22 x 44 =
        // 9.68. A depth of 7 is held to 1, and NaN is drawn as 0.5, giving 22.
        float depth, shownAmplitude;
    };
    // amplitude = depth x 0.4 of the height; below 0.02 the wave shows at 0.22
    for (const auto& c : { Case { 1.0f, 44.0f }, Case { 0.5f, 22.0f }, Case { 0.02f, 0.88f }, Case { 0.01f, 9.68f },
                           Case { 0.0f, 9.68f }, Case { 7.0f, 44.0f }, Case { std::numeric_limits<float>::quiet_NaN(), 22.0f } })
    {
        const auto points = pointsOf (lfoPreviewPath (plot, 2, c.depth, 0.0f)); // square: always at full swing
        // Stops here on a wrong count, since the first and last points are read next.
        ASSERT_EQ (points.size(), 256u);
        EXPECT_NEAR (points.front().x, plot.getX(), 1e-4f);
        EXPECT_NEAR (points.back().x, plot.getRight(), 1e-4f);
        for (const auto& p : points)
            EXPECT_NEAR (std::abs (p.y - mid), c.shownAmplitude, 1e-3f) << "depth " << c.depth;
    }
    // two cycles across: the sine crosses the middle going up at 0, 1/2 and the right end
    const auto sine = pointsOf (lfoPreviewPath (plot, 0, 1.0f, 0.0f));
    EXPECT_NEAR (sine.front().y, mid, 1e-3f);
    EXPECT_NEAR (sine.back().y, mid, 1e-3f);
    // Point 32 of 256 lies 32 / 255 x 2 = 0.25 cycles in, at the first crest. Screen y grows
    // downwards, so "up" means a smaller y.
    EXPECT_LT (sine[32].y, mid) << "up first";
    // a later phase scrolls the wave left
    const auto later = pointsOf (lfoPreviewPath (plot, 0, 1.0f, 0.25f));
    // A quarter cycle on, the left edge shows the crest: 63 - 44 = 19.
    EXPECT_NEAR (later.front().y, mid - 44.0f, 1e-3f);
}

TEST_F (LfoCardTest, ThePreviewDrawsTheParametersShapeAndDepth)
{
    LfoPreviewStrip preview (tree);
    for (int shape = 0; shape < 4; ++shape)
    {
        automate ("lfo1Shape", (float) shape);
        EXPECT_EQ (preview.shownShape(), shape);
    }
    automateNormalised ("lfo1Depth", 0.7f);
    EXPECT_NEAR (preview.shownDepth(), 0.7f, 1e-6f);
}

// Horizontal travel edits the rate and vertical travel the depth, and each parameter opens its
// gesture only once it moves.
TEST_F (LfoCardTest, ADiagonalDragOnThePreviewMovesRateAndDepthEachInItsOwnGesture)
{
    LfoPreviewStrip preview (tree);
    preview.setSize (172, 126);
    automateNormalised ("lfo1Rate", 0.5f);
    automateNormalised ("lfo1Depth", 0.5f);
    // Created after the starting values are set, so the log holds nothing but the drags.
    GestureLog log (processor);

    Pointer (preview).down (50, 60).up (50, 60);
    EXPECT_TRUE (log.events.empty()) << "a click is no edit";

    // 60 px right adds 0.25 to the rate and 40 px up adds 0.2 to the depth, that is 240 and 200 px
    // for the full ranges. The two moves on the way must not open a second gesture.
    Pointer (preview).down (50, 60).drag (80, 40).drag (110, 20).up (110, 20); // 60 right, 40 up
    EXPECT_NEAR (normalised ("lfo1Rate"), 0.75f, 1e-5f);
    EXPECT_NEAR (normalised ("lfo1Depth"), 0.7f, 1e-5f);
    EXPECT_EQ (log.writtenIds(), (juce::StringArray { "lfo1Rate", "lfo1Depth" }));
    for (const auto* id : { "lfo1Rate", "lfo1Depth" })
    {
        EXPECT_EQ (log.count (id, GestureLog::Kind::begin), 1) << id;
        EXPECT_EQ (log.count (id, GestureLog::Kind::end), 1) << id;
    }
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

    log.clear();
    Pointer (preview).down (50, 60).drag (50, 0); // straight up: only the depth moves
    EXPECT_EQ (log.writtenIds(), (juce::StringArray { "lfo1Depth" }));
}

TEST_F (LfoCardTest, TheRateReadsAsADivisionWhileSyncedAndInHertzOtherwise)
{
    LfoCard card (tree, processor);
    auto& rate = card.getRateKnob();
    auto* rateParameter = tree.getParameter ("lfo1Rate");
    // formatValue takes the plain value in hertz even while synced, so the positions of the
    // divisions are first converted to hertz.
    const auto hzAt = [rateParameter] (float n) { return (double) rateParameter->convertFrom0to1 (n); };
    struct Case
    {
        bool synced;
        double value;
        const char* text;
    };
    // Position 0.66 is row 5.94, which rounds to 1/12, and 500 Hz, past the range, stays on the
    // last row. The decimals are chosen before rounding: 9.996 is below 10 and keeps two, giving
    // "10.00 Hz", while 10.0 gets one.
    const Case cases[] = {
        { true, hzAt (0.0f), "1/1" },      { true, hzAt (1.0f / 9.0f), "1/2" }, { true, hzAt (3.0f / 9.0f), "1/4" },
        { true, hzAt (0.66f), "1/12" },    { true, hzAt (1.0f), "1/32" },       { true, 500.0, "1/32" },
        { false, 0.05, "0.05 Hz" },        { false, 1.0, "1.00 Hz" },           { false, 9.996, "10.00 Hz" },
        { false, 10.0, "10.0 Hz" },        { false, 12.5, "12.5 Hz" },          { false, 20.0, "20.0 Hz" },
    };
    for (const auto& c : cases)
    {
        automate ("lfo1Sync", c.synced ? 1.0f : 0.0f);
        EXPECT_EQ (rate.formatValue (c.value), c.text) << c.value;
    }
    struct Other
    {
        varrin::widgets::Knob& knob;
        double value;
        const char* text;
    };
    // A shape index below the range reads as the first shape, as -2 shows.
    const Other others[] = { { card.getDepthKnob(), 0.35, "35 %" }, { card.getShapeKnob(), 0.0, "SINE" },
                             { card.getShapeKnob(), 1.0, "TRI" },   { card.getShapeKnob(), 2.0, "SQR" },
                             { card.getShapeKnob(), 3.0, "S&H" },   { card.getShapeKnob(), -2.0, "SINE" } };
    for (const auto& c : others)
        EXPECT_EQ (c.knob.formatValue (c.value), c.text) << c.knob.getLabel() << " at " << c.value;
}

TEST_F (LfoCardTest, TheCardPlacesItsPartsAndWiresRateAndDepth)
{
    LfoCard card (tree, processor);
    // At this size the preview has 16 px on either side (16 + 172 + 16 = 204), and the knob row
    // ends 16 px above the bottom.
    card.setSize (204, 312);
    EXPECT_EQ (card.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 60, 22));
    EXPECT_EQ (card.getModeDropdown().getBounds(), juce::Rectangle<int> (88, 12, 96, 22));
    EXPECT_EQ (card.getPreview().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getKnobRow().getBounds(), juce::Rectangle<int> (0, 200, 204, 96));
    EXPECT_EQ (card.getKnobRow().getGap(), 8);
    EXPECT_EQ (card.getModeDropdown().comboBox().getTooltip(), "LFO mode");
    EXPECT_EQ (card.getProperties()["veskandHierarchyTier"].toString(), "secondary");
    EXPECT_EQ (wiredDestination (card.getRateKnob()), 17);
    EXPECT_EQ (wiredDestination (card.getDepthKnob()), 18);
    // Shape reads 0 here, where rate and depth each carry a destination number of their own.
    EXPECT_EQ (wiredDestination (card.getShapeKnob()), 0);

    // the dropdown writes the mode the preview and the rate text follow
    card.getModeDropdown().comboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    // The synchronous notification has run the dropdown's callback before the call returned, so
    // the parameter can be read without pumping messages.
    EXPECT_EQ (juce::roundToInt (plain ("lfo1Sync")), 1);
}
