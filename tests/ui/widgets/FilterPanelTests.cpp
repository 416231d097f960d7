// The FILTER card and its response strip: what the strip draws and where its handle sits, what a
// handle drag writes, the PHASE knob's place by model (set from the knob or by automation), the
// card's readouts, wiring and dimming.
#include "processor/VeskandAudioProcessor.h"
#include "support/BareProcessor.h"
#include "support/GestureLog.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "ui/support/CardFixture.h"
#include "ui/support/WiredDestinations.h"
#include "ui/widgets/FilterResponseStrip.h"
#include "ui/widgets/VoiceFilterPanel.h"

#include <gtest/gtest.h>

#include <cmath>

using veskand::test::GestureLog;
using veskand::test::wiredDestination;
using veskand::ui::widgets::FilterResponseStrip;
using veskand::ui::widgets::VoiceFilterPanel;
using varrin::test::Pointer;

namespace
{
using FilterCard = veskand::test::CardFixture;

// The curve's y at the plot's x nearest to a frequency.
float curveYAt (const FilterResponseStrip& strip, float hz)
{
    // Scans the whole path and keeps the y of the point closest in x. Nothing is interpolated, so
    // a result can be off by up to half the spacing of the curve's points, and an empty path gives
    // 0.
    const auto x = veskand::ui::widgets::xForFrequency (hz, strip.getPlot());
    juce::Path::Iterator it (strip.getResponsePath());
    float bestY = 0.0f, bestDistance = 1.0e9f;
    while (it.next())
        if (std::abs (it.x1 - x) < bestDistance)
        {
            bestDistance = std::abs (it.x1 - x);
            bestY = it.y1;
        }
    return bestY;
}
} // namespace

// The cutoff axis is logarithmic from 20 Hz to 20 kHz and resonance runs from 0 at the plot's
// bottom to 1 at its top. 632.455 Hz is the square root of 20 x 20000, so it belongs halfway
// across: 8 + 282 = 290.
TEST_F (FilterCard, TheStripsPlotLeavesRoomForItsLabelsAndItsHandleSitsOnCutoffAndResonance)
{
    FilterResponseStrip strip (tree);
    // The insets follow from the sizes: 580 - 564 leaves 8 px on each side, and 96 - 64 leaves 8
    // above and 24 below.
    EXPECT_EQ (strip.getPlot(), juce::Rectangle<int> (8, 8, 564, 64)) << "580 x 96 by default";

    struct Case
    {
        float cutoff, reso;
        juce::Point<float> handle;
    };
    const Case cases[] = {
        { 20000.0f, 0.0f, { 572.0f, 72.0f } }, // bottom right corner
        { 20.0f, 1.0f, { 8.0f, 8.0f } },       // top left
        { 632.455f, 0.5f, { 8.0f + 564.0f * 0.5f, 40.0f } },
    };
    for (const auto& c : cases)
    {
        automate ("filterCutoff", c.cutoff);
        automate ("filterReso", c.reso);
        // No refresh() is called after the two writes, so the handle's position has to follow the
        // parameters without one, unlike the curve in the tests below.
        const auto h = strip.cutoffHandlePosition();
        EXPECT_NEAR (h.x, c.handle.x, 0.05f) << c.cutoff << " Hz";
        EXPECT_NEAR (h.y, c.handle.y, 0.05f) << c.reso;
    }
    strip.setSize (12, 20); // a plot under 1 px draws only the well, and the handle parks at (0, 0)
    // The same insets take 16 from the width and 32 from the height, so a 12 x 20 strip has
    // nothing left in either direction.
    EXPECT_TRUE (strip.getPlot().isEmpty());
    EXPECT_TRUE (strip.getResponsePath().isEmpty());
    EXPECT_EQ (strip.cutoffHandlePosition(), juce::Point<float>());
}

TEST_F (FilterCard, TheCurveIsFlatBelowTheCutoffThreeDecibelsDownAtItAndFlatForAPhaseModelWithoutMix)
{
    FilterResponseStrip strip (tree);
    automate ("filterModel", 0);
    automate ("filterCutoff", 1000);
    automate ("filterReso", 0);
    strip.refresh();
    const auto plot = strip.getPlot();
    const auto y0 = veskand::ui::widgets::yForLevel (0.0f, plot);
    // -3.0103 dB is half power, 10 x log10 (0.5).
    const auto y3 = veskand::ui::widgets::yForLevel (-3.0103f, plot);
    EXPECT_NEAR (curveYAt (strip, 20.0f), y0, 0.01f);
    // 96 points spread evenly over 564 px lie about 5.9 px apart, so the nearest one can be almost
    // 3 px from 1 kHz, on a part of the curve that is already falling. That is why this tolerance
    // is so much wider than the one at 20 Hz.
    EXPECT_NEAR (curveYAt (strip, 1000.0f), y3, 1.5f) << "the nearest of 96 points to 1 kHz";

    // With no phase-shifted signal mixed in, the model passes everything at 0 dB. Zero height
    // shows that all points share one y, and the second check that this y is the 0 dB line found
    // above.
    automate ("filterModel", 3);
    automate ("phaseMix", 0);
    strip.refresh();
    const auto flat = strip.getResponsePath().getBounds();
    EXPECT_NEAR (flat.getHeight(), 0.0f, 0.001f);
    EXPECT_NEAR (flat.getY(), y0, 0.001f);
}

TEST_F (FilterCard, TheCurveIsRebuiltOnlyWhenAnInputMoves)
{
    FilterResponseStrip strip (tree);
    automate ("filterModel", 0);
    // Resonance keeps the four models' curves apart, which the pairwise comparison at the end
    // depends on.
    automate ("filterReso", 0.5f);
    strip.refresh();
    // This is a copy, not a reference, so a later refresh() cannot change what it is compared
    // with.
    const auto ladder = strip.getResponsePath();
    strip.refresh();
    EXPECT_EQ (strip.getResponsePath(), ladder) << "nothing moved";

    std::vector<juce::Path> curves;
    for (int model = 0; model < 4; ++model)
    {
        automate ("filterModel", (float) model);
        // Here the change is picked up through tick(), the timer's route, rather than by a direct
        // refresh(). One call has to be enough to take over the new model and rebuild the path.
        strip.tick(); // one tick
        EXPECT_EQ (strip.currentSettings().model, model);
        curves.push_back (strip.getResponsePath());
    }
    // Four models make six pairs, each compared once.
    for (size_t a = 0; a < curves.size(); ++a)
        for (size_t b = a + 1; b < curves.size(); ++b)
            EXPECT_NE (curves[a], curves[b]) << "models " << a << " and " << b << " draw alike";
}

TEST_F (FilterCard, DraggingTheHandleSetsCutoffAndResonanceInOneGestureEachAndAClickAwayDoesNothing)
{
    FilterResponseStrip strip (tree);
    automate ("filterCutoff", 20000);
    automate ("filterReso", 0);
    strip.refresh();
    const auto plot = strip.getPlot();
    // At 20 kHz and no resonance the handle is in the bottom right corner, (572, 72).
    const auto h = strip.cutoffHandlePosition();

    {
        // The inner scope gives these two presses a log of their own, so the counts further down
        // cover only the real drag.
        GestureLog log (processor);
        Pointer (strip).down (300, 30).drag (200, 20).up (200, 20);
        EXPECT_TRUE (log.events.empty()) << "a press away from the handle is no drag";
        // The pointer never leaves the place where it was pressed, so the grab offset must be kept
        // and nothing written. Even a lone gesture begin would fill the log and fail the check.
        Pointer (strip).down (h.x - 8, h.y).drag (h.x - 8, h.y).up (h.x - 8, h.y);
        EXPECT_TRUE (log.events.empty()) << "8 px away grabs it, and it does not jump to the pointer";
    }

    GestureLog log (processor);
    // to the middle of the axis (632 Hz) and three quarters up
    const juce::Point<float> to { (float) plot.getX() + plot.getWidth() * 0.5f, (float) plot.getY() + plot.getHeight() * 0.25f };
    // The target is (290, 24): halfway across is 20 x 1000^0.5 = 632.46 Hz, and 16 px down a 64 px
    // plot is 1 - 16 / 64 = 0.75. The stop halfway makes two moves out of one drag, which must
    // still share a single gesture per parameter.
    Pointer (strip).down (h.x, h.y).drag ((h.x + to.x) / 2, (h.y + to.y) / 2).drag (to.x, to.y).up (to.x, to.y);
    EXPECT_NEAR (plain ("filterCutoff"), 632.46f, 0.5f);
    EXPECT_NEAR (plain ("filterReso"), 0.75f, 0.001f);
    EXPECT_EQ (log.writtenIds(), (juce::StringArray { "filterCutoff", "filterReso" }));
    for (const auto* id : { "filterCutoff", "filterReso" })
    {
        EXPECT_EQ (log.count (id, GestureLog::Kind::begin), 1) << id;
        EXPECT_EQ (log.count (id, GestureLog::Kind::end), 1) << id;
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

    // far outside the plot: both stay at their ends
    Pointer (strip).down (to.x, to.y).drag (-500, -500).up (-500, -500);
    // The drag starts at the handle's new place and ends above and to the left of the plot, so x
    // is held at 20 Hz and y at full resonance.
    EXPECT_NEAR (plain ("filterCutoff"), 20.0f, 0.01f);
    EXPECT_NEAR (plain ("filterReso"), 1.0f, 1e-6f);
}

// Uses no fixture, because the fixture's tree has the filter's parameters and this case needs one
// without them.
TEST (FilterStripAlone, WithoutItsParametersTheStripDrawsAndDragsNothingAndDoesNotCrash)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "other", 1 }, "other", 0.0f, 1.0f, 0.5f));
    // Declared before the strip so that the state outlives the strip that refers to it.
    veskand::test::BareProcessor bare (std::move (layout));
    FilterResponseStrip strip (bare.state);
    strip.refresh();
    EXPECT_EQ (strip.cutoffHandlePosition(), juce::Point<float>());
    // Missing parameters must not lead to NaN or infinite coordinates in the path.
    EXPECT_TRUE (strip.getResponsePath().getBounds().isFinite());
    // The press lands exactly on (0, 0), where the handle is parked, so the drag code is exercised
    // with no parameter to write to.
    Pointer (strip).down (0, 0).drag (100, 10).up (100, 10);
    const auto image = varrin::test::paintOnce (strip);
    EXPECT_GT (image.getPixelAt (strip.getWidth() / 2, strip.getHeight() / 2).getAlpha(), 0) << "the well is drawn";
}

TEST_F (FilterCard, ThePhaseKnobShowsExactlyForThePhaseModelChosenOnTheKnobOrByAutomation)
{
    automate ("filterReso", 0.5f); // with some resonance every model draws its own curve
    VoiceFilterPanel panel (tree, processor);
    panel.setSize (420, 312);
    auto& strip = panel.getStrip();
    // The order matters: no model follows itself, not even from the last knob step (2) to the
    // first automated one (3), so the curve has to change at every step. PHASE is entered twice
    // per round, and left for a lower model as well as for the next one.
    for (const bool byAutomation : { false, true })
        for (const int model : { 3, 0, 1, 3, 2 })
        {
            SCOPED_TRACE ((byAutomation ? "automation to model " : "knob to model ") + juce::String (model));
            const auto before = strip.getResponsePath();
            if (byAutomation)
                automate ("filterModel", (float) model);
            else
                panel.getModelKnob().setValue (model, juce::sendNotificationSync);
            // The knob notifies synchronously, so its write has already reached the parameter
            // here. The automated branch needs no wait either.
            EXPECT_EQ (juce::roundToInt (plain ("filterModel")), model);
            // one tick of each timer
            panel.tick();
            // The strip and the panel are ticked separately because each notices a model change by
            // itself: the panel shows or hides the knob, the strip redraws its curve.
            strip.tick();
            EXPECT_EQ (panel.getPhaseKnob().isVisible(), model == 3);
            EXPECT_EQ (panel.arePhaseControlsShown(), model == 3);
            EXPECT_EQ (strip.currentSettings().model, model);
            EXPECT_NE (strip.getResponsePath(), before) << "the strip's curve follows the model";
            // The field still exists behind the panel and keeps its binding, which the readout and
            // modulation tests rely on.
            EXPECT_FALSE (panel.getDepthField().isVisible()) << "the depth field is never shown";
        }
}

TEST_F (FilterCard, EveryKnobOfTheCardIsUsableInEveryModelAndTheKnobsShareOneLine)
{
    VoiceFilterPanel panel (tree, processor);
    panel.setSize (420, 312); // the Sound page's size
    auto& env = panel.getEnvelopeEditor();
    struct Case
    {
        int model;
        juce::Rectangle<int> strip, envelope, row;
        int envelopeKnobWidth;
    };
    // The numbers come from a 16 px margin: 420 - 32 = 388 of content, of which the left column
    // takes 150, a gap 12 and the envelope the remaining 226. The knob row starts 8 under the
    // strip (62 + 130 + 8 = 200) and ends at 312 - 16 = 296. With PHASE, 4 x 36 + 3 x 2 = 150
    // fills the column exactly.
    const Case cases[] = {
        // without PHASE: 3 x 44 + 2 x 8 = 148 centred in the 150 column; the envelope's knobs at full size
        { 0, { 16, 62, 150, 130 }, { 178, 62, 226, 234 }, { 17, 200, 148, 96 }, 44 },
        // with it the column stays as it is and the four knobs share it, 36 wide and 2 apart (their
        // smaller faces 8 lower); the envelope keeps its room and its full-size knobs
        { 3, { 16, 62, 150, 130 }, { 178, 62, 226, 234 }, { 16, 208, 150, 88 }, 44 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("model " + juce::String (c.model));
        automate ("filterModel", (float) c.model);
        // The panel lays its row out anew when it notices the model, so the bounds may be read
        // only after this tick.
        panel.tick();
        EXPECT_EQ (panel.getStrip().getBounds(), c.strip);
        EXPECT_EQ (env.getBounds(), c.envelope);

        // The PHASE knob joins the row only for model 3. Otherwise it is hidden and its bounds say
        // nothing about the layout.
        std::vector<varrin::widgets::Knob*> row { &panel.getModelKnob(), &panel.getCutoffKnob(), &panel.getResonanceKnob() };
        if (c.model == 3)
            row.push_back (&panel.getPhaseKnob());
        juce::Rectangle<int> rowBounds;
        for (auto* knob : row)
            rowBounds = rowBounds.isEmpty() ? knob->getBounds() : rowBounds.getUnion (knob->getBounds());
        EXPECT_EQ (rowBounds, c.row);
        for (size_t i = 1; i < row.size(); ++i)
        {
            EXPECT_GE (row[i]->getX(), row[i - 1]->getRight()) << "knobs never overlap";
            // a caption or value squeezed into its knob still leaves its neighbour's a gap
            const auto left = panel.getLocalArea (row[i - 1], row[i - 1]->getTextColumns());
            const auto right = panel.getLocalArea (row[i], row[i]->getTextColumns());
            EXPECT_GE (right.getX() - left.getRight(), 4) << row[i - 1]->getLabel() << " and " << row[i]->getLabel();
        }

        // every knob of the card on one line: faces end and captions start at the same height (a
        // narrower knob draws a smaller face), inside the card
        std::vector<varrin::widgets::Knob*> all = row;
        for (auto* k : { &panel.getEnvelopeAmountKnob(), &env.attackKnob(), &env.decayKnob(), &env.sustainKnob(), &env.releaseKnob() })
            all.push_back (k);
        for (auto* knob : all)
        {
            // The envelope's knobs do not sit directly in the panel, so their bounds have to be
            // converted before they can be compared with the row's.
            const auto inPanel = panel.getLocalArea (knob, knob->getLocalBounds());
            // A face is as wide as its knob, up to 44. A full-size knob starts at 200 and a 36 px
            // one at 208, so both faces end at 244.
            EXPECT_EQ (inPanel.getY() + juce::jmin (inPanel.getWidth(), 44), 244) << knob->getLabel();
            EXPECT_EQ (inPanel.getBottom(), 296) << knob->getLabel();
            EXPECT_GE (inPanel.getWidth(), 36) << knob->getLabel();
            EXPECT_TRUE (panel.getLocalBounds().contains (inPanel)) << knob->getLabel();
        }
        for (auto* knob : { &env.attackKnob(), &env.decayKnob(), &env.sustainKnob(), &env.releaseKnob() })
            EXPECT_GE (knob->getWidth(), c.envelopeKnobWidth) << knob->getLabel();
        EXPECT_EQ (panel.getEnvelopeAmountKnob().getWidth(), 44);
    }
}

// The metrics are a knob's width and the gap. A tight row first gives up gap, from 8 down to 2,
// and only then knob width; pixels lost in rounding go back to the gap. For 120 and 3 knobs: (120
// - 4) / 3 gives 38, and the 6 px left over make two gaps of 3. The column works alike: (388 - 12)
// x 2 / 5 = 150, and a content narrower than the 12 px gap gives 0 rather than a negative width.
TEST (FilterKnobRow, KnobsShareANarrowRowEvenly)
{
    struct Case
    {
        int width, count;
        juce::Point<int> metrics;
    };
    const Case cases[] = {
        { 200, 4, { 44, 8 } }, { 148, 3, { 44, 8 } }, { 188, 4, { 44, 4 } }, { 182, 4, { 44, 2 } }, { 150, 4, { 36, 2 } },
        { 120, 3, { 38, 3 } }, { 30, 3, { 8, 3 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VoiceFilterPanel::knobRowMetrics (c.width, c.count), c.metrics) << c.width << " for " << c.count;

    // the left column: two fifths of what the gap to the envelope leaves
    for (const auto& [content, width] : { std::pair { 388, 150 }, { 380, 147 }, { 300, 115 }, { 600, 235 }, { 10, 0 } })
        EXPECT_EQ (VoiceFilterPanel::leftColumnWidth (content), width) << content;
}

TEST_F (FilterCard, TheCardPlacesItsTitleAndHandsTheEnvKnobToTheEnvelope)
{
    VoiceFilterPanel panel (tree, processor);
    panel.setSize (420, 312);
    EXPECT_EQ (panel.titleComponent().getBounds(), juce::Rectangle<int> (20, 8, 354, 22));
    // The envelope editor places this knob beside its own, which keeps it on their line.
    EXPECT_EQ (panel.getEnvelopeEditor().getSideComponent(), &panel.getEnvelopeAmountKnob());
    EXPECT_EQ (panel.getProperties()["veskandHierarchyTier"].toString(), "primary");
}

TEST_F (FilterCard, ReadoutsOfTheKnobs)
{
    VoiceFilterPanel panel (tree, processor);
    struct Case
    {
        // A reference, so the panel has to outlive the table.
        varrin::widgets::Knob& knob;
        double value;
        const char* text;
    };
    // formatValue() is called directly and the knob is never moved, so values outside its range
    // can be tried too. The unit is chosen before rounding: 999.6 stays in Hz and reads "1000 Hz",
    // while 1000 turns to kHz. A model is rounded to the nearest name and held to the first and
    // last, so 2.4 reads as 2 and 9 as 3.
    const Case cases[] = {
        { panel.getEnvelopeAmountKnob(), 12.0, "+12.0 dB" },
        { panel.getEnvelopeAmountKnob(), -6.0, "-6.0 dB" }, // an ASCII hyphen
        { panel.getEnvelopeAmountKnob(), -6.5, "-6.5 dB" },
        { panel.getEnvelopeAmountKnob(), 0.0, "0.0 dB" },
        { panel.getEnvelopeAmountKnob(), -0.04, "0.0 dB" }, // shows as zero, so no sign
        { panel.getEnvelopeAmountKnob(), 48.0, "+48.0 dB" },
        { panel.getCutoffKnob(), 440.0, "440 Hz" },
        { panel.getCutoffKnob(), 999.6, "1000 Hz" },
        { panel.getCutoffKnob(), 1000.0, "1.0 kHz" },
        { panel.getCutoffKnob(), 1500.0, "1.5 kHz" },
        { panel.getCutoffKnob(), 20000.0, "20.0 kHz" },
        { panel.getCutoffKnob(), 20.0, "20 Hz" },
        { panel.getResonanceKnob(), 0.35, "35 %" },
        { panel.getPhaseKnob(), 1.0, "100 %" },
        { panel.getModelKnob(), -1.0, "LADDER" },
        { panel.getModelKnob(), 0.0, "LADDER" },
        { panel.getModelKnob(), 1.0, "DIODE" },
        { panel.getModelKnob(), 2.4, "STATE" },
        { panel.getModelKnob(), 3.0, "PHASE" },
        { panel.getModelKnob(), 9.0, "PHASE" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.knob.formatValue (c.value), c.text) << c.knob.getLabel() << " at " << c.value;
    // Set after the panel was built, so the hidden field has to follow its parameter.
    automate ("phaseNotch", 0.35f);
    EXPECT_EQ (panel.getDepthField().displayedValueText(), "35 %");
}

TEST_F (FilterCard, EveryControlOfASoundDestinationTakesModulation)
{
    VoiceFilterPanel panel (tree, processor);
    auto& env = panel.getEnvelopeEditor();
    struct Case
    {
        juce::Component& control;
        const char* what;
        int destination;
    };
    // The destinations are written out as numbers so that a renumbering shows up here. No model is
    // chosen first and the depth field is never visible, so the wiring must not depend on what is
    // shown.
    const Case cases[] = {
        { panel.getModelKnob(), "model", 0 },      { panel.getCutoffKnob(), "cutoff", 1 },
        { panel.getResonanceKnob(), "reso", 14 },  { panel.getPhaseKnob(), "phase mix", 26 },
        { panel.getDepthField(), "phase notch", 27 }, { panel.getEnvelopeAmountKnob(), "env amount", 15 },
        { env.attackKnob(), "filter attack", 47 }, { env.decayKnob(), "filter decay", 48 },
        { env.sustainKnob(), "filter sustain", 49 }, { env.releaseKnob(), "filter release", 50 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wiredDestination (c.control), c.destination) << c.what;
}

TEST_F (FilterCard, SwitchingTheFilterOffDimsTheCardsContentWithoutDisablingIt)
{
    VoiceFilterPanel panel (tree, processor);
    juce::Component* content[] = { &panel.getStrip(), &panel.getEnvelopeEditor(), &panel.getModelKnob(),
                                   &panel.getCutoffKnob(), &panel.getResonanceKnob(), &panel.getPhaseKnob() };
    automate ("filterEnabled", 0.0f);
    // The chip follows its parameter with a delay. The alphas are read straight after it flips, so
    // the panel has to dim its content in the same step.
    waitFor ([&] { return ! panel.getEnableChip().getToggleState(); });
    for (auto* c : content)
    {
        EXPECT_NEAR (c->getAlpha(), 0.5f, 0.01f) << "alpha is kept in eight bits";
        // A dimmed control stays enabled, so the filter can still be set up while it is off.
        EXPECT_TRUE (c->isEnabled());
    }
    automate ("filterEnabled", 1.0f);
    waitFor ([&] { return panel.getEnableChip().getToggleState(); });
    for (auto* c : content)
        EXPECT_NEAR (c->getAlpha(), 1.0f, 0.01f);
}
