/*
 * Drives a Knob without user input: synthetic mouse events go straight to its handlers, paintOnce
 * renders it to an image whose pixels are probed, and timer and menu callbacks are called by hand.
 * A value drag ends in a parameter of the fixture's ControlTree, which counts writes and gestures,
 * while a depth drag goes through get, begin, set and end hooks, often those of a DepthRecorder.
 * Many tests check that one user action gives one balanced gesture on the right target. Counters
 * are reset after the starting value is set, and the knob is painted before its value text is
 * used.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "tests/varrin/support/ModulationHooks.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ModulationMenu.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace varrin::widgets;
using namespace varrin::test;

namespace
{
constexpr float trackStart = 3.926991f, trackSpan = 4.7123895f;

float angleFor (double p)
{
    return trackStart + (float) p * trackSpan;
}

// Angle 0 is straight up: x follows the sine, and y subtracts the cosine because image rows grow
// downwards. floor picks the pixel that contains the point, also for negative coordinates, where a
// bare cast would round towards zero.
juce::Colour pixelAt (const juce::Image& image, juce::Point<float> centre, float radius, float angle)
{
    return image.getPixelAt ((int) std::floor (centre.x + radius * std::sin (angle)),
                             (int) std::floor (centre.y - radius * std::cos (angle)));
}

bool isBright (juce::Colour c)
{
    return c.getBrightness() > 0.8f;
}

// A colour's dominant channel, for telling saturated band colours apart after blending.
char dominant (juce::Colour c)
{
    // One channel must lead both others by more than 60, so greys and mixtures such as yellow or
    // magenta give '-'. Pure test red (255, 40, 40) leads by 215, which leaves a wide margin for
    // blending at the edge of a stroke.
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    if (r > g + 60 && r > b + 60)
        return 'r';
    if (g > r + 60 && g > b + 60)
        return 'g';
    if (b > r + 60 && b > g + 60)
        return 'b';
    return '-';
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> match)
{
    int n = 0;
    // Clipping lets a caller pass a box that sticks out of the image, such as the label box of the
    // band test, whose top edge is at y = -1.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += match (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

class KnobTest : public ::testing::Test
{
protected:
    // The theme is set through a free function and not per knob, so without this reset a change
    // made in one test would carry over into the next.
    void TearDown() override { varrin::setCurrentTheme (varrin::defaultTheme()); }

    // The value drag moves the proportion by the pixel travel over JUCE's default drag extent.
    static constexpr double pixelsPerRange = 250.0;

    // The fixture is built anew for each test. Knobs are locals of the test body, so they and
    // their parameter bindings are gone before this tree is destroyed.
    ControlTree processor;
};
} // namespace

//==============================================================================
TEST_F (KnobTest, SizeKindsGiveTheirInitialSizeAndFaceGeometry)
{
    struct Case
    {
        int kind, w, h;
        KnobGeometry g;
    };
    // The initialisers follow the field order of KnobGeometry. Kinds 7 and -1 carry the numbers of
    // kind 1, because a kind outside 0 to 3 falls back to it.
    const Case cases[] = {
        { 0, 44, 96, { 44, 28, 30, 40, 3.5f, 4.25f, 5, 3, 4 } },
        { 1, 96, 100, { 48, 30, 34, 44, 4, 4.75f, 5.5f, 3.25f, 4 } },
        { 2, 96, 108, { 56, 38, 40, 52, 5, 5.75f, 6, 4, 4.5f } },
        { 3, 96, 132, { 80, 58, 60, 74, 7, 8, 8, 5.5f, 5 } },
        { 7, 96, 100, { 48, 30, 34, 44, 4, 4.75f, 5.5f, 3.25f, 4 } },
        { -1, 96, 100, { 48, 30, 34, 44, 4, 4.75f, 5.5f, 3.25f, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("kind " + std::to_string (c.kind));
        Knob knob (c.kind, false, false);
        EXPECT_EQ (knob.getWidth(), c.w);
        EXPECT_EQ (knob.getHeight(), c.h);

        const auto g = Knob::geometryForSize (c.kind);
        const float got[] = { g.size, g.trackDiameter, g.bodyDiameter, g.ringDiameter, g.ringStroke, g.activeStroke,
                              g.ringHitTolerance, g.bandSpacing, g.markerDiameter };
        const float want[] = { c.g.size, c.g.trackDiameter, c.g.bodyDiameter, c.g.ringDiameter, c.g.ringStroke,
                               c.g.activeStroke, c.g.ringHitTolerance, c.g.bandSpacing, c.g.markerDiameter };
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ (got[i], want[i]) << "field " << i;

        // at its own size the face is the nominal square, centred at the top
        EXPECT_FLOAT_EQ (knob.getFaceGeometry().size, c.g.size);
        // The horizontal centre comes from the knob's width and the vertical one from the face
        // size: kind 2 is 96 wide with a face of 56, so its centre is (48, 28). The height left
        // below the face does not move it.
        EXPECT_FLOAT_EQ (knob.getFaceCentre().x, (float) c.w / 2.0f);
        EXPECT_FLOAT_EQ (knob.getFaceCentre().y, c.g.size / 2.0f);
    }
}

TEST_F (KnobTest, AKnobNarrowerThanItsFaceScalesEveryStrokeRadiusAndTolerance)
{
    Knob knob (1, false, true);
    knob.setSize (24, 100); // a knob-row cell half the nominal face
    // The factor is 24 / 48 = 0.5, the knob's width over the nominal face. The ring diameter goes
    // from 44 to 22 and the hit tolerance from 5.5 to 2.75.
    const auto g = knob.getFaceGeometry();
    const auto row = Knob::geometryForSize (1);
    EXPECT_FLOAT_EQ (g.size, 24.0f);
    EXPECT_FLOAT_EQ (g.ringDiameter, row.ringDiameter / 2.0f);
    EXPECT_FLOAT_EQ (g.ringStroke, row.ringStroke / 2.0f);
    EXPECT_FLOAT_EQ (g.ringHitTolerance, row.ringHitTolerance / 2.0f);
    EXPECT_FLOAT_EQ (g.markerDiameter, row.markerDiameter / 2.0f);
    EXPECT_FLOAT_EQ (knob.getFaceCentre().y, 12.0f);

    // the ring press zone shrinks with it: at the nominal ring radius the press is a value drag now
    DepthRecorder hooks;
    knob.setDepthHandlers (hooks.get(), hooks.begin(), hooks.set(), hooks.end());
    const auto centre = knob.getFaceCentre();
    // This press is 22 px above the centre while the scaled ring has a radius of 11, so it misses
    // by 11 px against a tolerance of 2.75. It even lies above the knob's top edge, which is
    // possible because the handler is called directly.
    knob.mouseDown (mouseEvent (knob, centre.translated (0.0f, -row.ringDiameter / 2.0f), left));
    EXPECT_FALSE (knob.isDepthDragActive());
    knob.mouseUp (mouseEvent (knob, centre, {}));
    // The same knob pressed 11 px above the centre hits the scaled ring exactly and starts a depth
    // drag.
    knob.mouseDown (mouseEvent (knob, centre.translated (0.0f, -g.ringDiameter / 2.0f), left));
    EXPECT_TRUE (knob.isDepthDragActive());
    knob.mouseUp (mouseEvent (knob, centre, {}));
}

TEST_F (KnobTest, ThePointerSitsAtTheAngleOfTheValueOnThe270DegreeTrack)
{
    const auto rotary = Knob (1, false, false).getRotaryParameters();
    EXPECT_NEAR (rotary.startAngleRadians, 3.926991f, 1e-5f);
    // The end angle is the start plus the span, 3.926991 + 4.712389 = 8.63938. It runs past a full
    // turn of 6.283 rather than wrapping, so the angle grows steadily with the value.
    EXPECT_NEAR (rotary.endAngleRadians, 8.63938f, 1e-5f);
    EXPECT_TRUE (rotary.stopAtEnd);

    const double proportions[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    for (const auto p : proportions)
    {
        SCOPED_TRACE ("proportion " + std::to_string (p));
        Knob knob (3, false, false);
        // The knob is not bound to a parameter here, and the value is used directly as a
        // proportion, so its own range has to be 0 to 1.
        knob.setValue (p);
        const auto image = paintOnce (knob);
        const auto centre = knob.getFaceCentre();
        // On the kind 3 face this is 0.31 * 58, about 18 px. Probes 67.5 degrees apart are then
        // about 20 px from each other, so a bright pointer under one cannot reach its neighbour.
        const auto pointerRadius = 0.31f * knob.getFaceGeometry().trackDiameter;
        // Every painted position is checked at all five probes: the pointer must be bright at its
        // own angle, and the other four must stay dark.
        for (const auto other : proportions)
            EXPECT_EQ (isBright (pixelAt (image, centre, pointerRadius, angleFor (other))), other == p)
                << "probe at proportion " << other;
    }
}

TEST_F (KnobTest, FiveInnerOverlaysDrawThreeBandsAndPlusTwo)
{
    const juce::Colour red (255, 40, 40), green (40, 255, 40), blue (40, 40, 255), magenta (255, 0, 255),
        yellow (255, 255, 0), mod (0, 200, 255);
    // Each call paints a fresh knob and returns its geometry along with the image. The provider
    // captures the overlays by value, so it does not depend on the argument staying alive.
    const auto paintWith = [&] (std::vector<Knob::ModulationOverlay> overlays)
    {
        Knob knob (3, false, true);
        knob.setModulationColourProvider ([mod] { return mod; });
        knob.setModulationOverlayProvider ([overlays] { return overlays; });
        return std::make_pair (paintOnce (knob), knob.getFaceGeometry());
    };

    // Five overlays share band 0, the inner one, and the same depth. They would cover each other
    // if they were not stacked at separate radii, and only the first three in list order get a
    // radius.
    const auto [image, g] = paintWith ({ { red, 0.5f, 0, 0 },
                                         { green, 0.5f, 0, 0 },
                                         { blue, 0.5f, 0, 0 },
                                         { magenta, 0.5f, 0, 0 },
                                         { yellow, 0.5f, 0, 0 } });
    const juce::Point<float> centre (48.0f, 40.0f);
    // Depth 0.5 covers half of the right-hand side, from proportion 0.5 to 0.75. Halfway between a
    // full turn and angleFor (0.75) is proportion 0.625, 33.75 degrees right of the top, away from
    // both segment ends.
    const auto mid = (angleFor (0.75) + juce::MathConstants<float>::twoPi) / 2.0f; // inside every segment
    const auto spacing = g.bandSpacing;
    // With a ring diameter of 74 and a spacing of 5.5, the three bands are probed at radii 37,
    // 31.5 and 26, from the outside inwards.
    EXPECT_EQ (dominant (pixelAt (image, centre, g.ringDiameter / 2.0f, mid)), 'r');
    EXPECT_EQ (dominant (pixelAt (image, centre, g.ringDiameter / 2.0f - spacing, mid)), 'g');
    EXPECT_EQ (dominant (pixelAt (image, centre, g.ringDiameter / 2.0f - 2.0f * spacing, mid)), 'b');

    const auto isMagenta = [] (juce::Colour c) { return c.getRed() > 150 && c.getBlue() > 150 && c.getGreen() < 80; };
    const auto isYellow = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() < 80; };
    // The fourth and fifth overlays must leave no pixel anywhere, neither stacked further in nor
    // painted under another band.
    EXPECT_EQ (countPixels (image, image.getBounds(), isMagenta), 0);
    EXPECT_EQ (countPixels (image, image.getBounds(), isYellow), 0);

    // the count of hidden bands in the modulation colour, above the ring's right edge
    const auto ringTop = centre.y - g.ringDiameter / 2.0f;
    // For this face the box starts at x = 48 + 37 - 12 = 73 and y = 3 - 4 = -1. It surrounds the
    // place of the label loosely, so the check does not hang on exact glyph positions.
    const auto labelBox = juce::Rectangle<float> (centre.x + g.ringDiameter / 2.0f - 12.0f, ringTop - 4.0f, 14.0f, 10.0f)
                              .getSmallestIntegerContainer();
    // The label is recognised by the colour from the modulation colour provider, with a tolerance
    // for antialiased edges. None of the band colours passes: red, magenta and yellow have too
    // much red, and green and blue are far off in green.
    const auto isMod = [mod] (juce::Colour c)
    { return std::abs (c.getRed() - mod.getRed()) < 40 && std::abs (c.getGreen() - mod.getGreen()) < 40 && c.getBlue() > 200; };
    EXPECT_GT (countPixels (image, labelBox, isMod), 3);

    // Three overlays fit exactly, so no count may appear. This also shows that the pixels found
    // above came from the label and not from the ring itself.
    const auto three = paintWith ({ { red, 0.5f, 0, 0 }, { green, 0.5f, 0, 0 }, { blue, 0.5f, 0, 0 } }).first;
    EXPECT_EQ (countPixels (three, labelBox, isMod), 0);
}

TEST_F (KnobTest, OverlaySegmentsRunFromTheTopCentreToTheirDepth)
{
    const juce::Colour red (255, 40, 40);
    const juce::Point<float> centre (48.0f, 40.0f);
    const auto ringRadius = Knob::geometryForSize (3).ringDiameter / 2.0f;
    const auto isRed = [] (juce::Colour c) { return dominant (c) == 'r'; };

    struct Case
    {
        float depth;
        int band;
        bool leftHalf, rightHalf; // red at A(0.25) on the left, at A(0.75) on the right
    };
    // Full depth sweeps half the track, 135 degrees to one side of the top. Depth -1 therefore
    // covers proportions 0 to 0.5 and colours the probe at 0.25, while depth 1 colours the one at
    // 0.75. A depth of 0.0009 would sweep less than 0.1 px along the ring.
    const Case cases[] = {
        { -1.0f, 0, true, false },   // back to the start of the track
        { 1.0f, 0, false, true },
        { 0.0005f, 0, false, false }, // too small to draw
        { -0.0009f, 0, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("depth " + std::to_string (c.depth));
        Knob knob (3, false, true);
        knob.setModulationOverlayProvider ([c, red] { return std::vector<Knob::ModulationOverlay> { { red, c.depth, 0, c.band } }; });
        const auto image = paintOnce (knob);
        EXPECT_EQ (isRed (pixelAt (image, centre, ringRadius, angleFor (0.25))), c.leftHalf);
        EXPECT_EQ (isRed (pixelAt (image, centre, ringRadius, angleFor (0.75))), c.rightHalf);
        if (! c.leftHalf && ! c.rightHalf)
        {
            // Two probes could miss a speck at the top centre, where a tiny segment would be, so
            // the whole image is searched.
            EXPECT_EQ (countPixels (image, image.getBounds(), isRed), 0);
        }
    }

    // an outer band lies outside the ring, and an unmodulated knob draws no bands at all
    Knob outer (3, false, true);
    outer.setModulationOverlayProvider ([red] { return std::vector<Knob::ModulationOverlay> { { red, 1.0f, 0, 1 } }; });
    const auto g = outer.getFaceGeometry();
    // The radius is limited to stay 1 px inside the face. Here 37 + 0.28 * 7 = 38.96 is just under
    // the limit of 40 - 1 = 39.
    const auto outerRadius = juce::jmin (ringRadius + 0.28f * g.ringStroke, g.size / 2.0f - 1.0f);
    const auto image = paintOnce (outer);
    EXPECT_TRUE (isRed (pixelAt (image, centre, outerRadius, angleFor (0.75))));
    // 31.5 px is where a second inner band would go. It must stay free, because an outer band does
    // not take a place in the inner stack.
    EXPECT_FALSE (isRed (pixelAt (image, centre, ringRadius - g.bandSpacing, angleFor (0.75))));
    // The overlay provider is still installed and still returns a band, so the modulated flag
    // alone has to suppress the drawing.
    outer.setModulated (false);
    EXPECT_EQ (countPixels (paintOnce (outer), outer.getLocalBounds(), isRed), 0);
}

//==============================================================================
TEST_F (KnobTest, AValueDragMovesByTravelOverTheDragExtentRightAndUpAlike)
{
    Knob knob (1, false, false);
    knob.attach (processor.state, "level");
    const auto c = knob.getFaceCentre();

    struct Case
    {
        const char* what;
        juce::Point<float> to;
        juce::ModifierKeys mods;
    };
    // Every target is 50 px of travel, counted as right plus up: the diagonal case adds 25 and 25.
    // Shift changes nothing in a value drag without a centre detent, and Ctrl starts a depth drag
    // only on a modulated knob.
    const Case cases[] = {
        { "right", c.translated (50.0f, 0.0f), left },
        { "up", c.translated (0.0f, -50.0f), left },
        { "right and up", c.translated (25.0f, -25.0f), left },
        { "with Shift", c.translated (0.0f, -50.0f), with (left, juce::ModifierKeys::shiftModifier) },
        { "with Ctrl on an unmodulated knob", c.translated (0.0f, -50.0f), with (left, juce::ModifierKeys::ctrlModifier) },
    };
    for (const auto& cs : cases)
    {
        SCOPED_TRACE (cs.what);
        processor.setValue ("level", 0.25f);
        // Comes after setValue so that the write which prepares the case is not counted as one
        // made by the knob.
        processor.resetCounts();
        // The first point is the press position itself. A drag event without travel must neither
        // move the value nor disturb the total of the next one.
        dragThrough (knob, c, { c.translated (0.0f, 0.0f), cs.to }, cs.mods);
        // 50 / 250 is 0.2 of the range, so the value goes from 0.25 to 0.45.
        EXPECT_NEAR (processor.value ("level"), 0.25 + 50.0 / pixelsPerRange, 1e-4);
        const auto n = processor.counts ("level");
        EXPECT_EQ (n.begins, 1);
        EXPECT_EQ (n.ends, 1);
        // Each write has to fall between the begin and the end of the gesture, since a host ties
        // parameter changes to the gesture around them.
        EXPECT_EQ (n.writesOutsideGesture, 0);
    }
}

TEST_F (KnobTest, CentreDetentSnapsWithinItsWidthAndAFifthOfItWithShift)
{
    Knob knob (1, true, false);
    knob.attach (processor.state, "detune"); // -1..1, 250 px for the whole range: 0.008 per pixel
    // The width is in units of the value and applies to either side of zero: 0.24 and -0.48 both
    // snap, while 0.56 is outside 0.5 and is kept as it is, without the width being subtracted.
    knob.setCentreDetent (true, 0.5);
    const auto c = knob.getFaceCentre();

    struct Case
    {
        float upPixels;
        bool shift;
        float expected;
    };
    // The travel is multiplied by 0.008 before the detent is applied. With Shift the width is 0.5
    // / 5 = 0.1, so 30 px gives 0.24 and stays, but 10 px gives 0.08 and snaps to 0.
    const Case cases[] = {
        { 30.0f, false, 0.0f },   // 0.24 is inside 0.5
        { -60.0f, false, 0.0f },  // -0.48
        { 70.0f, false, 0.56f },
        { 30.0f, true, 0.24f },   // Shift narrows the detent to 0.1
        { 10.0f, true, 0.0f },    // 0.08
        { -10.0f, true, 0.0f },
    };
    for (const auto& cs : cases)
    {
        SCOPED_TRACE ("up " + std::to_string (cs.upPixels) + (cs.shift ? " with Shift" : ""));
        // Zero is the middle of the range, so the travel alone gives the raw value.
        processor.setValue ("detune", 0.0f);
        const auto mods = cs.shift ? with (left, juce::ModifierKeys::shiftModifier) : left;
        dragThrough (knob, c, { c.translated (0.0f, -cs.upPixels) }, mods);
        EXPECT_NEAR (processor.value ("detune"), cs.expected, 1e-4);
    }

    // a range that does not straddle zero never snaps
    Knob unipolar (1, false, false);
    unipolar.attach (processor.state, "level");
    unipolar.setCentreDetent (true, 0.5);
    processor.setValue ("level", 0.25f);
    // Reusing c is fine because both knobs have the same kind and size. 10 px adds 10 / 250 =
    // 0.04, and the result of 0.29 is kept although it is below the detent width of 0.5.
    dragThrough (unipolar, c, { c.translated (0.0f, -10.0f) });
    EXPECT_NEAR (processor.value ("level"), 0.29, 1e-4);

    // and the detent does not act outside a drag
    EXPECT_DOUBLE_EQ (knob.snapValue (0.2, juce::Slider::notDragging), 0.2);
}

TEST_F (KnobTest, AltPressResetsToTheDefaultInOneGestureAndTheFollowingDragMovesNothing)
{
    Knob knob (1, false, false);
    knob.attach (processor.state, "cutoff");
    const auto c = knob.getFaceCentre();
    dragThrough (knob, c, { c.translated (0.0f, -20.0f) }); // leaves the slider's drag state behind
    processor.setValue ("cutoff", 5000.0f);
    processor.resetCounts();

    // The Alt press writes the default of 1000 and closes its gesture. The 40 px of travel after
    // it must not be taken as a drag from the stale state of the earlier one, and the release must
    // not end a second gesture.
    dragThrough (knob, c, { c.translated (0.0f, -40.0f) }, with (left, juce::ModifierKeys::altModifier));
    EXPECT_NEAR (processor.value ("cutoff"), 1000.0f, 1e-2);
    const auto n = processor.counts ("cutoff");
    EXPECT_EQ (n.begins, 1);
    EXPECT_EQ (n.ends, 1);
    EXPECT_EQ (n.writesOutsideGesture, 0);

    // a right-press opens the menu elsewhere; its drag must not move the value either
    processor.resetCounts();
    // There is no mouseDown on the knob before this drag, so it must not pick up a press position
    // or start value left from earlier drags.
    knob.mouseDrag (mouseEvent (knob, c.translated (0.0f, -80.0f), right, 1, c, true));
    knob.mouseUp (mouseEvent (knob, c.translated (0.0f, -80.0f), {}, 1, c, true));
    EXPECT_NEAR (processor.value ("cutoff"), 1000.0f, 1e-2);
    EXPECT_EQ (processor.counts ("cutoff").writes, 0);
}

TEST_F (KnobTest, DoubleClickOutsideTheValueTextResetsInOneGesture)
{
    Knob knob (1, false, false);
    knob.attach (processor.state, "cutoff");
    // Painting records where the value text lies. Without it there would be no text area to tell
    // the two double-clicks apart.
    paintOnce (knob);
    processor.setValue ("cutoff", 5000.0f);
    processor.resetCounts();

    knob.mouseDoubleClick (mouseEvent (knob, knob.getFaceCentre(), {}, 2));
    EXPECT_NEAR (processor.value ("cutoff"), 1000.0f, 1e-2);
    EXPECT_EQ (processor.counts ("cutoff").begins, 1);
    EXPECT_EQ (processor.counts ("cutoff").ends, 1);
    EXPECT_EQ (processor.counts ("cutoff").writesOutsideGesture, 0);
    // A double-click on the face resets only and must not open the editor as well.
    EXPECT_EQ (knob.getInlineEditor(), nullptr);

    // The same event over the text opens the editor instead, which is filled with the current
    // value, now the default of 1000.
    knob.mouseDoubleClick (mouseEvent (knob, knob.getValueTextArea().getCentre().toFloat(), {}, 2));
    ASSERT_NE (knob.getInlineEditor(), nullptr);
    EXPECT_EQ (knob.getInlineEditor()->getText(), "1000.00");
}

//==============================================================================
TEST_F (KnobTest, PressZonesDecideBetweenDepthDragValueDragAndReset)
{
    // A row sets up the knob and the press. Of the two hook sets, own is the knob's permanent one
    // and routing belongs to routing mode. Where picks the press point, and depthDrag says whether
    // the press must drive the depth instead of the value.
    struct Case
    {
        const char* what;
        bool modulated, ownHooks, getDepthOnly, routing;
        enum Where { centre, ring } where;
        int extraMods;
        bool depthDrag;
    };
    const Case cases[] = {
        { "ring of an unmodulated knob", false, true, false, false, Case::ring, 0, false },
        { "ring of a modulated knob", true, true, false, false, Case::ring, 0, true },
        { "centre of a modulated knob", true, true, false, false, Case::centre, 0, false },
        { "ring with only getDepth", true, false, true, false, Case::ring, 0, false },
        { "Ctrl on a modulated knob", true, true, false, false, Case::centre, juce::ModifierKeys::ctrlModifier, true },
        { "Ctrl with only getDepth", true, false, true, false, Case::centre, juce::ModifierKeys::ctrlModifier, false },
        { "Ctrl on an unmodulated knob", false, true, false, false, Case::centre, juce::ModifierKeys::ctrlModifier, false },
        { "routing mode", false, false, false, true, Case::centre, 0, true },
        { "Alt in routing mode", false, false, false, true, Case::centre, juce::ModifierKeys::altModifier, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Knob knob (1, false, c.modulated);
        knob.attach (processor.state, "level");
        DepthRecorder own, routing;
        if (c.ownHooks)
            knob.setDepthHandlers (own.get(), own.begin(), own.set(), own.end());
        // A readable depth that cannot be written is not enough for a depth drag, so ring and Ctrl
        // presses both fall back to the value drag.
        if (c.getDepthOnly)
            knob.setDepthHandlers (own.get(), {}, {}, {});
        // This knob is neither modulated nor given hooks of its own. Routing mode still turns a
        // plain press in the centre into a depth drag and takes precedence over the Alt reset.
        if (c.routing)
            knob.enterRoutingMode (5, juce::Colours::orange, routing.get(), routing.begin(), routing.set(), routing.end());

        processor.setValue ("level", 0.25f);
        processor.resetCounts();
        const auto centre = knob.getFaceCentre();
        // 22 px is the ring radius of kind 1, half its diameter of 44, so the press lands on the
        // middle of the ring stroke.
        const auto at = c.where == Case::ring ? centre.translated (0.0f, -22.0f) : centre;
        const auto mods = with (left, c.extraMods);
        knob.mouseDown (mouseEvent (knob, at, mods));
        EXPECT_EQ (knob.isDepthDragActive(), c.depthDrag);
        knob.mouseDrag (mouseEvent (knob, at.translated (0.0f, -20.0f), mods, 1, at, true));
        knob.mouseUp (mouseEvent (knob, at.translated (0.0f, -20.0f), {}, 1, at, true));

        const auto n = processor.counts ("level");
        if (c.depthDrag)
        {
            EXPECT_NEAR (processor.value ("level"), 0.25f, 1e-6) << "a depth drag leaves the value alone";
            EXPECT_EQ (n.begins, 0);
            // The gesture has to arrive at the hooks that were installed for the mode in force.
            const auto& hooks = c.routing ? routing : own;
            EXPECT_EQ (hooks.begins, 1);
            EXPECT_EQ (hooks.ends, 1);
            // 20 px upwards at 0.01 per pixel, starting from the recorder's depth of 0, gives 0.2.
            EXPECT_NEAR (hooks.depth, 0.2f, 1e-5);
        }
        else
        {
            // Here the same 20 px is a value drag: 20 / 250 = 0.08, which takes the value from
            // 0.25 to 0.33.
            EXPECT_NEAR (processor.value ("level"), 0.25 + 20.0 / pixelsPerRange, 1e-4);
            EXPECT_EQ (n.begins, 1);
            EXPECT_EQ (n.ends, 1);
            EXPECT_EQ (own.begins + routing.begins, 0);
        }
    }
}

TEST_F (KnobTest, DepthDragsMoveAHundredthPerPixelAQuarterOfThatWithShiftAndClampAtOne)
{
    struct Case
    {
        float start;
        std::vector<std::pair<float, bool>> moves; // (pixels up from the press, Shift held)
        float expected;
    };
    // The depth is the start plus the whole travel since the press times the present rate, 0.01 or
    // 0.0025 with Shift. In the case of 40 px and then 80 px with Shift, the result is 80 * 0.0025
    // = 0.2. Adding the steps up separately would give 0.4 + 0.1 = 0.5.
    const Case cases[] = {
        { 0.5f, { { 30.0f, false } }, 0.8f },
        { 0.5f, { { 250.0f, false } }, 1.0f },
        { -0.5f, { { -250.0f, false } }, -1.0f },
        { 0.0f, { { 40.0f, true } }, 0.1f },
        { 0.2f, { { -40.0f, true } }, 0.1f },
        // Shift pressed mid-drag rescales the whole travel since the press
        { 0.0f, { { 40.0f, false }, { 80.0f, true } }, 0.2f },
        { 0.0f, { { 40.0f, true }, { 60.0f, false } }, 0.6f },
        { 1.7f, { { 0.0f, false } }, 1.0f }, // the start depth is clamped too
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("start " + std::to_string (c.start));
        Knob knob (1, false, true);
        DepthRecorder hooks;
        // The recorder supplies the start depth through its get hook when the drag begins. For 1.7
        // even a drag without travel must write the clamped 1.0 back.
        hooks.depth = c.start;
        knob.setDepthHandlers (hooks.get(), hooks.begin(), hooks.set(), hooks.end());
        const auto at = knob.getFaceCentre();
        knob.mouseDown (mouseEvent (knob, at, with (left, juce::ModifierKeys::ctrlModifier)));
        for (const auto& [up, shift] : c.moves)
        {
            const auto mods = with (left, juce::ModifierKeys::ctrlModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
            knob.mouseDrag (mouseEvent (knob, at.translated (0.0f, -up), mods, 1, at, true));
        }
        // The release is reported at the press point, yet the depth stays what the last drag
        // wrote. mouseUp only closes the gesture and must not work out the depth from its own
        // position.
        knob.mouseUp (mouseEvent (knob, at, {}, 1, at, true));
        EXPECT_NEAR (hooks.depth, c.expected, 1e-5);
        EXPECT_EQ (hooks.begins, 1);
        EXPECT_EQ (hooks.ends, 1);
    }
}

TEST_F (KnobTest, ADepthDragStartsFromRoutingDepthThenFirstOverlayThenGetDepth)
{
    struct Case
    {
        const char* what;
        bool routing, overlays;
        float expected;
    };
    // The three sources hold different depths, so the result shows which one was read. Later rows
    // add a source of higher rank and leave the lower ones in place.
    const Case cases[] = {
        { "getDepth alone", false, false, 0.3f },
        { "first overlay before getDepth", false, true, -0.6f },
        { "routing depth before all", true, true, 0.9f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Knob knob (1, false, true);
        DepthRecorder own, routing;
        own.depth = 0.3f;
        routing.depth = 0.9f;
        knob.setDepthHandlers (own.get(), own.begin(), own.set(), own.end());
        // Only the first overlay counts. The second, with 0.1, would lead to 0.11 instead of
        // -0.59.
        if (c.overlays)
            knob.setModulationOverlayProvider ([] { return std::vector<Knob::ModulationOverlay> { { {}, -0.6f, 0, 0 }, { {}, 0.1f, 0, 0 } }; });
        if (c.routing)
            knob.enterRoutingMode (3, juce::Colours::orange, routing.get(), routing.begin(), routing.set(), routing.end());

        const auto at = knob.getFaceCentre();
        knob.mouseDown (mouseEvent (knob, at, with (left, juce::ModifierKeys::ctrlModifier)));
        // One pixel is the smallest step that forces a write. It adds 0.01 to the start depth, for
        // example 0.9 to 0.91, well away from the clamp.
        knob.mouseDrag (mouseEvent (knob, at.translated (0.0f, -1.0f), with (left, juce::ModifierKeys::ctrlModifier), 1, at, true));
        knob.mouseUp (mouseEvent (knob, at, {}, 1, at, true));
        const auto& written = c.routing ? routing : own;
        EXPECT_NEAR (written.depth, c.expected + 0.01f, 1e-5);
    }
}

TEST_F (KnobTest, DepthGesturesBalanceWhenRoutingModeEndsOrTheKnobGoesMidDrag)
{
    // leaving routing mode mid-drag ends the routing gesture once; the release adds nothing
    {
        Knob knob (1, false, false);
        DepthRecorder routing;
        knob.enterRoutingMode (5, juce::Colours::orange, routing.get(), routing.begin(), routing.set(), routing.end());
        const auto at = knob.getFaceCentre();
        knob.mouseDown (mouseEvent (knob, at, left));
        knob.mouseDrag (mouseEvent (knob, at.translated (0.0f, -10.0f), left, 1, at, true));
        // Leaving the mode closes the open gesture at once, because the routing hooks are about to
        // be dropped and a later release could no longer reach them.
        knob.exitRoutingMode();
        EXPECT_FALSE (knob.isDepthDragActive());
        EXPECT_FALSE (knob.isRoutingMode());
        // The button is still down, but the depth drag is over. The count of one set below shows
        // that this move no longer reaches the routing hooks.
        knob.mouseDrag (mouseEvent (knob, at.translated (0.0f, -30.0f), left, 1, at, true));
        knob.mouseUp (mouseEvent (knob, at, {}, 1, at, true));
        EXPECT_EQ (routing.begins, 1);
        EXPECT_EQ (routing.ends, 1);
        EXPECT_EQ (routing.sets, 1);
    }
    // a knob's own depth drag is not the routing mode's to end
    {
        Knob knob (1, false, true);
        DepthRecorder own, routing;
        knob.setDepthHandlers (own.get(), own.begin(), own.set(), own.end());
        knob.enterRoutingMode (0, juce::Colours::orange, routing.get(), routing.begin(), routing.set(), routing.end());
        EXPECT_FALSE (knob.isRoutingMode()) << "source 0 installs the hooks without routing";
        const auto at = knob.getFaceCentre();
        // Without routing mode the Ctrl press goes by the knob's own modulation, so it opens its
        // gesture on the own hooks and not on the routing ones.
        knob.mouseDown (mouseEvent (knob, at, with (left, juce::ModifierKeys::ctrlModifier)));
        knob.exitRoutingMode();
        knob.mouseUp (mouseEvent (knob, at, {}, 1, at, true));
        // The gesture is closed through the hooks that opened it, and only once. The routing
        // hooks, though installed during the press, see neither a begin nor an end.
        EXPECT_EQ (own.begins, 1);
        EXPECT_EQ (own.ends, 1);
        EXPECT_EQ (routing.begins + routing.ends, 0);
    }
    // the editor closing mid-drag must not leave the host inside a gesture
    {
        // Declared outside the inner block because the knob's destructor still calls the end hook,
        // which writes into this recorder.
        DepthRecorder own;
        {
            Knob knob (1, false, true);
            knob.setDepthHandlers (own.get(), own.begin(), own.set(), own.end());
            knob.mouseDown (mouseEvent (knob, knob.getFaceCentre(), with (left, juce::ModifierKeys::ctrlModifier)));
        }
        EXPECT_EQ (own.begins, 1);
        EXPECT_EQ (own.ends, 1);
    }
}

//==============================================================================
TEST_F (KnobTest, TheTimerRunsOnlyWhileThePulseOrMidiLearnIs)
{
    Knob knob (1, false, true);
    EXPECT_FALSE (knob.isTimerRunning());

    knob.setMidiLearnArmed (true);
    EXPECT_TRUE (knob.isTimerRunning());
    // A tick while MIDI learn is armed must not stop the timer for want of a pulse; it must also
    // cope with a knob that was never painted.
    knob.timerCallback();
    knob.setMidiLearnArmed (false);
    EXPECT_FALSE (knob.isTimerRunning());

    // the pulse keeps the timer through a disarm of MIDI learn
    knob.pulse();
    // Arming and disarming during a pulse must not stop the timer, which the two features share.
    // It may stop only when neither needs it.
    knob.setMidiLearnArmed (true);
    knob.setMidiLearnArmed (false);
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_TRUE (knob.isPulseActive());

    // When a paint notices the end of the pulse before the timer does, the timer must still stop.
    juce::Thread::sleep (1020);
    paintOnce (knob);
    EXPECT_FALSE (knob.isPulseActive());
    // The pulse is already marked as finished, so a callback that stopped the timer only on seeing
    // the change from active to finished would leave it running for good.
    knob.timerCallback();
    EXPECT_FALSE (knob.isTimerRunning());

    // with MIDI learn armed the timer outlives the pulse
    knob.setMidiLearnArmed (true);
    knob.pulse();
    juce::Thread::sleep (1020);
    // This time the callback itself notices the end of the pulse. It has to clear the pulse and
    // still leave the timer running for MIDI learn.
    knob.timerCallback();
    EXPECT_FALSE (knob.isPulseActive());
    EXPECT_TRUE (knob.isTimerRunning());
    knob.setMidiLearnArmed (false);
    EXPECT_FALSE (knob.isTimerRunning());
}

//==============================================================================
TEST_F (KnobTest, RebindingNeverWritesTheNewParametersValueIntoTheOldOne)
{
    processor.setValue ("cutoff", 5000.0f);
    processor.setValue ("level", 0.75f);
    Knob knob (1, false, false);
    knob.attach (processor.state, "cutoff");
    // Attaching pulls the parameter's value into the knob, not the other way round.
    EXPECT_NEAR (knob.getValue(), 5000.0, 1e-2);
    processor.resetCounts();

    // The old binding has to be gone before the knob takes on 0.75. If it were still listening,
    // the change of value and range would be written into cutoff.
    knob.attach (processor.state, "level");
    EXPECT_NEAR (processor.value ("cutoff"), 5000.0f, 1e-2);
    EXPECT_EQ (processor.counts ("cutoff").writes, 0);
    EXPECT_NEAR (knob.getValue(), 0.75, 1e-6);

    const auto c = knob.getFaceCentre();
    // 25 px adds 0.1, so level goes from 0.75 to 0.85 and cutoff must not hear of it.
    dragThrough (knob, c, { c.translated (0.0f, -25.0f) });
    EXPECT_NEAR (processor.value ("level"), 0.85f, 1e-4);
    EXPECT_EQ (processor.counts ("cutoff").writes, 0);

    // an id the tree does not know leaves the knob unbound rather than crashing
    knob.attach (processor.state, "noSuchParameter");
    // The notification is sent synchronously, so a binding to level that had survived would have
    // written 0.1 before the next line reads it.
    knob.setValue (0.1, juce::sendNotificationSync);
    EXPECT_NEAR (processor.value ("level"), 0.85f, 1e-4);
}

//==============================================================================
TEST_F (KnobTest, InlineEntryCommitsOnceInOneGestureAndClosesOnALaterTurn)
{
    Knob knob (1, false, false);
    knob.attach (processor.state, "cutoff");
    // Divides by 1000 for display, so the default of 1000 appears as "1.00 kHz". Typed text has to
    // survive the way back, with "2.5 kHz" read as 2500.
    knob.setValueFormatter ([] (double v) { return juce::String (v / 1000.0, 2) + " kHz"; });

    knob.beginInlineEdit();
    EXPECT_EQ (knob.getInlineEditor(), nullptr) << "nothing to edit before the value row was painted";

    paintOnce (knob);
    knob.beginInlineEdit();
    auto* editor = knob.getInlineEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "1.00 kHz");
    EXPECT_EQ (editor->getBounds(), knob.getValueTextArea().getIntersection (knob.getLocalBounds()))
        << "over the value row, inside the knob, which would cut it off";
    // Turns null when the editor is deleted, which lets the test see the moment of destruction
    // without touching freed memory.
    juce::Component::SafePointer<juce::TextEditor> watch (editor);

    processor.resetCounts();
    editor->setText ("2.5 kHz");
    // Copied before Return is handled, so the callback can be run afterwards in the way a late
    // focus change would.
    const auto lateFocusLoss = editor->onFocusLost;
    // The knob forgets the editor and takes it off the component tree at once, but the object must
    // live on: its own callback is still on the call stack.
    editor->onReturnKey();
    EXPECT_EQ (knob.getInlineEditor(), nullptr);
    EXPECT_NE (watch.getComponent(), nullptr) << "destroyed inside its own callback";
    EXPECT_EQ (watch->getParentComponent(), nullptr);

    // the focus loss that follows Return reports the text again
    editor->setText ("9 kHz");
    // The new text makes a second commit visible, as it would change the value to 9000 and raise
    // the write count to two.
    lateFocusLoss();
    EXPECT_NEAR (processor.value ("cutoff"), 2500.0f, 1e-2);
    const auto n = processor.counts ("cutoff");
    EXPECT_EQ (n.writes, 1);
    EXPECT_EQ (n.begins, 1);
    EXPECT_EQ (n.ends, 1);
    EXPECT_EQ (n.writesOutsideGesture, 0);

    // Running the message loop gives the postponed deletion its turn. The raw editor pointer must
    // not be used after this.
    pumpFor (30);
    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST_F (KnobTest, InlineEntryCancelAndUnparsableTextLeaveTheValue)
{
    Knob knob (1, false, false);
    knob.attach (processor.state, "cutoff");
    paintOnce (knob);
    processor.resetCounts();

    // Escape, then the focus loss it causes
    knob.beginInlineEdit();
    auto* editor = knob.getInlineEditor();
    editor->setText ("440 Hz");
    // Escape closes the editor, which makes it lose the focus. The focus handler normally commits,
    // so it has to know that the entry was already cancelled, or 440 would be written.
    const auto lateFocusLoss = editor->onFocusLost;
    editor->onEscapeKey();
    EXPECT_EQ (knob.getInlineEditor(), nullptr);
    lateFocusLoss();

    // text that is no value
    knob.beginInlineEdit();
    // Return on text without a number closes the editor without a write and without an empty
    // gesture around nothing.
    knob.getInlineEditor()->setText ("abc");
    knob.getInlineEditor()->onReturnKey();

    EXPECT_NEAR (processor.value ("cutoff"), 1000.0f, 1e-2);
    EXPECT_EQ (processor.counts ("cutoff").writes, 0);
    EXPECT_EQ (processor.counts ("cutoff").begins, 0);

    // a value beyond the range is clamped
    knob.beginInlineEdit();
    // The suffix multiplies by 1000, so this is 50000, which is held at the upper end of the
    // range, 20000.
    knob.getInlineEditor()->setText ("50k");
    knob.getInlineEditor()->onReturnKey();
    EXPECT_NEAR (processor.value ("cutoff"), 20000.0f, 1e-2);

    // a second opening replaces the first editor
    knob.beginInlineEdit();
    juce::Component::SafePointer<juce::TextEditor> first (knob.getInlineEditor());
    knob.beginInlineEdit();
    EXPECT_NE (knob.getInlineEditor(), first.getComponent());
    // The call goes through the safe pointer, so the replaced editor has to be kept until a later
    // turn of the message loop, like one that was closed by Return.
    first->onReturnKey(); // the replaced editor can no longer commit
    EXPECT_NEAR (processor.value ("cutoff"), 20000.0f, 1e-2);
}

//==============================================================================
TEST_F (KnobTest, ContextMenuItemsFollowTheInstalledHooks)
{
    const juce::StringArray sources { "LFO 1", "Env" };
    const juce::String modulation = juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %");
    // describeMenu turns a menu into lines of text: an item is its id and label, "#" marks a
    // heading, "---" a separator, "[custom]" a custom component and ">" a submenu with its items
    // in brackets. Source ids count up from 101 in the order of the names.
    const auto sub = juce::String ("> Modulate from (101 LFO 1, 102 Env)");
    const std::vector<juce::String> valueItems { "3 Reset to default", "4 Copy value", "5 Paste value", "6 Enter value..." };
    const auto plus = [] (std::vector<juce::String> a, std::vector<juce::String> b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };

    // install sets up the hooks on a fresh knob, and expected is the whole menu from top to
    // bottom, so missing, extra and misplaced entries all fail.
    struct Case
    {
        const char* what;
        std::function<void (Knob&)> install;
        std::vector<juce::String> expected;
    };
    // Installs all four hooks, which the depth item needs: without a set hook there is nothing for
    // it to write to.
    const auto fullDepth = [] (Knob& k) { k.setDepthHandlers ([] { return 0.35f; }, [] {}, [] (float) {}, [] {}); };
    // The modulation part needs a source handler, and without one it is left out entirely, even if
    // text and depth hooks exist. The heading needs a text that is not blank; the depth item also
    // needs a set hook, and "Remove modulation" a clear handler. The four value items are present
    // in every case.
    const Case cases[] = {
        { "no hooks", [] (Knob&) {}, valueItems },
        { "sources without a modulation text",
          [&] (Knob& k)
          {
              k.setModulationSources (sources, [] (int) {});
              k.setModulationTooltipProvider ([] { return juce::String(); }, [] {});
              fullDepth (k);
          },
          plus ({ sub }, valueItems) },
        { "a routed control",
          [&] (Knob& k)
          {
              k.setModulationSources (sources, [] (int) {});
              k.setModulationTooltipProvider ([modulation] { return modulation; }, [] {});
              fullDepth (k);
          },
          plus ({ "# " + modulation, "300 [custom]", "---", sub, "8 Remove modulation", "---" }, valueItems) },
        { "routed, without setDepth and clear",
          [&] (Knob& k)
          {
              k.setModulationSources (sources, [] (int) {});
              k.setModulationTooltipProvider ([modulation] { return modulation; }, {});
              k.setDepthHandlers ([] { return 0.35f; }, {}, {}, {});
          },
          plus ({ "# " + modulation, sub, "---" }, valueItems) },
        { "a modulation text but no source handler",
          [&] (Knob& k)
          {
              k.setModulationSources (sources, {});
              k.setModulationTooltipProvider ([modulation] { return modulation; }, [] {});
              fullDepth (k);
          },
          valueItems },
        { "MIDI learn and reveal",
          [] (Knob& k)
          {
              k.setMidiLearnHandler ([] {});
              k.setRevealInMatrixHandler ([] {});
          },
          plus (plus ({ "2 MIDI learn" }, valueItems), { "---", "7 Reveal in matrix" }) },
        { "MIDI learn armed",
          [] (Knob& k)
          {
              k.setMidiLearnHandler ([] {});
              k.setMidiLearnArmed (true);
          },
          plus ({ "2 Cancel MIDI learn" }, valueItems) },
        { "an extension",
          [] (Knob& k) { k.contextMenuExtender = [] (juce::PopupMenu& m) { m.addItem (900, "Extra"); }; },
          plus (valueItems, { "---", "900 Extra" }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Knob knob (1, false, true);
        c.install (knob);
        const auto menu = knob.buildContextMenu();
        const auto lines = describeMenu (menu);
        EXPECT_EQ (lines, c.expected) << juce::StringArray (lines.data(), (int) lines.size()).joinIntoString (" | ");
    }
}

TEST_F (KnobTest, MenuResultsActOnTheirItems)
{
    Knob knob (1, false, false);
    knob.attach (processor.state, "cutoff");
    int chosen = 0, cleared = 0, learned = 0, revealed = 0;
    knob.setModulationSources ({ "LFO 1", "Env", "Key" }, [&] (int i) { chosen = i; });
    knob.setModulationTooltipProvider ([] { return juce::String ("Modulating: Env"); }, [&] { ++cleared; });
    knob.setMidiLearnHandler ([&] { ++learned; });
    knob.setRevealInMatrixHandler ([&] { ++revealed; });

    // Ids count from zero, but the handler gets a number that starts at one: firstSource + 2 is
    // the third name and arrives as 3.
    knob.handleMenuResult (menu_item::firstSource + 2);
    EXPECT_EQ (chosen, 3);
    EXPECT_TRUE (knob.isModulated()) << "marked before the glue's next update";
    // With three names the last valid id is firstSource + 2. This one must be ignored, not passed
    // on as source 4.
    knob.handleMenuResult (menu_item::firstSource + 3); // beyond the names
    EXPECT_EQ (chosen, 3);

    knob.handleMenuResult (menu_item::removeModulation);
    EXPECT_EQ (cleared, 1);
    EXPECT_FALSE (knob.isModulated());
    knob.handleMenuResult (menu_item::midiLearn);
    knob.handleMenuResult (menu_item::revealInMatrix);
    EXPECT_EQ (learned, 1);
    EXPECT_EQ (revealed, 1);

    processor.setValue ("cutoff", 7000.0f);
    processor.resetCounts();
    // A popup menu reports 0 when it is dismissed without a choice. The depth id does nothing here
    // either, because that item writes through its own drag.
    knob.handleMenuResult (0);
    knob.handleMenuResult (menu_item::depth);
    EXPECT_EQ (processor.counts ("cutoff").writes, 0);
    knob.handleMenuResult (menu_item::resetToDefault);
    EXPECT_NEAR (processor.value ("cutoff"), 1000.0f, 1e-2);
    EXPECT_EQ (processor.counts ("cutoff").begins, 1);
    EXPECT_EQ (processor.counts ("cutoff").ends, 1);
    EXPECT_EQ (processor.counts ("cutoff").writesOutsideGesture, 0);

    // The editor needs the position of the value row, which is known only after a paint.
    paintOnce (knob);
    knob.handleMenuResult (menu_item::enterValue);
    EXPECT_NE (knob.getInlineEditor(), nullptr);
}

TEST_F (KnobTest, TheDepthItemShowsTheClampedDepthAndEndsItsGestureIfTheMenuGoesMidDrag)
{
    Knob knob (1, false, true);
    DepthRecorder hooks;
    hooks.depth = 1.7f;
    knob.setModulationSources ({ "LFO 1" }, [] (int) {});
    knob.setModulationTooltipProvider ([] { return juce::String ("Modulating: LFO 1"); }, {});
    knob.setDepthHandlers (hooks.get(), hooks.begin(), hooks.set(), hooks.end());

    {
        // The menu keeps its custom item alive, so leaving this block destroys the item while the
        // knob and the recorder are still there.
        const auto menu = knob.buildContextMenu();
        auto* item = customItem (menu, menu_item::depth);
        ASSERT_NE (item, nullptr);
        int w = 0, h = 0;
        item->getIdealSize (w, h);
        EXPECT_EQ (w, 200);
        EXPECT_EQ (h, 24);
        // If this were true, a click on the item would count as choosing it and close the menu, so
        // the depth could not be dragged.
        EXPECT_FALSE (item->isTriggeredAutomatically());

        // a press begins the gesture and writes the depth under the pointer: left end -1,
        // centre 0, right end +1 on a track inset 8 px each side
        item->setSize (216, 24);
        item->mouseDown (mouseEvent (*item, { 8.0f, 12.0f }, left));
        EXPECT_FLOAT_EQ (hooks.depth, -1.0f);
        item->mouseDrag (mouseEvent (*item, { 108.0f, 12.0f }, left, 1, { 8.0f, 12.0f }, true));
        EXPECT_FLOAT_EQ (hooks.depth, 0.0f);
        item->mouseDrag (mouseEvent (*item, { 158.0f, 12.0f }, left, 1, { 8.0f, 12.0f }, true));
        EXPECT_FLOAT_EQ (hooks.depth, 0.5f);
        item->mouseDrag (mouseEvent (*item, { 400.0f, 12.0f }, left, 1, { 8.0f, 12.0f }, true));
        EXPECT_FLOAT_EQ (hooks.depth, 1.0f);
        EXPECT_EQ (hooks.begins, 1);
        // The gesture stays open across all three drag events and is still open when the block
        // ends, with no mouseUp sent.
        EXPECT_EQ (hooks.ends, 0);
    } // the menu and its item go away mid-drag

    // Destroying the item has to end the gesture exactly once, or the receiver would go on waiting
    // for its end.
    EXPECT_EQ (hooks.begins, 1);
    EXPECT_EQ (hooks.ends, 1);
}

//==============================================================================
TEST_F (KnobTest, DropDescriptionsMapToSourceIds)
{
    // A description is either one of seven exact names or an int from 1 to 7, and anything else
    // gives 0. Case and trailing spaces count, so "LFO1" and "lfo1 " are refused, and a double is
    // not taken for an int even when its value is whole.
    struct Case
    {
        juce::var description;
        int id;
    };
    const Case cases[] = {
        { "velocity", 1 }, { "key", 2 }, { "modwheel", 3 }, { "aftertouch", 4 }, { "lfo1", 5 }, { "dcw1Env", 6 },
        { "dcw2Env", 7 },  { 5, 5 },     { 1, 1 },          { 7, 7 },            { 8, 0 },      { 0, 0 },
        { -3, 0 },         { "LFO1", 0 }, { "lfo1 ", 0 },   { "", 0 },           { 5.0, 0 },    { juce::var(), 0 },
        { "filterEnv", 0 }, { juce::var (juce::Array<juce::var> { "lfo1" }), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dragSourceId (c.description), c.id) << c.description.toString();
}

TEST_F (KnobTest, ADropIsAcceptedOnlyByAModulatableKnobAndOnlyAHandlerThatAcceptsMarksIt)
{
    Knob knob (1, false, false);
    juce::Label source;
    // Wraps a description the way a drag would deliver it. The label merely stands as the
    // component the drag came from.
    const auto details = [&] (juce::var d) { return juce::DragAndDropTarget::SourceDetails (d, &source, {}); };

    EXPECT_FALSE (knob.isInterestedInDragSource (details ("lfo1")));
    knob.setModulatable (true);
    EXPECT_TRUE (knob.isInterestedInDragSource (details ("lfo1")));
    // An int description works like a name, so callers may drag either form.
    EXPECT_TRUE (knob.isInterestedInDragSource (details (3)));
    EXPECT_FALSE (knob.isInterestedInDragSource (details ("LFO1")));
    EXPECT_FALSE (knob.isInterestedInDragSource (details (8)));

    knob.itemDragEnter (details ("lfo1"));
    EXPECT_TRUE (knob.isDragOver());
    knob.itemDragExit (details ("lfo1"));
    EXPECT_FALSE (knob.isDragOver());

    // a refusing handler changes nothing but the drag-over mark
    std::vector<int> offered;
    // The handler captures this by reference, so changing it later switches the same installed
    // handler from refusing to accepting.
    auto accept = false;
    knob.setSourceDropHandler ([&] (int id)
    {
        offered.push_back (id);
        return accept;
    });
    knob.itemDragEnter (details ("lfo1"));
    // A drop ends the hover whatever the handler answers, because no itemDragExit follows it.
    knob.itemDropped (details ("lfo1"));
    EXPECT_FALSE (knob.isDragOver());
    EXPECT_FALSE (knob.isModulated());
    EXPECT_FALSE (knob.isPulseActive());

    accept = true;
    // The handler alone decides: its true marks the knob as modulated and starts the pulse, which
    // in turn needs the timer.
    knob.itemDropped (details ("dcw2Env"));
    // Both drops reached the handler, the refused one too, with their names already mapped: "lfo1"
    // to 5 and "dcw2Env" to 7.
    EXPECT_EQ (offered, (std::vector<int> { 5, 7 }));
    EXPECT_TRUE (knob.isModulated());
    EXPECT_TRUE (knob.isPulseActive());
    EXPECT_TRUE (knob.isTimerRunning());

    // turning modulatable off clears the marks
    knob.setDropHighlight (true, juce::Colours::red);
    knob.itemDragEnter (details ("lfo1"));
    // Comes while a drag is over the knob. No exit call is needed to clear the hover mark, which
    // would otherwise stay on a knob that no longer takes drops.
    knob.setModulatable (false);
    EXPECT_FALSE (knob.isDragOver());
}

//==============================================================================
TEST_F (KnobTest, TooltipAppendsTheRoutingOrModulationTextToTheOwnersTooltip)
{
    Knob knob (1, false, false);
    const auto modulation = juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %");
    knob.setModulationTooltipProvider ([modulation] { return modulation; }, {});

    knob.setTooltip ("Cutoff frequency");
    EXPECT_EQ (knob.getTooltip(), "Cutoff frequency") << "not modulated: no suffix";

    knob.setModulated (true);
    EXPECT_EQ (knob.getTooltip(), "Cutoff frequency\n" + modulation + "  -  Cmd-drag to adjust, right-click for slots");

    // The knob is still modulated, but the routing text replaces the modulation text and is not
    // added to it. A get and a set hook are enough to enter the mode; begin and end may be left
    // empty.
    knob.enterRoutingMode (5, juce::Colours::orange, [] { return 0.0f; }, {}, [] (float) {}, {});
    EXPECT_EQ (knob.getTooltip(), "Cutoff frequency\nRouting mode - drag to set depth, Esc to exit");
    // Without a tooltip from the owner the line break is dropped too, so the text does not start
    // with a blank line.
    knob.setTooltip ({});
    EXPECT_EQ (knob.getTooltip(), "Routing mode - drag to set depth, Esc to exit");

    knob.exitRoutingMode();
    knob.setTooltip ("Cutoff frequency");
    // The knob is still marked as modulated. A provider with nothing to say must leave the owner's
    // text untouched, with no trailing line break and no hint about dragging.
    knob.setModulationTooltipProvider ([] { return juce::String(); }, {});
    EXPECT_EQ (knob.getTooltip(), "Cutoff frequency");
}
