/*
 * Drives the inline chips (slider, toggle and readout) against a tree of real parameters and
 * checks both directions of the binding. A user's action must reach the parameter as one complete
 * gesture, and a host's change must reach the chip without being written back. Gesture counters
 * are set up after a chip is attached, so they count what the step under test does and not the
 * binding before it. Changes that arrive through the message loop are waited for by pumping it.
 * The drawing tests paint a chip into an image and look at single pixels, under a theme they set
 * themselves because the current theme is shared by all tests.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/InlineChips.h"

#include <gtest/gtest.h>

using namespace varrin;
using namespace varrin::widgets;
using varrin::test::GestureCounter;
using varrin::test::paintOnce;
using varrin::test::pumpFor;
using varrin::test::pumpUntil;
using varrin::test::setFromAnotherThread;

namespace
{
// Each test gets its own tree with the parameters at their starting values. Chips are locals of
// the test body, so they are gone before the tree they are attached to.
class ChipTest : public ::testing::Test
{
protected:
    varrin::test::ControlTree tree;

    // Types into the chip's open entry and presses a key, as the user would.
    static void typeAndPress (InlineChipSlider& chip, const juce::String& text, int keyCode)
    {
        // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
        // next line.
        ASSERT_NE (chip.getValueEditor(), nullptr);
        chip.getValueEditor()->setText (text, false);
        chip.getValueEditor()->keyPressed (juce::KeyPress (keyCode));
        // The entry closes on a later turn of the message loop. Waiting for it here lets the
        // caller read the parameter at once and open the next entry.
        ASSERT_TRUE (pumpUntil ([&chip] { return chip.getValueEditor() == nullptr; }));
    }
};

// Adds up the differences of the three channels and ignores alpha. A tolerance of 120 therefore
// allows, for example, 40 in each channel.
bool near (juce::Colour a, juce::Colour b, int tolerance = 40)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue())
           <= tolerance;
}
} // namespace

TEST_F (ChipTest, ASliderChipTakesItsParametersRangeAndFollowsHostChangesOnTheMessageThread)
{
    InlineChipSlider chip ("glide");
    EXPECT_EQ (chip.getValueText(), "0.00") << "unbound: 0..1 with two decimals";
    chip.attach (tree.state, "glide");
    EXPECT_EQ (chip.getMinimum(), 0.0);
    EXPECT_EQ (chip.getMaximum(), 2000.0);
    EXPECT_DOUBLE_EQ (chip.getValue(), 120.0);

    // Parameters take normalised values: 0.25 of the range 0..2000 is 500.
    setFromAnotherThread (tree.parameter ("glide"), 0.25f);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (chip.getValue() - 500.0) < 1e-3; }));

    chip.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; });
    EXPECT_EQ (chip.getValueText(), "500 ms");
    // A null formatter brings back the plain number with two decimals.
    chip.setValueFormatter (nullptr);
    EXPECT_EQ (chip.getValueText(), "500.00");
}

TEST_F (ChipTest, RebindingNeverWritesIntoTheParameterTheChipLeaves)
{
    // The chip's range shrinks from 0..2000 to 0..1: an old attachment still listening would
    // write the clamped value into glide.
    InlineChipSlider slider ("x");
    slider.attach (tree.state, "glide");
    // Counting starts once the chip is bound to glide, so a write seen here can come only from the
    // move to gain.
    GestureCounter glide (tree.parameter ("glide"));
    slider.attach (tree.state, "gain");
    EXPECT_FLOAT_EQ (tree.value ("glide"), 120.0f);
    EXPECT_EQ (glide.writes, 0);
    EXPECT_EQ (glide.begins, 0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);

    // the toggle's new attachment sets its state with a click notification
    InlineChipToggle toggle ("x");
    toggle.attach (tree.state, "legato");
    // Legato starts on and delayOn is off, so rebinding really flips the button. With equal states
    // a stray write could go unnoticed.
    ASSERT_TRUE (toggle.getToggleState());
    GestureCounter legato (tree.parameter ("legato"));
    toggle.attach (tree.state, "delayOn");
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (tree.parameter ("legato").getValue(), 1.0f);
    EXPECT_EQ (legato.writes, 0);

    // an unknown id leaves the chip unbound, and the old parameter alone
    GestureCounter delay (tree.parameter ("delayOn"));
    toggle.attach (tree.state, "nothing");
    slider.attach (tree.state, "nothing");
    EXPECT_FALSE (toggle.isAttached());
    EXPECT_FALSE (slider.isAttached());
    EXPECT_EQ (delay.writes, 0);
}

TEST_F (ChipTest, ATypedValueIsOneGestureAndNothingElseWritesOrCloses)
{
    InlineChipSlider chip ("glide");
    chip.setSize (120, 28);
    chip.beginValueEntry();
    EXPECT_EQ (chip.getValueEditor(), nullptr) << "an unbound chip opens no entry";

    chip.attach (tree.state, "glide");
    chip.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; });
    GestureCounter glide (tree.parameter ("glide"));

    chip.beginValueEntry();
    ASSERT_NE (chip.getValueEditor(), nullptr);
    EXPECT_EQ (chip.getValueEditor()->getText(), "120 ms");
    EXPECT_EQ (chip.getValueEditor()->getBounds(), chip.getLocalBounds());
    // The parameter holds milliseconds, so 1.5 s has to arrive as 1500.
    typeAndPress (chip, "1.5 s", juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (tree.value ("glide"), 1500.0f) << "seconds as written, into the parameter's milliseconds";
    EXPECT_TRUE (glide.balanced (1));

    struct Case
    {
        juce::String typed;
        int key;
    };
    const Case leaveAlone[] = {
        { "fast", juce::KeyPress::returnKey },   // does not parse
        { "900", juce::KeyPress::escapeKey },    // cancelled
        { "1500", juce::KeyPress::returnKey },   // the value it already has
    };
    // The count stays at the one gesture of the entry above: none of these may open another, not
    // even one that writes the same value.
    for (const auto& c : leaveAlone)
    {
        chip.beginValueEntry();
        typeAndPress (chip, c.typed, c.key);
        EXPECT_FLOAT_EQ (tree.value ("glide"), 1500.0f) << c.typed;
        EXPECT_TRUE (glide.balanced (1)) << c.typed;
    }

    chip.beginValueEntry();
    typeAndPress (chip, "9000", juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (tree.value ("glide"), 2000.0f) << "clamped to the range";
    // One gesture for 1.5 s and one for the clamped 9000.
    EXPECT_TRUE (glide.balanced (2));
}

// A chip of few steps (the octave's seven) moves by how far the pointer travels, never to where
// the press landed: a click anywhere on it changes nothing, nor does a wobble of a few pixels, and
// a drag steps the value inside one gesture.
TEST_F (ChipTest, AChipOfFewStepsMovesByTheDragsTravelNeverToWhereItWasPressed)
{
    struct Case
    {
        const char* what;
        float pressY, dragBy; // pixels, down is positive
        int direction;        // of the value's move: 0 none
    };
    const Case cases[] = {
        { "a click at its top", 2.0f, 0.0f, 0 },
        { "a click at its middle", 22.0f, 0.0f, 0 },
        { "a click at its bottom", 41.0f, 0.0f, 0 },
        { "a wobble up", 22.0f, -3.0f, 0 },
        { "a drag up", 22.0f, -60.0f, 1 },
        { "a drag down from its top", 2.0f, 60.0f, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Puts the octave back to 0 before the chip and the counter exist, so every case starts
        // from the same value and the reset is not counted.
        tree.setValue ("octave", 0.0f);
        InlineChipSlider chip ("oct");
        chip.setSize (96, 44); // as the header's chips are
        chip.attach (tree.state, "octave");
        GestureCounter octave (tree.parameter ("octave"));

        const juce::Point<float> press { 48.0f, c.pressY };
        // Two moves, to half the travel and then all of it, make one drag. The value may step on
        // both, yet inside a single gesture.
        varrin::test::dragThrough (chip, press, { press.translated (0.0f, c.dragBy / 2.0f), press.translated (0.0f, c.dragBy) });
        const auto moved = tree.value ("octave");
        // The difference of the two comparisons is the sign of the move: -2 gives 0 - 1 = -1, and
        // 0 gives 0.
        EXPECT_EQ ((moved > 0.0f) - (moved < 0.0f), c.direction) << "moved by " << moved;
        // Holds for the plain clicks as well: a press that changes nothing still begins and ends
        // one gesture.
        EXPECT_TRUE (octave.balanced (1)) << octave.begins << " begins, " << octave.writesOutsideGesture << " writes outside";
    }
}

TEST_F (ChipTest, ToggleChipWritesItsBoolAsOneGestureAndFollowsTheHost)
{
    InlineChipToggle chip ("legato");
    EXPECT_EQ (chip.getValueText(), "OFF");
    chip.attach (tree.state, "legato");
    EXPECT_EQ (chip.getValueText(), "ON");
    GestureCounter legato (tree.parameter ("legato"));

    // JUCE delivers this click through the message queue, so the parameter is read after the
    // gesture's end has been seen.
    chip.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return legato.ends == 1; }));
    EXPECT_EQ (tree.parameter ("legato").getValue(), 0.0f);
    EXPECT_TRUE (legato.balanced (1));

    setFromAnotherThread (tree.parameter ("legato"), 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return chip.getToggleState(); }));
    // Leaves time for a write-back to turn up, which would make the count below 3.
    pumpFor (50);
    EXPECT_EQ (legato.writes, 2) << "the click and the host; following the host writes nothing back";
    EXPECT_EQ (legato.begins, 1);

    chip.setStateFormatter ([] (bool on) { return on ? "mono" : "retrig"; });
    EXPECT_EQ (chip.getValueText(), "mono");
}

TEST_F (ChipTest, AnOnToggleShowsTheAccentBarAndItsSwitchDotAtTheRight)
{
    setCurrentTheme (defaultTheme());
    const auto& theme = currentTheme();
    InlineChipToggle chip ("legato");
    chip.attach (tree.state, "legato");
    chip.setSize (120, 28);

    // the switch track is 14 x 7 at 19 px from the right edge, its dot 3.5 px in from one end
    const auto dotRight = juce::Point<int> (120 - 19 + 14 - 4, 14), dotLeft = juce::Point<int> (120 - 19 + 3, 14);
    auto on = paintOnce (chip);
    EXPECT_TRUE (near (on.getPixelAt (60, 0), theme.colour (ColourRole::accentPrimary), 120)) << "accent bar";
    // Compares the track's two ends with each other, so the test depends on the dot being the
    // brighter spot and not on exact colours.
    EXPECT_GT (on.getPixelAt (dotRight.x, dotRight.y).getBrightness(), on.getPixelAt (dotLeft.x, dotLeft.y).getBrightness());

    tree.parameter ("legato").setValueNotifyingHost (0.0f);
    // No pumping is needed here: the change is made on the message thread, and the chip follows at
    // once.
    ASSERT_FALSE (chip.getToggleState());
    auto off = paintOnce (chip);
    EXPECT_FALSE (near (off.getPixelAt (60, 0), theme.colour (ColourRole::accentPrimary), 120)) << "no bar";
    EXPECT_GT (off.getPixelAt (dotLeft.x, dotLeft.y).getBrightness(), off.getPixelAt (dotRight.x, dotRight.y).getBrightness());
}

TEST_F (ChipTest, AReadoutDrawsOnlyItsTextsInItsOwnColourWhateverTheTheme)
{
    setCurrentTheme (defaultTheme());
    InlineChipReadout readout ("cpu");
    readout.setSize (120, 24);
    bool self = true, children = true;
    readout.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    InlineChipReadout blank ("");
    blank.setSize (120, 24);
    const auto image = paintOnce (blank);
    // Every third pixel each way is enough to find a background or a border of any size.
    for (int y = 0; y < 24; y += 3)
        for (int x = 0; x < 120; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "no surface at " << x << ", " << y;

    // a run of wide glyphs at the right: the value colour there, also after a theme change
    readout.setValueText ("WWWWWW");
    readout.setValueColour (juce::Colours::red);
    auto light = defaultTheme();
    // Blue marks the theme's own text colour: a readout that fell back to it would show up in the
    // blue count.
    light.colours[ColourRole::textPrimary] = juce::Colours::blue;
    setCurrentTheme (light);
    const auto drawn = paintOnce (readout);
    int red = 0, blue = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 60; x < 112; ++x)
        {
            const auto p = drawn.getPixelAt (x, y);
            // Counts nearly pure, mostly opaque pixels. The blended edges of the glyphs fall into
            // neither count.
            red += p.getAlpha() > 128 && p.getRed() > 200 && p.getBlue() < 60 ? 1 : 0;
            blue += p.getAlpha() > 128 && p.getBlue() > 200 && p.getRed() < 60 ? 1 : 0;
        }
    // Restored before the expectations, so the altered theme does not reach later tests whatever
    // the outcome.
    setCurrentTheme (defaultTheme());
    EXPECT_GT (red, 20);
    EXPECT_EQ (blue, 0);
}
