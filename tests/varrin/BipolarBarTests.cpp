/*
 * Drives a BipolarBar by calling its mouse and key handlers directly and compares the callbacks it
 * makes with an expected line of words. The fixture hooks up the three callbacks, makes the bar
 * interactive and paints it once; take() then returns what was recorded since the last call and
 * empties the record. Input is expected to come out as a start, a value if it changed, and an end.
 * Painting matters because it lays out the value text, whose bounds the typing tests aim at, and
 * closing the text editor needs the message loop pumped.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/widgets/BipolarBar.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::paintOnce;
using varrin::test::left;
using varrin::test::mouseEvent;
using varrin::test::pumpUntil;

namespace
{
// Records the bar's callbacks as a line of words: "start", a value, "end".
class BarTest : public ::testing::Test
{
protected:
    BipolarBar bar;
    juce::StringArray calls;

    void SetUp() override
    {
        bar.onGestureStart = [this] { calls.add ("start"); };
        // Two decimals, so the expected lines hold rounded values: 0.746 is recorded as 0.75.
        bar.onValueChange = [this] (float v) { calls.add (juce::String (v, 2)); };
        bar.onGestureEnd = [this] { calls.add ("end"); };
        // A bar ignores input until this is set, as the display-only test shows.
        bar.setInteractive (true);
        paintOnce (bar); // lays out the value text
    }

    juce::String take()
    {
        const auto line = calls.joinIntoString (" ");
        calls.clear();
        return line;
    }

    juce::MouseEvent at (float x) { return mouseEvent (bar, { x, 22.0f }, left); }

    // A double-click on the value text opens the editor, and the key goes straight to it. The
    // editor may outlive the key press, so the loop is pumped until it is gone and the next call
    // starts with a new one.
    void typeAndPress (const juce::String& text, int keyCode)
    {
        bar.mouseDoubleClick (mouseEvent (bar, bar.getValueTextBounds().getCentre().toFloat(), left, 2));
        ASSERT_NE (bar.getValueEditor(), nullptr);
        bar.getValueEditor()->setText (text, false);
        bar.getValueEditor()->keyPressed (juce::KeyPress (keyCode));
        ASSERT_TRUE (pumpUntil ([this] { return bar.getValueEditor() == nullptr; }));
    }
};
} // namespace

// The track starts out 252 wide and maps x to 2 * x / width - 1, so 126 gives 0 and 189 gives 2 *
// 0.75 - 1 = 0.5. Positions past the end stay at 1.
TEST_F (BarTest, APressMapsThePointerOntoTheCentredTrack)
{
    struct Case
    {
        float x, value;
    };
    const Case cases[] = { { 126.0f, 0.0f }, { 0.0f, -1.0f }, { 189.0f, 0.5f }, { 63.0f, -0.5f }, { 252.0f, 1.0f }, { 256.0f, 1.0f } }; // past the track end, short of the value text
    for (const auto& c : cases)
    {
        // None of the cases expects 0.25, so a press that changed nothing would fail.
        bar.setValue (0.25f);
        bar.mouseDown (at (c.x));
        bar.mouseUp (at (c.x));
        EXPECT_FLOAT_EQ (bar.getValue(), c.value) << "x " << c.x;
    }

    // The same mapping on a narrower track: 2 * 75 / 100 - 1 = 0.5.
    bar.setTrackWidth (100);
    bar.mouseDown (at (75.0f));
    bar.mouseUp (at (75.0f));
    EXPECT_FLOAT_EQ (bar.getValue(), 0.5f);
    // Zero is raised to 1, so a position divided by the width stays finite.
    bar.setTrackWidth (0);
    EXPECT_EQ (bar.getTrackWidth(), 1);
}

TEST_F (BarTest, EveryDragIsOneGestureAndExitingMidDragEndsIt)
{
    // 189 gives 0.5 and 220 gives 2 * 220 / 252 - 1, about 0.746.
    bar.mouseDown (at (189.0f));
    bar.mouseDrag (at (220.0f));
    bar.mouseDrag (at (220.0f)); // no movement, no value
    bar.mouseUp (at (220.0f));
    EXPECT_EQ (take(), "start 0.50 0.75 end");

    // the pointer leaves before the button comes up: the gesture still ends, once
    bar.mouseDown (at (63.0f));
    // The exit closes the gesture. The drag to 0 would otherwise record -1.00, and the release a
    // second end.
    bar.mouseExit (at (63.0f));
    bar.mouseDrag (at (0.0f));
    bar.mouseUp (at (0.0f));
    EXPECT_EQ (take(), "start -0.50 end");
    EXPECT_FALSE (bar.isDragging());

    // a second press while one is in progress opens no second gesture
    bar.mouseDown (at (126.0f));
    bar.mouseDown (at (189.0f));
    bar.mouseUp (at (189.0f));
    EXPECT_EQ (take(), "start 0.00 end");
}

TEST_F (BarTest, WheelKeysAndResetEachMakeOneGesture)
{
    const juce::MouseWheelDetails up { 0.0f, 1.0f, false, false, false };
    // The third field is the reversed flag, which turns the same upward delta into a step of -0.1.
    const juce::MouseWheelDetails reversed { 0.0f, 1.0f, true, false, false };
    bar.mouseWheelMove (at (100.0f), up);
    EXPECT_EQ (take(), "start 0.10 end");
    bar.mouseWheelMove (at (100.0f), reversed);
    EXPECT_EQ (take(), "start 0.00 end");

    struct Key
    {
        int code;
        const char* calls;
    };
    // The rows depend on their order, as each starts from the value the last one left. Arrow keys
    // move by 0.02, and return and space go back to 0.
    const Key keys[] = {
        { juce::KeyPress::rightKey, "start 0.02 end" },
        { juce::KeyPress::upKey, "start 0.04 end" },
        { juce::KeyPress::leftKey, "start 0.02 end" },
        { juce::KeyPress::downKey, "start 0.00 end" },
        { juce::KeyPress::downKey, "start -0.02 end" },
        { juce::KeyPress::returnKey, "start 0.00 end" },
        { juce::KeyPress::spaceKey, "start end" },  // already 0: a gesture without a value
    };
    for (const auto& k : keys)
    {
        EXPECT_TRUE (bar.keyPressed (juce::KeyPress (k.code))) << k.calls;
        EXPECT_EQ (take(), k.calls);
    }
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (take(), "");

    // 0.99 + 0.02 is cut to 1.00. The second press has nowhere to go, so its gesture carries no
    // value.
    bar.setValue (0.99f);
    bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (take(), "start 1.00 end start end") << "clamped at +1";

    // At x 40 the double-click lands on the track, where it resets the bar; on the value text it
    // would open the editor.
    bar.mouseDoubleClick (at (40.0f));
    EXPECT_EQ (take(), "start 0.00 end");
    bar.mouseDoubleClick (at (40.0f));
    EXPECT_EQ (take(), "start end") << "a reset at 0 changes no value";
}

TEST_F (BarTest, TypedPercentagesCommitOnceAndAnythingElseJustCloses)
{
    bar.setValue (0.35f);
    // Paints again so that the text bounds used below are laid out for the new value.
    paintOnce (bar);
    bar.mouseDown (mouseEvent (bar, bar.getValueTextBounds().getCentre().toFloat(), left));
    bar.mouseUp (mouseEvent (bar, bar.getValueTextBounds().getCentre().toFloat(), left));
    EXPECT_EQ (take(), "") << "a press on the value text (half a double-click) leaves the amount alone";

    bar.mouseDoubleClick (mouseEvent (bar, bar.getValueTextBounds().getCentre().toFloat(), left, 2));
    ASSERT_NE (bar.getValueEditor(), nullptr);
    EXPECT_EQ (bar.getValueEditor()->getText(), "+35");
    // The text bounds can reach past the component, so the editor gets only the part inside it.
    EXPECT_EQ (bar.getValueEditor()->getBounds(), bar.getValueTextBounds().getIntersection (bar.getLocalBounds()));
    bar.getValueEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([this] { return bar.getValueEditor() == nullptr; }));
    EXPECT_EQ (take(), "");

    struct Case
    {
        const char* typed;
        const char* calls;
    };
    // Numbers are read as percent, with or without the sign, and clamped: -150 becomes -1.00. Text
    // that is no number opens no gesture at all.
    const Case cases[] = {
        { "50", "start 0.50 end" },
        { "-150", "start -1.00 end" },
        { "-12 %", "start -0.12 end" },
        { "lots", "" },
    };
    for (const auto& c : cases)
    {
        typeAndPress (c.typed, juce::KeyPress::returnKey);
        EXPECT_EQ (take(), c.calls) << c.typed;
    }
}

TEST_F (BarTest, TheValueTextRoundsToWholePercentWithASign)
{
    // 0.004 is 0.4 percent and rounds to 0, which carries no sign from either side. 7.0 is clamped
    // to 1 first.
    const std::pair<float, const char*> cases[] = {
        { 0.004f, "0 %" }, { -0.004f, "0 %" }, { 0.35f, "+35 %" }, { -0.12f, "-12 %" }, { 1.0f, "+100 %" }, { 7.0f, "+100 %" },
    };
    for (const auto& [value, text] : cases)
    {
        bar.setValue (value);
        EXPECT_EQ (bar.getValueText(), text) << value;
    }
    EXPECT_EQ (take(), "") << "setValue never calls back";

    bar.setSize (304, 44);
    paintOnce (bar);
    // The text box starts 8 past the 252 track, is 44 square and grows by 2 on each side. It
    // therefore runs from 258 to 306, 2 beyond the bar's right edge.
    EXPECT_EQ (bar.getValueTextBounds(), juce::Rectangle<int> (252 + 8 - 2, -2, 44 + 4, 44 + 4));
    bar.setShowsValueText (false);
    paintOnce (bar);
    EXPECT_TRUE (bar.getValueTextBounds().isEmpty());
}

TEST_F (BarTest, ADisplayOnlyBarIgnoresAllInput)
{
    // Left without setInteractive, unlike the fixture's bar, but recording into the same list.
    BipolarBar display;
    display.onGestureStart = [this] { calls.add ("start"); };
    display.onValueChange = [this] (float) { calls.add ("value"); };
    display.setValue (0.3f);
    paintOnce (display);
    EXPECT_FALSE (display.getWantsKeyboardFocus());
    // On an interactive bar this press would set about -0.92, so the unchanged 0.3 below shows it
    // was ignored.
    display.mouseDown (mouseEvent (display, { 10.0f, 22.0f }, left));
    display.mouseDrag (mouseEvent (display, { 200.0f, 22.0f }, left));
    display.mouseUp (mouseEvent (display, { 200.0f, 22.0f }, left));
    display.mouseDoubleClick (mouseEvent (display, { 10.0f, 22.0f }, left, 2));
    display.mouseWheelMove (mouseEvent (display, { 10.0f, 22.0f }, left), { 0.0f, 1.0f, false, false, false });
    // Returning false lets JUCE offer the key to the parent component.
    EXPECT_FALSE (display.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (take(), "");
    EXPECT_FLOAT_EQ (display.getValue(), 0.3f);
    EXPECT_EQ (display.getTitle(), "Bipolar amount");
    EXPECT_EQ (display.getTooltip(), "Adjust signed amount.");
    EXPECT_TRUE (bar.getWantsKeyboardFocus()) << "an interactive bar does take the focus";
}
