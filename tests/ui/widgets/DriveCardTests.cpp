// The DRIVE card: its thumbnail draws the stage's curve at the level its make-up gain restores,
// drags and typing set the drive as whole host gestures, the chip switches the stage through its
// mix, and the knobs read and take modulation as they should.
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "tests/ui/PaintProbe.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "ui/ThemePalette.h"
#include "ui/support/CardFixture.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/WiredDestinations.h"
#include "ui/widgets/DriveCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using veskand::test::GestureLog;
using veskand::test::pointsOf;
using veskand::test::wiredDestination;
using veskand::ui::widgets::DriveCard;
using veskand::ui::widgets::DriveThumbnail;
using veskand::ui::widgets::driveCurveOutputAt;
using veskand::ui::widgets::driveCurvePath;
using veskand::ui::widgets::driveThumbnailCurve;
using varrin::test::Pointer;

namespace
{
using DriveCardTest = veskand::test::CardFixture;
} // namespace

// The extremes of the thumbnail's curve over its inputs, sampled far finer than the plot's 96
// points, so a fold's crests are found wherever they fall.
std::pair<float, float> curveExtremes (int mode, float driveDb)
{
    // Both start at 0, which is enough because the curves pass through 0 at the centre and so
    // neither extreme can lie on the wrong side of it.
    auto lowest = 0.0f, highest = 0.0f;
    for (int i = 0; i <= 20000; ++i)
    {
        // The inputs run from -1 to 1 in steps of 0.0001. At 24 dB the fold turns by about 1.9
        // radians from one plot point to the next and could step over a crest; with these steps it
        // turns by only 0.009.
        const auto y = driveThumbnailCurve (mode, driveDb, (float) i / 10000.0f - 1.0f);
        lowest = std::min (lowest, y);
        highest = std::max (highest, y);
    }
    return { lowest, highest };
}

TEST (DriveCurve, EveryModeFillsThePlotWhateverTheDrive)
{
    // the picture keeps its size as the drive rises: the make-up gain restores the stage's level
    enum Reach
    {
        bothLines,        // soft: tanh (v t) / tanh (t) ends on +-1
        foldLevel,        // fold: 0.7 sin (g v) crests at +-0.7 once g passes pi / 2
        largerSideOnLine  // diode: its larger side on a line, the other short of it
    };
    struct Case
    {
        int mode;
        float driveDb;
        Reach reach;
    };
    // The fold is left out at 0 dB, where its g is 1: the sine then ends at 0.7 * sin (1) = 0.59
    // and does not crest. At 12 dB g is about 18.9, well past pi / 2.
    const Case cases[] = { { 0, 0.0f, bothLines },      { 0, 12.0f, bothLines },      { 0, 24.0f, bothLines },
                           { 2, 12.0f, foldLevel },     { 2, 24.0f, foldLevel },      { 1, 0.0f, largerSideOnLine },
                           { 1, 12.0f, largerSideOnLine }, { 1, 24.0f, largerSideOnLine } };
    for (const auto& c : cases)
    {
        const auto [lowest, highest] = curveExtremes (c.mode, c.driveDb);
        const auto what = "mode " + std::to_string (c.mode) + " at " + std::to_string (c.driveDb) + " dB";
        switch (c.reach)
        {
            case bothLines:
                EXPECT_NEAR (lowest, -1.0f, 1e-5f) << what;
                EXPECT_NEAR (highest, 1.0f, 1e-5f) << what;
                break;
            case foldLevel:
                // A crest can fall between two samples. At 24 dB, with g near 90, that costs less
                // than 1e-5, which the tolerance covers.
                EXPECT_NEAR (lowest, -0.7f, 1e-4f) << what;
                EXPECT_NEAR (highest, 0.7f, 1e-4f) << what;
                break;
            case largerSideOnLine:
                EXPECT_NEAR (std::max (-lowest, highest), 1.0f, 1e-5f) << what;
                // Fixes the direction of the asymmetry as well as its existence: a curve mirrored
                // through the centre would still have one side on the line but would fail here.
                EXPECT_LT (highest, -lowest - 0.05f) << what << ": the weaker reverse diode breaks later, so the negative side is the larger";
                EXPECT_GT (highest, 0.5f) << what;
                break;
        }
    }
}

// The drive becomes a linear gain t = 10^(dB / 20), about 2 at 6 dB and 15.85 at 24 dB. The fold
// uses it as g = 6 (t - 1) + 1, so 0 dB gives g = 1 and leaves a plain, slightly bent sine and not
// a straight line.
TEST (DriveCurve, SoftAndFoldAreTheirFormulasAtEveryInput)
{
    for (const auto dB : { 0.0f, 0.5f, 6.0f, 12.0f, 18.0f, 24.0f })
    {
        const auto t = std::max (std::pow (10.0f, dB / 20.0f), 1.0f);
        for (int i = 0; i < 96; ++i)
        {
            const auto v = (float) i / 95.0f * 2.0f - 1.0f;
            // At unity gain the soft curve is the straight line, not tanh (v) / tanh (1). The
            // shape therefore jumps as the drive leaves 0 dB: an input of 0.5 gives 0.5 there but
            // about 0.62 at 0.5 dB.
            const auto soft = t > 1.000001f ? std::tanh (v * t) / std::tanh (t) : v;
            EXPECT_NEAR (driveThumbnailCurve (0, dB, v), soft, 1e-6f) << dB << " dB, input " << v;
            EXPECT_NEAR (driveThumbnailCurve (2, dB, v), std::sin (((t - 1.0f) * 6.0f + 1.0f) * v) * 0.7f, 1e-5f)
                << dB << " dB, input " << v;
        }
    }
}

TEST (DriveCurve, TheDiodeRisesThroughTheCentre)
{
    for (const auto dB : { 0.0f, 6.0f, 24.0f })
    {
        // The centre is asked for separately because the 96 points miss it: points 47 and 48 lie
        // at about -0.0105 and +0.0105.
        EXPECT_NEAR (driveThumbnailCurve (1, dB, 0.0f), 0.0f, 1e-4f) << dB << " dB: silence stays silent";
        auto previous = driveThumbnailCurve (1, dB, -1.0f);
        for (int i = 1; i < 96; ++i)
        {
            const auto y = driveThumbnailCurve (1, dB, (float) i / 95.0f * 2.0f - 1.0f);
            // Strictly greater, so a stretch that saturates into a flat line fails too, even at 24
            // dB.
            EXPECT_GT (y, previous) << dB << " dB, point " << i;
            previous = y;
        }
    }
}

TEST (DriveCurve, ThePathDrawsTheCurveAtEveryPoint)
{
    const juce::Rectangle<float> plot { 4.0f, 4.0f, 164.0f, 118.0f };
    struct Case
    {
        int mode;
        float driveDb;
    };
    const Case cases[] = { { 0, 0.0f }, { 0, 0.5f }, { 0, 6.0f }, { 0, 24.0f }, { 1, 0.0f }, { 1, 3.0f },
                           { 1, 12.0f }, { 1, 24.0f }, { 2, 1.0f }, { 2, 9.5f }, { 2, 24.0f } };
    for (const auto& c : cases)
    {
        const auto points = pointsOf (driveCurvePath (plot, c.mode, c.driveDb));
        // Stops the test on a wrong count, since the index below is what gives each point its
        // input: point 0 is -1 and point 95 is +1.
        ASSERT_EQ (points.size(), 96u);
        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto v = (float) i / 95.0f * 2.0f - 1.0f;
            EXPECT_NEAR (points[i].x, plot.getX() + (float) i / 95.0f * plot.getWidth(), 1e-3f);
            // driveCurveOutputAt turns a height in the plot back into an output, so the drawn
            // points are compared with the curve in its own units and the plot's size drops out.
            EXPECT_NEAR (driveCurveOutputAt (points[i].y, plot), driveThumbnailCurve (c.mode, c.driveDb, v), 1e-4f)
                << "mode " << c.mode << " at " << c.driveDb << " dB, input " << v;
        }
    }
}

TEST_F (DriveCardTest, ThePaintedCurveReachesTheLinesItsCurveReaches)
{
    veskand::test::PaletteGuard palette;
    // The search below accepts only strong red and blue with little green. The accent is swapped
    // for magenta so that it picks out the curve and not the grid or the background.
    veskand::ui::ThemePalette::accentEmber = juce::Colour (0xffff00ff); // a colour nothing else paints
    DriveThumbnail thumbnail (tree);
    thumbnail.setSize (172, 126);
    const auto plot = thumbnail.plotBounds();
    // An output o lies (o + 2.2222) * 0.225 of the height above the bottom: 0 is at the middle, +1
    // at 0.725 and -1 at 0.275. The curve at full level thus fills 45 percent of the plot's
    // height.
    const auto heightOf = [&] (float output) { return plot.getBottom() - (output + 2.2222223f) * 0.225f * plot.getHeight(); };

    struct Case
    {
        int mode;
        float driveDb, top, bottom; // the outputs the ink should reach
    };
    const Case cases[] = { { 0, 12.0f, 1.0f, -1.0f }, { 0, 24.0f, 1.0f, -1.0f }, { 2, 24.0f, 0.7f, -0.7f } };
    for (const auto& c : cases)
    {
        automate ("driveMode", (float) c.mode);
        automate ("drive", c.driveDb);
        const auto image = veskand::test::paintInto (172, 126, [&] (juce::Graphics& g) { thumbnail.paint (g); });
        juce::Rectangle<int> ink;
        // Grows one rectangle around all pixels of the curve's colour, so its top and bottom are
        // the highest and lowest ink.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 200 && p.getBlue() > 200 && p.getGreen() < 60)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        const auto what = "mode " + std::to_string (c.mode) + " at " + std::to_string (c.driveDb) + " dB";
        // The margin of 2.5 px allows for the width of the stroke and for blended edge pixels that
        // fail the colour test.
        EXPECT_NEAR ((float) ink.getY(), heightOf (c.top), 2.5f) << what;
        EXPECT_NEAR ((float) ink.getBottom(), heightOf (c.bottom), 2.5f) << what;
    }
}

TEST (DriveCurve, ZeroDecibelsIsTheDiagonalAndOutputsSitOnTheTablesHeights)
{
    const juce::Rectangle<float> plot { 0.0f, 0.0f, 100.0f, 200.0f };
    const auto points = pointsOf (driveCurvePath (plot, 0, 0.0f));
    // y = v: -1 at 0.725 of the height, 0 on the centre, +1 at 0.275
    EXPECT_NEAR (points.front().y, 145.0f, 1e-3f);
    EXPECT_NEAR (points.back().y, 55.0f, 1e-3f);
    // Every point and not just the ends, so a curve that bends between the right end points is
    // caught.
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR (driveCurveOutputAt (points[i].y, plot), (float) i / 95.0f * 2.0f - 1.0f, 1e-4f);
}

TEST (DriveCurve, ValuesItShouldNeverGetDrawInsideThePlot)
{
    const juce::Rectangle<float> plot { 4.0f, 4.0f, 164.0f, 118.0f };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int mode;
        float driveDb;
        int drawnAsMode;
        float drawnAsDb;
    };
    // not a number: 0 dB; past the range: its end; a mode outside 0..2: the nearest one
    const Case cases[] = { { 0, nan, 0, 0.0f },    { 1, inf, 1, 0.0f },    { 2, -inf, 2, 0.0f }, { 7, 12.0f, 2, 12.0f },
                           { -3, 12.0f, 0, 12.0f }, { 1, 90.0f, 1, 24.0f }, { 2, -5.0f, 2, 0.0f } };
    // Each odd input must draw exactly the path of its valid stand-by, so the paths are compared
    // whole and without a tolerance.
    for (const auto& c : cases)
    {
        const auto path = driveCurvePath (plot, c.mode, c.driveDb);
        EXPECT_TRUE (path.getBounds().isFinite());
        EXPECT_TRUE (plot.expanded (0.01f).contains (path.getBounds())) << c.mode << " " << c.driveDb;
        EXPECT_EQ (path, driveCurvePath (plot, c.drawnAsMode, c.drawnAsDb)) << c.mode << " " << c.driveDb;
    }
    EXPECT_TRUE (driveCurvePath ({ 0, 0, 0, 50 }, 0, 6.0f).isEmpty());
}

// The drag scale is fixed at 200 px for the whole 24 dB, although the thumbnail is only 126 high:
// 50 px up adds 6 dB to the 6 dB it starts from. Only vertical travel counts, and a gesture begins
// only once the value moves.
TEST_F (DriveCardTest, DraggingTheThumbnailUpRaisesTheDriveInOneGestureAndAStillPressSendsNothing)
{
    DriveThumbnail thumbnail (tree);
    thumbnail.setSize (172, 126);
    automate ("drive", 6.0f);
    GestureLog log (processor);

    Pointer (thumbnail).down (80, 60).up (80, 60);
    Pointer (thumbnail).down (80, 60).drag (120, 60).up (120, 60); // sideways only
    EXPECT_TRUE (log.events.empty());

    Pointer (thumbnail).down (80, 100).drag (80, 80).drag (80, 50).up (80, 50); // 50 px up = a quarter of 24 dB
    EXPECT_NEAR (plain ("drive"), 12.0f, 1e-4f);
    EXPECT_EQ (log.count ("drive", GestureLog::Kind::begin), 1);
    EXPECT_EQ (log.count ("drive", GestureLog::Kind::end), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

    // From 12 dB, 500 px down asks for 60 dB less and is held at 0. The counts above are taken
    // before this press because the log goes on adding up.
    Pointer (thumbnail).down (80, 0).drag (80, 500).up (80, 500);
    EXPECT_NEAR (plain ("drive"), 0.0f, 1e-6f) << "a drag past the end stops at 0 dB";
}

TEST_F (DriveCardTest, ThumbnailFollowsDriveAndModeFromAnySource)
{
    DriveThumbnail thumbnail (tree);
    // The first pair names the type for the whole list; the bare braces after it take theirs from
    // there.
    for (const auto& [mode, dB] : { std::pair { 0, 0.0f }, { 1, 18.0f }, { 2, 24.0f } })
    {
        automate ("driveMode", (float) mode);
        automate ("drive", dB);
        EXPECT_EQ (thumbnail.shownMode(), mode);
        EXPECT_NEAR (thumbnail.shownDriveDb(), dB, 1e-4f);
    }
}

// The cases run on from each other, so their order matters. "loud" expects the 9 dB that the case
// before it set, and "9.0" sends no gesture only because the drive is already at 9. "99" is held
// at 24, which the reopened editor shows afterwards.
TEST_F (DriveCardTest, TypedTextSetsTheDriveOnceAndTextThatIsNoNumberChangesNothing)
{
    juce::Component window;
    window.setSize (300, 200);
    DriveThumbnail thumbnail (tree);
    window.addAndMakeVisible (thumbnail);
    thumbnail.setBounds (16, 62, 172, 126);
    automate ("drive", 3.0f);

    struct Case
    {
        const char* typed;
        float expected;
        int gestures;
    };
    const Case cases[] = { { "18 dB", 18.0f, 1 }, { "9", 9.0f, 1 }, { "loud", 9.0f, 0 }, { "9.0", 9.0f, 0 }, { "99", 24.0f, 1 } };
    for (const auto& c : cases)
    {
        GestureLog log (processor);
        Pointer (thumbnail).doubleClick (80, 60);
        auto* editor = thumbnail.getInlineEditor();
        ASSERT_NE (editor, nullptr) << c.typed;
        // Relative to the thumbnail, inset by 4 at the sides and 6 above and below: 172 - 8 = 164
        // and 126 - 12 = 114. The thumbnail's own offset in the window plays no part.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (4, 6, 164, 114));
        editor->setText (c.typed, false);
        // The key is handed straight to the editor, so the test does not depend on keyboard focus,
        // which a headless run may not give it.
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (waitFor ([&] { return thumbnail.getInlineEditor() == nullptr; })) << "the editor closes, valid or not";
        EXPECT_NEAR (plain ("drive"), c.expected, 1e-4f) << c.typed;
        EXPECT_EQ (log.count ("drive", GestureLog::Kind::begin), c.gestures) << c.typed;
        EXPECT_EQ (log.count ("drive", GestureLog::Kind::end), c.gestures) << c.typed;
    }

    Pointer (thumbnail).doubleClick (80, 60);
    ASSERT_NE (thumbnail.getInlineEditor(), nullptr);
    // The editor opens with the current value to one decimal and without the unit, although typed
    // text may carry "dB".
    EXPECT_EQ (thumbnail.getInlineEditor()->getText(), "24.0");
    thumbnail.getInlineEditor()->setText ("2", false);
    thumbnail.getInlineEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (waitFor ([&] { return thumbnail.getInlineEditor() == nullptr; }));
    EXPECT_NEAR (plain ("drive"), 24.0f, 1e-4f) << "escape keeps the drive";
}

TEST_F (DriveCardTest, TheCardPlacesItsControlsAndHidesMixAndFeedback)
{
    // At 204 by 312 the thumbnail keeps 16 px at each side, 204 - 32 = 172. The knobs start 12 px
    // below its end at 188 and finish at 296, 16 px above the bottom, with 26 px free on the outer
    // side of each.
    DriveCard card (tree, processor);
    card.setSize (204, 312);
    EXPECT_EQ (card.getThumbnail().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getModeKnob().getBounds(), juce::Rectangle<int> (26, 200, 44, 96));
    EXPECT_EQ (card.getAmountKnob().getBounds(), juce::Rectangle<int> (134, 200, 44, 96));
    EXPECT_EQ (card.titleComponent().getBounds(), juce::Rectangle<int> (20, 8, 138, 22));
    EXPECT_FALSE (card.getMixKnob().isVisible());
    EXPECT_FALSE (card.getFeedbackKnob().isVisible());
    EXPECT_EQ (card.getProperties()["veskandHierarchyTier"].toString(), "secondary");

    struct Case
    {
        juce::Component& control;
        const char* what;
        int destination;
    };
    // Hidden does not mean unwired: the feedback knob is not visible on the card but is still
    // expected to carry destination 28.
    const Case wiring[] = { { card.getAmountKnob(), "amount", 2 }, { card.getModeKnob(), "mode", 0 },
                            { card.getMixKnob(), "mix", 0 }, { card.getFeedbackKnob(), "feedback", 28 } };
    for (const auto& c : wiring)
        EXPECT_EQ (wiredDestination (c.control), c.destination) << c.what;
}

TEST_F (DriveCardTest, Readouts)
{
    DriveCard card (tree, processor);
    struct Case
    {
        varrin::widgets::Knob& knob;
        double value;
        const char* text;
    };
    // Values outside the three modes read as the nearest one, -1 as SOFT and 5 as FOLD. 23.96 is
    // rounded to one decimal and not cut off.
    const Case cases[] = {
        { card.getAmountKnob(), 12.0, "12.0 dB" }, { card.getAmountKnob(), 0.0, "0.0 dB" },
        { card.getAmountKnob(), 23.96, "24.0 dB" }, { card.getModeKnob(), -1.0, "SOFT" },
        { card.getModeKnob(), 0.0, "SOFT" },        { card.getModeKnob(), 1.0, "DIODE" },
        { card.getModeKnob(), 2.0, "FOLD" },        { card.getModeKnob(), 5.0, "FOLD" },
        { card.getMixKnob(), 0.3, "30 %" },         { card.getFeedbackKnob(), 1.0, "100 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.knob.formatValue (c.value), c.text) << c.knob.getLabel() << " at " << c.value;
}

// The chip has no parameter of its own here; it reads the mix, with 0.3 as off and 0.5 already on.
// Switching it on writes 1, so the partial mix from before is not brought back.
TEST_F (DriveCardTest, TheChipFollowsTheMixAndSwitchingItOnSetsTheMixToOne)
{
    DriveCard card (tree, processor);
    automate ("driveMix", 0.3f);
    ASSERT_TRUE (waitFor ([&] { return ! card.getEnableChip().getToggleState(); })) << "0.3 reads as off";
    EXPECT_FALSE (card.isPanelEnabled());
    // Compared with a margin because JUCE keeps a component's alpha in 8 bits, and 0.5 does not
    // come back exactly.
    EXPECT_NEAR (card.getThumbnail().getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (card.getAmountKnob().getAlpha(), 0.5f, 0.01f);

    GestureLog log (processor);
    // triggerClick only posts a message in JUCE, so nothing has happened when it returns and the
    // result has to be waited for.
    card.getEnableChip().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return card.isPanelEnabled(); }));
    EXPECT_FLOAT_EQ (plain ("driveMix"), 1.0f) << "on means all the way, not the 0.3 it had";
    EXPECT_EQ (log.count ("driveMix", GestureLog::Kind::begin), 1);
    EXPECT_TRUE (log.pairingFaults().empty());
    EXPECT_TRUE (card.isPanelEnabled());
    EXPECT_NEAR (card.getThumbnail().getAlpha(), 1.0f, 0.01f);

    automate ("driveMix", 0.5f);
    // The chip is already on, so waiting for that state would succeed at once and prove nothing.
    // Pumping for a fixed time gives a wrong switch to off the chance to happen first.
    veskand::test::pumpMessages (100);
    EXPECT_TRUE (card.getEnableChip().getToggleState()) << "0.5 reads as on";
}
