/*
 * Ties a segmented control to a choice parameter and checks both directions: a click must reach
 * the parameter as one gesture, and a change of the parameter must move the selected cell. Clicks
 * and changes from another thread are delivered through the message loop, so a test has to pump it
 * before it looks at the result. The fixture holds the tree the parameter comes from, and the
 * controls are built and destroyed inside the test bodies, so the parameter outlives them.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/SegmentedControl.h"

#include <gtest/gtest.h>

using namespace varrin;
using namespace varrin::widgets;
using varrin::test::GestureCounter;
using varrin::test::pumpFor;
using varrin::test::pumpUntil;
using varrin::test::setFromAnotherThread;

namespace
{
class SegmentTest : public ::testing::Test
{
protected:
    varrin::test::ControlTree tree;
    // Has to be declared after tree, because members are initialised in that order and the
    // reference is fetched from it.
    juce::AudioParameterChoice& wave = tree.choice ("wave");

    std::unique_ptr<SegmentedControl> control()
    {
        return std::make_unique<SegmentedControl> (wave, juce::StringArray { "Saw", "Square", "Pulse", "Sine" });
    }

    // Gives the index of the cell that is on, provided exactly one is. Otherwise the result says
    // how many were: -10 for none, -12 for two, neither of which can pass for an index.
    static int selected (const SegmentedControl& s)
    {
        int on = -1, count = 0;
        for (int i = 0; i < s.getNumCells(); ++i)
            if (s.getCell (i).getToggleState())
            {
                on = i;
                ++count;
            }
        return count == 1 ? on : -10 - count;
    }

    void click (SegmentedControl& s, int cell)
    {
        // triggerClick posts the click instead of running it, so nothing has happened until the
        // loop is pumped.
        s.getCell (cell).triggerClick();
        pumpFor (30);
    }
};
} // namespace

TEST_F (SegmentTest, OneCellPerLabelSizedByItsTextAndTheSelectionFollowsTheParameter)
{
    // Moved before the control exists, so the control has to read the current value when it is
    // built and cannot rely on a change message.
    wave.setValueNotifyingHost (wave.convertTo0to1 (2.0f));
    SegmentedControl s (wave, { "Saw", "A", "Pulse width" });
    ASSERT_EQ (s.getNumCells(), 3);
    EXPECT_EQ (selected (s), 2);
    EXPECT_EQ (s.getCell (0).getButtonText(), "Saw");

    int sum = 0;
    for (int i = 0; i < 3; ++i)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (fontForStyle (TextStyle::sectionHeading), s.getCell (i).getButtonText().toUpperCase(), 0.0f, 0.0f);
        // A cell wants its upper-cased text plus 24 pixels, but at least 44: text 30 wide gives
        // 54, text 10 wide gives 34 and so 44.
        const auto expected = juce::jmax (44, (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()) + 24);
        EXPECT_EQ (s.getPreferredWidths()[(size_t) i], expected) << i;
        sum += expected;
    }
    EXPECT_EQ (s.getPreferredWidths()[1], 44) << "a one-letter label still gets a 44 px cell";
    EXPECT_EQ (s.getWidth(), sum);
    EXPECT_EQ (s.getHeight(), 44);
}

// The pixels left over by the division go one each to the first cells. 200 / 3 is 66 with 2 over,
// so the first two cells get 67; 101 / 4 is 25 with 1 over. The running x also proves that the
// cells touch without gaps.
TEST_F (SegmentTest, CellsShareTheWidthEquallyWithTheRemainderAtTheFront)
{
    struct Case
    {
        int width, cells;
        std::vector<int> widths;
    };
    const Case cases[] = { { 200, 3, { 67, 67, 66 } }, { 101, 4, { 26, 25, 25, 25 } }, { 90, 2, { 45, 45 } } };
    for (const auto& c : cases)
    {
        juce::StringArray labels;
        for (int i = 0; i < c.cells; ++i)
            labels.add (juce::String (i));
        SegmentedControl s (wave, labels);
        s.setSize (c.width, 30);
        int x = 0;
        for (int i = 0; i < c.cells; ++i)
        {
            EXPECT_EQ (s.getCell (i).getBounds(), juce::Rectangle<int> (x, 0, c.widths[(size_t) i], 30)) << c.width << " / " << i;
            x += c.widths[(size_t) i];
        }
    }
}

// The ids are compared with one another, since the absolute number depends on how many controls
// were built earlier in the process.
TEST_F (SegmentTest, EachControlHasARadioGroupOfItsOwn)
{
    const auto a = control();
    const auto b = control();
    EXPECT_GT (a->getRadioGroupId(), 2000);
    EXPECT_EQ (b->getRadioGroupId(), a->getRadioGroupId() + 1);
    EXPECT_EQ (a->getCell (3).getRadioGroupId(), a->getRadioGroupId());
}

TEST_F (SegmentTest, AClickWritesTheChoiceAsOneGestureAndACLickOnTheCurrentCellNothing)
{
    const auto s = control();
    std::vector<int> changes;
    s->onChange = [&changes] (int i) { changes.push_back (i); };
    GestureCounter counter (wave);

    // Cell 0 is the current choice, so this click must cause neither a write nor a call of
    // onChange.
    click (*s, 0);
    EXPECT_EQ (counter.writes, 0);
    EXPECT_TRUE (changes.empty());

    click (*s, 2);
    EXPECT_EQ (wave.getIndex(), 2);
    EXPECT_TRUE (counter.balanced (1));
    EXPECT_EQ (changes, std::vector<int> { 2 });
    EXPECT_EQ (selected (*s), 2);
}

TEST_F (SegmentTest, AClickWhileTheSelectionLagsBehindTheParameterWritesOnlyTheClickedChoice)
{
    const auto s = control();
    GestureCounter counter (wave);
    // moved without telling anyone yet: cell 0 still shows on
    static_cast<juce::AudioProcessorParameter&> (wave).setValue (wave.convertTo0to1 (3.0f));
    // Makes sure the selection really is out of step, as the rest of the test is about that state.
    ASSERT_EQ (selected (*s), 0);

    click (*s, 1);
    EXPECT_EQ (wave.getIndex(), 1);
    EXPECT_TRUE (counter.balanced (1)) << "the cell the radio group switched off is no click";
    // A cell that went off and wrote its own choice would leave a second value in this list.
    EXPECT_EQ (counter.values, juce::Array<float> (wave.convertTo0to1 (1.0f)));
}

TEST_F (SegmentTest, HostChangesMoveTheSelectionOnTheMessageThreadAndLateOnesAreDropped)
{
    auto s = control();
    setFromAnotherThread (wave, 1.0f);
    EXPECT_EQ (selected (*s), 0) << "nothing touched from the host's thread";
    // The normalised value 1.0 stands for the last choice, index 3, and the selection gets there
    // only once the loop runs.
    ASSERT_TRUE (pumpUntil ([&] { return selected (*s) == 3; }));

    // a change posted just before the control goes is dropped without touching it
    setFromAnotherThread (wave, 0.0f);
    s.reset();
    // Gives the pending update its chance to arrive after the control is gone. Reaching the end of
    // the test is the result.
    pumpFor (60);
    SUCCEED();
}
