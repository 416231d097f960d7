// The envelope editor: where its curve, points and knobs sit, what a drag on a point writes and how
// the host sees it, and what it draws from values it should never have been given.
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "ui/widgets/AdsrEnvelopeEditor.h"
#include "ui/support/CardFixture.h"
#include "ui/support/WiredDestinations.h"
#include "ui/widgets/AmpEnvelopePanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using veskand::test::GestureLog;
using veskand::ui::widgets::AdsrEnvelopeEditor;
using veskand::ui::widgets::AdsrRow;
using veskand::ui::widgets::AdsrValues;
using veskand::ui::widgets::adsrEnvelopePath;
using veskand::ui::widgets::adsrHandlePositions;
using varrin::test::Pointer;

namespace
{
// These two stand for input that clamping alone cannot repair: a NaN compares false with
// everything, so the geometry has to test for it and put a default in its place.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The tests reach the processor, its parameter tree and the automation helpers through the base
// fixture, and gtest builds a new fixture object for each test, so values set in one test do not
// leak into the next.
class EnvelopeEditor : public veskand::test::CardFixture
{
protected:
    juce::RangedAudioParameter& param (const juce::String& id) { return *tree.getParameter (id); }
    // Works in normalised units, 0 to 1, which are also the units of AdsrValues: setAmp passes 0.1
    // for a tenth of the parameter's range, not for a tenth of a second.
    void setNormalised (const juce::String& id, float v) { automateNormalised (id, v); }

    // The four amp envelope values, set and polled, as a drag would find them.
    void setAmp (AdsrValues v)
    {
        setNormalised ("ampAttack", v.attack);
        setNormalised ("ampDecay", v.decay);
        setNormalised ("ampSustain", v.sustain);
        setNormalised ("ampRelease", v.release);
    }
};

juce::String describe (juce::Point<float> p) { return "(" + juce::String (p.x, 3) + ", " + juce::String (p.y, 3) + ")"; }
} // namespace

// Each stage is as wide as its value's share of T = attack + decay + 1 + release, where the 1 is
// the fixed weight of the sustain plateau. Since that weight is constant, T is never below 1 and
// the division is defined even when all three times are zero.
TEST (EnvelopeGeometry, TheFourTimesShareTheWidthByWeightAndTheSustainSetsThePlateau)
{
    // The plot runs from x 10 to 310 and from y 20 down to 120, so a sustain s lies at y = 120 -
    // 100 s. The default 0.7 gives 50.
    const juce::Rectangle<float> r { 10.0f, 20.0f, 300.0f, 100.0f };
    struct Case
    {
        const char* what;
        AdsrValues v;
        juce::Point<float> peak, decayEnd, sustainEnd, releaseEnd;
    };
    // Finite values are clamped to 0..1 first: { 2, -1, 5, -3 } becomes { 1, 0, 1, 0 }, so T = 2
    // and the peak falls at 10 + 300 / 2 = 160. Infinities are not clamped to the nearer end but
    // replaced by the defaults, as NaN is, which is why that row expects the same points as the
    // default one.
    const Case cases[] = {
        // T = 1: straight up at the left edge, straight down to the bottom, along it to the right end
        { "all zero", { 0, 0, 0, 0 }, { 10, 20 }, { 10, 120 }, { 310, 120 }, { 310, 120 } },
        // T = 4, each time a quarter
        { "all one", { 1, 1, 1, 1 }, { 85, 20 }, { 160, 20 }, { 235, 20 }, { 310, 120 } },
        // T = 0.1 + 0.1 + 1 + 0.2 = 1.4
        { "defaults", { 0.1f, 0.1f, 0.7f, 0.2f }, { 10 + 300 * 0.1f / 1.4f, 20 }, { 10 + 300 * 0.2f / 1.4f, 50 },
          { 10 + 300 * 1.2f / 1.4f, 50 }, { 310, 120 } },
        { "past both ends", { 2.0f, -1.0f, 5.0f, -3.0f }, { 160, 20 }, { 160, 20 }, { 310, 20 }, { 310, 120 } },
        { "not numbers take the defaults", { notANumber, inf, notANumber, -inf }, { 10 + 300 * 0.1f / 1.4f, 20 },
          { 10 + 300 * 0.2f / 1.4f, 50 }, { 10 + 300 * 1.2f / 1.4f, 50 }, { 310, 120 } },
    };
    for (const auto& c : cases)
    {
        // The four points come in a fixed order, peak, decay end, sustain end, release end, and
        // the drag tests below index them the same way.
        const auto h = adsrHandlePositions (r, c.v);
        const juce::Point<float> expected[] = { c.peak, c.decayEnd, c.sustainEnd, c.releaseEnd };
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (h[i].x, expected[i].x, 1e-3f) << c.what << ", point " << i << " at " << describe (h[i]);
            EXPECT_NEAR (h[i].y, expected[i].y, 1e-3f) << c.what << ", point " << i << " at " << describe (h[i]);
        }
        const auto path = adsrEnvelopePath (r, c.v);
        const auto bounds = path.getBounds();
        // The rectangle is widened by a thousandth of a pixel because the right end is a sum of
        // rounded fractions and may land a hair past the edge.
        EXPECT_TRUE (r.expanded (0.001f).contains (bounds)) << c.what << ": the curve stays in its rectangle";
        // The curve begins at zero level in the bottom left corner even when the attack is zero.
        // Its first segment is then vertical.
        EXPECT_EQ (juce::Point<float> (path.getPointAlongPath (0.0f)), r.getBottomLeft()) << c.what;
    }
}

// A width or height of zero or less counts as empty. The points then fall back to (0, 0) and not
// to the rectangle's own corner at (5, 5), so a caller cannot tell an empty plot from the
// positions alone unless it knows this.
TEST (EnvelopeGeometry, AnEmptyRectangleGivesNoCurveAndPointsAtTheOrigin)
{
    for (const auto r : { juce::Rectangle<float> { 5, 5, 0, 40 }, juce::Rectangle<float> { 5, 5, 40, 0 },
                          juce::Rectangle<float> { 5, 5, -3, 40 } })
    {
        EXPECT_TRUE (adsrEnvelopePath (r, {}).isEmpty());
        for (const auto& p : adsrHandlePositions (r, {}))
            EXPECT_EQ (p, juce::Point<float>());
    }
}

// Height decides what fits: a graph of at least 48 over the knobs needs 8 + 48 + 8 + 96 + 8 = 168,
// and below that a row in graph mode gives up the graph and keeps the knobs. A row without a graph
// does the reverse when squeezed and swaps its knobs for a small curve.
TEST_F (EnvelopeEditor, TheRowPlacesItsCurveAndKnobsByItsHeightAndMode)
{
    AdsrRow row (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    struct Case
    {
        const char* what;
        bool graphOnly, showGraph;
        int height;
        // An empty rectangle is the expected answer when the row has no curve to place, so
        // graphBounds and drawsCurve have to agree.
        juce::Rectangle<int> graph;
        bool knobsShown;
        juce::Rectangle<int> knobs;
        // The -1 in the cases with hidden knobs is a filler: bounds and gap are compared only when
        // the knob row is visible.
        int knobGap;
        bool curve, well;
    };
    // width 280, graph limits 48..72
    const Case cases[] = {
        { "graph only", true, true, 141, { 8, 8, 264, 125 }, false, {}, -1, true, true },
        // 168 = 48 + 120: graph clamp(168 - 16 - 104) = 48, gap 8, knobs get the remaining 88
        { "graph above knobs", false, true, 168, { 8, 8, 264, 48 }, true, { 8, 64, 264, 96 }, 8, true, true },
        { "tall: graph at its top limit", false, true, 300, { 8, 8, 264, 72 }, true, { 8, 88, 264, 96 }, 8, true, true },
        { "too low for both: knobs only", false, true, 141, {}, true, { 8, 0, 264, 96 }, 4, false, true },
        { "knob row", false, false, 96, {}, true, { 8, 0, 264, 96 }, 4, false, false },
        { "knob row squeezed: compact curve", false, false, 40, { 8, 4, 264, 32 }, false, {}, -1, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One row goes through all the cases, so both flags are set each time. A mode or a layout
        // left over from the case before would show up as wrong bounds here.
        row.setShowGraph (c.showGraph);
        row.setGraphOnly (c.graphOnly);
        row.setSize (280, c.height);
        EXPECT_EQ (row.graphBounds(), c.graph);
        EXPECT_EQ (row.getKnobRow().isVisible(), c.knobsShown);
        if (c.knobsShown)
        {
            EXPECT_EQ (row.getKnobRow().getBounds(), c.knobs);
            EXPECT_EQ (row.getKnobRow().getGap(), c.knobGap);
        }
        EXPECT_EQ (row.drawsCurve(), c.curve);
        // the display well is drawn only by a row that shows a graph: a squeezed knob row draws its
        // compact curve straight on the card
        const auto image = varrin::test::paintOnce (row);
        // The sampled pixel is in the second line from the top, above the graph's bounds, which
        // start at y 8 or, for the compact curve, at y 4. Paint there therefore comes from the
        // well and not from the curve.
        EXPECT_EQ (image.getPixelAt (row.getWidth() / 2, 1).getAlpha() > 0, c.well);
    }
}

TEST_F (EnvelopeEditor, TheGraphHeightRangeNeverDropsBelowSixteenOrInverts)
{
    AdsrRow row (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    struct Case
    {
        int min, max, expectedMin, expectedMax;
    };
    for (const auto& c : { Case { 44, 204, 44, 204 }, Case { 80, 40, 40, 40 }, Case { 4, 10, 16, 16 }, Case { 10, 90, 16, 90 } })
    {
        row.setGraphHeightRange (c.min, c.max);
        EXPECT_EQ (row.getMinGraphHeight(), c.expectedMin) << c.min << ".." << c.max;
        EXPECT_EQ (row.getMaxGraphHeight(), c.expectedMax) << c.min << ".." << c.max;
    }
}

// The curve gets the height left after 96 for the knobs and 8 for the gap, held between 44 and
// 204, and the knob row takes all that remains below it. At 400 that is 296, cut to 204, which
// leaves 188 for the knobs. At 120 it is 16, raised to 44, and the knobs are squeezed to 68.
TEST_F (EnvelopeEditor, TheEditorStacksTheCurveOverTheKnobsAndKeepsTheSideControlBesideThem)
{
    AdsrEnvelopeEditor editor (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    // Declared after the editor and so destroyed before it, while it is still set as the side
    // control by the last case. The editor's destructor must cope with that.
    juce::Component side;
    struct Case
    {
        const char* what;
        int width, height;
        bool withSide;
        juce::Rectangle<int> graph, knobs, side;
    };
    // The side control is 44 wide with a gap of 8, so the knobs start at 52 and keep 226 - 52 =
    // 174. It stays 96 high in a taller knob area and is centred there: 212 + (188 - 96) / 2 =
    // 258.
    const Case cases[] = {
        { "300 high: 196 curve, 8 gap, 96 knobs", 388, 300, false, { 0, 0, 388, 196 }, { 0, 204, 388, 96 }, {} },
        { "the amp card's editor", 388, 234, false, { 0, 0, 388, 130 }, { 0, 138, 388, 96 }, {} },
        { "tall: the curve stops at 204", 388, 400, false, { 0, 0, 388, 204 }, { 0, 212, 388, 188 }, {} },
        { "below 148 the curve keeps 44", 388, 120, false, { 0, 0, 388, 44 }, { 0, 52, 388, 68 }, {} },
        { "the filter card's editor with its ENV knob", 226, 234, true, { 0, 0, 226, 130 }, { 52, 138, 174, 96 },
          { 0, 138, 44, 96 } },
        { "a side control beside a tall knob area is centred", 226, 400, true, { 0, 0, 226, 204 }, { 52, 212, 174, 188 },
          { 0, 258, 44, 96 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.setSideComponent (c.withSide ? &side : nullptr);
        editor.setSize (c.width, c.height);
        // JUCE calls resized() from setSize only when the size changes. The direct call lays the
        // editor out again even where a case repeats the size of the one before it.
        editor.resized();
        EXPECT_EQ (editor.getGraphRow().getBounds(), c.graph);
        EXPECT_EQ (editor.getKnobRow().getBounds(), c.knobs);
        if (c.withSide)
        {
            EXPECT_EQ (side.getBounds(), c.side);
            EXPECT_EQ (side.getParentComponent(), &editor);
        }
        else
            EXPECT_EQ (side.getParentComponent(), nullptr) << "a side control given up leaves the editor";
    }
    // the graph row's knobs exist but stay hidden; the knob row never draws a curve at full height
    EXPECT_FALSE (editor.getGraphRow().getKnobRow().isVisible());
    EXPECT_FALSE (editor.getKnobRow().drawsCurve());
    EXPECT_EQ (editor.attackKnob().getLabel(), "A");
    EXPECT_EQ (editor.releaseKnob().getLabel(), "R");
}

// Compact mode narrows the gap beside the side control from 8 to 4 and removes the space between
// the knobs. The row is then 226 - 48 = 178 wide, and a quarter of it, 44.5, rounds down to the
// full 44 px, where the spaced layout leaves only 36.
TEST_F (EnvelopeEditor, CompactKnobsSitEdgeToEdgeSoANarrowEditorKeepsThemFullSize)
{
    AdsrEnvelopeEditor editor (tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
    juce::Component side;
    editor.setSideComponent (&side);
    editor.setSize (226, 234);
    struct Case
    {
        bool compact;
        juce::Rectangle<int> knobRow;
        int knobWidth;
    };
    for (const auto& c : { Case { false, { 52, 138, 174, 96 }, 36 }, Case { true, { 48, 138, 178, 96 }, 44 } })
    {
        // The size is not set again between the two cases, so switching the mode has to lay the
        // knobs out by itself.
        editor.setCompactKnobs (c.compact);
        EXPECT_EQ (editor.getKnobRow().getBounds(), c.knobRow) << c.compact;
        // the last knob's cell takes what the rounding left
        for (auto* knob : { &editor.attackKnob(), &editor.decayKnob(), &editor.sustainKnob() })
            EXPECT_EQ (knob->getWidth(), c.knobWidth) << c.compact;
        EXPECT_GE (editor.releaseKnob().getWidth(), c.knobWidth) << c.compact;
    }

    // narrower still, the knobs draw 36-px faces and sit 8 px lower, so their captions stay on the
    // line of the full-size side control's
    editor.setSize (192, 234);
    // Compact mode is still on. The knob row is now 192 - 48 = 144 wide, exactly four times 36, so
    // here the last knob has no rounding remainder and is checked with the others.
    for (auto* knob : { &editor.attackKnob(), &editor.decayKnob(), &editor.sustainKnob(), &editor.releaseKnob() })
    {
        // The knobs are nested inside the knob row, so their own bounds are relative to that row.
        // Converting to the editor's coordinates makes them comparable with the side control's.
        const auto inEditor = editor.getLocalArea (knob, knob->getLocalBounds());
        EXPECT_EQ (inEditor.getWidth(), 36) << knob->getLabel();
        // A 36 px face that starts 8 px lower, at 146, ends at 182, the same line on which the
        // side control's 44 px face from 138 ends.
        EXPECT_EQ (inEditor.getY() + 36, 138 + 44) << knob->getLabel();
        EXPECT_EQ (inEditor.getBottom(), 234) << knob->getLabel();
    }
}

TEST_F (EnvelopeEditor, ASideControlDestroyedByItsOwnerFirstIsNotTouchedAgain)
{
    auto side = std::make_unique<juce::Component>();
    {
        AdsrEnvelopeEditor editor (tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
        editor.setSideComponent (side.get());
        // The editor holds this component without owning it. From here on its pointer must read as
        // null, or the layout in the next two calls would reach into freed memory.
        side.reset(); // the filter panel destroys its ENV knob before the editor
        editor.setSize (226, 234);
        editor.resized();
        EXPECT_EQ (editor.getSideComponent(), nullptr);
    }
    // and one that outlives the editor is handed back without a parent
    juce::Component kept;
    {
        AdsrEnvelopeEditor editor (tree, "filterAttack", "filterDecay", "filterSustain", "filterRelease");
        editor.setSideComponent (&kept);
    }
    // A parent pointer still set here would refer to an editor that no longer exists.
    EXPECT_EQ (kept.getParentComponent(), nullptr);
}

// The values are plain seconds and a plain fraction, not normalised positions. Below one second a
// time is written in whole milliseconds, from one second on in seconds with one decimal: 0.9994 is
// 999.4 ms and reads 999ms.
TEST_F (EnvelopeEditor, KnobTextsAreTimesAndPercent)
{
    AdsrEnvelopeEditor editor (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    struct Case
    {
        // Each case refers to a knob that the editor owns, so the table is valid only while the
        // editor lives.
        varrin::widgets::Knob& knob;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { editor.attackKnob(), 0.25, "250ms" },   { editor.decayKnob(), 0.001, "1ms" },
        { editor.releaseKnob(), 1.5, "1.5s" },    { editor.attackKnob(), 8.0, "8.0s" },
        { editor.decayKnob(), 0.9994, "999ms" },  { editor.sustainKnob(), 0.7, "70 %" },
        { editor.sustainKnob(), 0.0, "0 %" },     { editor.sustainKnob(), 1.0, "100 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.knob.formatValue (c.value), c.text) << c.value;
}

// A drag adds pixels divided by the full size of the graph: 100 of 400 px adds 0.25 to a time, and
// 50 of 200 px upwards adds 0.25 to the sustain. The point itself moves less than the pointer,
// because its place also depends on T: the first case takes the peak from about x 50 to x 92 for
// 100 px of pointer travel.
TEST_F (EnvelopeEditor, DraggingAPointWritesItsParametersByTheWidthAndHeightOfTheCurve)
{
    AdsrRow row (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    row.setGraphOnly (true);
    row.setSize (416, 216); // graph 400 x 200 at (8, 8)
    struct Case
    {
        const char* what;
        int point;                     // 0 attack .. 3 release
        juce::Point<float> move;       // by this many pixels
        AdsrValues expected;
        juce::StringArray written;
    };
    const AdsrValues start { 0.2f, 0.3f, 0.5f, 0.4f };
    const Case cases[] = {
        { "attack right by a quarter", 0, { 100, 0 }, { 0.45f, 0.3f, 0.5f, 0.4f }, { "ampAttack" } },
        { "attack up and down moves nothing else", 0, { -40, 80 }, { 0.1f, 0.3f, 0.5f, 0.4f }, { "ampAttack" } },
        { "decay point diagonally: decay and sustain", 1, { 40, -50 }, { 0.2f, 0.4f, 0.75f, 0.4f }, { "ampDecay", "ampSustain" } },
        { "sustain point sideways changes nothing", 2, { 120, 0 }, start, {} },
        { "sustain point down", 2, { 0, 60 }, { 0.2f, 0.3f, 0.2f, 0.4f }, { "ampSustain" } },
        { "release left", 3, { -60, 0 }, { 0.2f, 0.3f, 0.5f, 0.25f }, { "ampRelease" } },
        { "past the right end stays at 1", 0, { 1000, 0 }, { 1.0f, 0.3f, 0.5f, 0.4f }, { "ampAttack" } },
        { "past the left end stays at 0", 3, { -1000, 0 }, { 0.2f, 0.3f, 0.5f, 0.0f }, { "ampRelease" } },
        { "sustain past the top stays at 1", 1, { 0, -1000 }, { 0.2f, 0.3f, 1.0f, 0.4f }, { "ampSustain" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The drag before has changed the parameters, so each case sets them back, and the tick
        // makes the row read them before its points are asked for. The log is opened after that,
        // which keeps this setup out of the counted gestures.
        setAmp (start);
        row.tick();
        GestureLog log (processor);
        const auto from = row.handlePositions()[(size_t) c.point];
        // The move is sent in two steps on purpose of the sums: the result must follow the total
        // distance from the press, so 50 and then 100 px give +0.25 and not +0.375, and both steps
        // belong to one gesture.
        Pointer (row).down (from.x, from.y).drag (from.x + c.move.x / 2, from.y + c.move.y / 2)
            .drag (from.x + c.move.x, from.y + c.move.y).up (from.x + c.move.x, from.y + c.move.y);
        EXPECT_NEAR (normalised ("ampAttack"), c.expected.attack, 1e-5f);
        EXPECT_NEAR (normalised ("ampDecay"), c.expected.decay, 1e-5f);
        EXPECT_NEAR (normalised ("ampSustain"), c.expected.sustain, 1e-5f);
        EXPECT_NEAR (normalised ("ampRelease"), c.expected.release, 1e-5f);
        // The comparison is exact and ordered: decay comes before sustain, and a parameter that
        // keeps its value must not appear at all. Pulling the decay point straight up therefore
        // lists only ampSustain.
        EXPECT_EQ (log.writtenIds(), c.written);
        for (const auto& id : c.written)
        {
            EXPECT_EQ (log.count (id, GestureLog::Kind::begin), 1) << id;
            EXPECT_EQ (log.count (id, GestureLog::Kind::end), 1) << id;
        }
        // The text after << is evaluated only when the check fails, which means the list has an
        // entry, so front() is not called on an empty list.
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        EXPECT_EQ (log.events.empty(), c.written.isEmpty()) << "a drag that moves nothing sends nothing";
        EXPECT_EQ (row.getDragMode(), AdsrRow::none);
    }
}

// The distance limit is inclusive, which the cases at 12 and 13 px pin down from both sides. On
// equal distance the point that comes first in the envelope is taken.
TEST_F (EnvelopeEditor, APressPicksTheNearestPointWithinTwelvePixelsAndTheEarlierOnATie)
{
    AdsrRow row (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    row.setGraphOnly (true);
    row.setSize (416, 216);
    setAmp ({ 0.0f, 0.0f, 0.0f, 0.0f }); // peak (8, 8); decay, sustain and release ends stacked low
    row.tick();
    const auto h = row.handlePositions();
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        int mode;
    };
    const Case cases[] = {
        { "on the peak", h[0], AdsrRow::attackPoint },
        { "12 px right of the peak", h[0] + juce::Point<float> (12, 0), AdsrRow::attackPoint },
        { "13 px right of the peak", h[0] + juce::Point<float> (13, 0), AdsrRow::none },
        // decay end (8, 208) and sustain end (408, 208): at (8, 208) decay wins over nothing else
        { "on the decay end", h[1], AdsrRow::decayPoint },
        // sustain end and release end coincide at (408, 208): the earlier one wins
        { "sustain and release ends coincide", h[2], AdsrRow::sustainPoint },
        { "far from everything", { 200, 100 }, AdsrRow::none },
    };
    for (const auto& c : cases)
    {
        // The drag mode exists only between press and release, so it is read before the button
        // goes up. The release then clears it for the next case.
        Pointer (row).down (c.at.x, c.at.y);
        EXPECT_EQ (row.getDragMode(), c.mode) << c.what;
        Pointer (row).up (c.at.x, c.at.y);
    }
}

// A begin without its end would leave the host regarding the parameter as still held. With the
// button down the release never arrives, so the destruction of the editor has to send the missing
// ends.
TEST_F (EnvelopeEditor, AClosedEditorEndsTheGesturesOfADragItInterrupted)
{
    setAmp ({ 0.3f, 0.3f, 0.5f, 0.3f });
    // Opened outside the inner block so that it is still listening when the editor is destroyed.
    GestureLog log (processor);
    {
        AdsrEnvelopeEditor editor (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
        editor.setSize (388, 234);
        editor.resized();
        auto& row = editor.getGraphRow();
        row.tick();
        // The decay point is used because it drives two parameters, so two gestures are open when
        // the editor goes and both must be closed.
        const auto from = row.handlePositions()[1];
        Pointer (row).down (from.x, from.y).drag (from.x + 30, from.y - 30);
        EXPECT_EQ (log.count ("ampDecay", GestureLog::Kind::begin), 1);
        EXPECT_EQ (log.count ("ampSustain", GestureLog::Kind::begin), 1);
        // no release: the editor goes while the button is held
    }
    EXPECT_EQ (log.count ("ampDecay", GestureLog::Kind::end), 1);
    EXPECT_EQ (log.count ("ampSustain", GestureLog::Kind::end), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (EnvelopeEditor, ThePointsFollowAutomationAtTheNextPollAndStartAtTheDefaults)
{
    AdsrRow row (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    row.setGraphOnly (true);
    row.setSize (416, 216);
    // Read before any tick, so these are the values a new row starts with. They are the same
    // defaults that the geometry uses in place of values that are not numbers.
    const auto before = row.shownValues();
    EXPECT_FLOAT_EQ (before.attack, 0.1f);
    EXPECT_FLOAT_EQ (before.sustain, 0.7f);

    setAmp ({ 0.5f, 0.25f, 0.4f, 0.75f });
    // The row polls its parameters and takes over new values here, all four in one step.
    row.tick();
    const auto after = row.shownValues();
    EXPECT_NEAR (after.attack, 0.5f, 1e-6f);
    EXPECT_NEAR (after.decay, 0.25f, 1e-6f);
    EXPECT_NEAR (after.sustain, 0.4f, 1e-6f);
    EXPECT_NEAR (after.release, 0.75f, 1e-6f);
}

// The editor is inset by 16 at the sides and the bottom and starts at y 62, which leaves 420 - 32
// = 388 by 312 - 62 - 16 = 234. That is the size the stacking test lays out as the amp card's
// editor.
TEST_F (EnvelopeEditor, TheAmpCardWiresItsKnobsAndPlacesItsEditorUnderTheTitle)
{
    veskand::ui::widgets::AmpEnvelopePanel panel (tree, processor);
    panel.setSize (420, 312);
    EXPECT_EQ (panel.getEditor().getBounds(), juce::Rectangle<int> (16, 62, 388, 234));
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 380, 22));
    EXPECT_EQ (panel.getProperties()["veskandHierarchyTier"].toString(), "primary");
    const char* labels[] = { "A", "D", "S", "R" };
    auto& e = panel.getEditor();
    varrin::widgets::Knob* knobs[] = { &e.attackKnob(), &e.decayKnob(), &e.sustainKnob(), &e.releaseKnob() };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (knobs[i]->getLabel(), labels[i]);
    // every knob is a modulation destination: amp attack, decay, sustain, release
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (veskand::test::wiredDestination (*knobs[i]), 43 + i) << labels[i];
}
