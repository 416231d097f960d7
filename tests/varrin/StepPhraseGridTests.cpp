/*
 * Drives a step grid with a simulated pointer and checks what it stores, reports and auditions.
 * The callbacks write each report as a short text into one of two lists, and reading a list
 * through its helper also empties it, so an expectation covers what happened since the previous
 * read and the order of the reads matters. Steps put in with setStep are not reported and serve as
 * the starting state, while pointer edits are. Pointer positions come from the current layout, so
 * they must be worked out after a change of size or note range.
 */
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/StepPhraseGrid.h"

#include <gtest/gtest.h>

#include <limits>

using namespace varrin::widgets;
using varrin::test::Pointer;
using Step = StepPhraseGrid::Step;

namespace
{
// Writes a step as note, ~ for a tie, ! for an accent and the velocity to two places: 43~!@0.72.
// An empty step is "-", or "-!" when accented; its tie and velocity are left out, so a test cannot
// see them this way.
juce::String describe (Step s)
{
    if (s.note < 0)
        return juce::String ("-") + (s.accent ? "!" : "");
    return juce::String (s.note) + (s.tie ? "~" : "") + (s.accent ? "!" : "") + "@" + juce::String (s.velocity, 2);
}

// A default grid (824 x 412, 16 steps, notes 36..48) with every report written down.
class Grid : public ::testing::Test
{
protected:
    StepPhraseGrid grid;
    // Declared after grid, which it is bound to when the fixture is built.
    Pointer pointer { grid };
    juce::StringArray changes, auditions;

    void SetUp() override
    {
        grid.onStepChanged = [this] (int i, Step s) { changes.add (juce::String (i) + ":" + describe (s)); };
        grid.onAuditionStart = [this] (int n) { auditions.add ("+" + juce::String (n)); };
        grid.onAuditionEnd = [this] (int n) { auditions.add ("-" + juce::String (n)); };
    }

    // Computes the layout anew on each call, so the helpers below follow a changed size, step
    // count or note range.
    juce::Rectangle<float> gridArea() const { return grid.computeLayout().grid; }
    float stepWidth() const { return gridArea().getWidth() / (float) grid.getStepCount(); }
    float rowHeight() const { return gridArea().getHeight() / (float) grid.getRowCount(); }

    // Whole-pixel centre of the cell of that step and note.
    float xOf (int step) const { return std::round (gridArea().getX() + ((float) step + 0.5f) * stepWidth()); }
    float yOf (int note) const
    {
        // Row 0 is at the top and holds the highest note. In the default window, note 43 lies in
        // row 36 + 13 - 1 - 43 = 5.
        const auto row = grid.getLowestNote() + grid.getRowCount() - 1 - note;
        return std::round (gridArea().getY() + ((float) row + 0.5f) * rowHeight());
    }
    // Two pixels inside the right edge of the cell: on the edge handle.
    float rightEdgeOf (int step) const { return std::floor (gridArea().getX() + (float) (step + 1) * stepWidth()) - 2.0f; }

    void place (int step, int note)
    {
        pointer.click (xOf (step), yOf (note));
    }

    // Joins the reports and clears the list. Tests also call it without using the result, to drop
    // the reports their preparation caused.
    juce::String reported()
    {
        const auto s = changes.joinIntoString (" ");
        changes.clear();
        return s;
    }

    juce::String auditioned()
    {
        const auto s = auditions.joinIntoString (" ");
        auditions.clear();
        return s;
    }
};
} // namespace

// A square cell takes the smaller of the two possible sides: 392 / 13 = 30.15 against 768 / 16 =
// 48, so the height decides. The grid is then 482.46 wide, and the 285.54 left over are split
// evenly, which puts its left edge at about 198.77.
TEST_F (Grid, LayoutKeepsCellsSquareAndCentresTheGridBesideTheLabelColumn)
{
    const auto layout = grid.computeLayout();
    // 824 x 412: header 20 high, label column 56 wide, cells min (392 / 13, 768 / 16)
    const auto cell = 392.0f / 13.0f;
    EXPECT_FLOAT_EQ (layout.cell, cell);
    EXPECT_FLOAT_EQ (layout.grid.getWidth(), 16.0f * cell);
    EXPECT_FLOAT_EQ (layout.grid.getHeight(), 392.0f);
    EXPECT_FLOAT_EQ (layout.grid.getX(), 56.0f + (768.0f - 16.0f * cell) / 2.0f);
    EXPECT_FLOAT_EQ (layout.grid.getY(), 20.0f);
    EXPECT_EQ (layout.label, juce::Rectangle<float> (0.0f, 20.0f, 56.0f, 392.0f));
    EXPECT_FLOAT_EQ (layout.header.getX(), layout.grid.getX()) << "the header follows the grid";
    EXPECT_FLOAT_EQ (layout.header.getHeight(), 20.0f);

    grid.setHeaderVisible (false);
    grid.setKeepSquareCells (false);
    // With the header hidden and the cells free to stretch, the grid takes everything to the right
    // of the label column.
    const auto stretched = grid.computeLayout();
    EXPECT_EQ (stretched.grid, juce::Rectangle<float> (56.0f, 0.0f, 768.0f, 412.0f));
    EXPECT_TRUE (stretched.header.isEmpty());

    // A side of zero must not lead to a division by the cell size: the cell is 0, a position then
    // hits no step, and the row falls back to 0.
    grid.setSize (0, 100);
    EXPECT_FLOAT_EQ (grid.computeLayout().cell, 0.0f);
    EXPECT_EQ (grid.stepAt (10), -1);
    grid.setSize (200, 0);
    EXPECT_FLOAT_EQ (grid.computeLayout().cell, 0.0f);
    EXPECT_EQ (grid.rowAt (10), 0);
}

// Steps and notes treat a miss differently. Left of the grid there is no step, given as -1, while
// too far right, too high or too low is pulled in to the nearest cell.
TEST_F (Grid, HitTestsClampToTheGridAndMapTheTopRowToTheHighestNote)
{
    const auto g = gridArea();
    EXPECT_EQ (grid.stepAt ((int) g.getX() - 1), -1);
    EXPECT_EQ (grid.stepAt ((int) xOf (0)), 0);
    EXPECT_EQ (grid.stepAt ((int) xOf (15)), 15);
    EXPECT_EQ (grid.stepAt (5000), 15) << "right of the grid: the last step";
    EXPECT_EQ (grid.noteAtY ((int) yOf (48)), 48);
    EXPECT_EQ (grid.noteAtY ((int) yOf (36)), 36);
    EXPECT_EQ (grid.noteAtY (0), 48) << "the header maps to the top row";
    EXPECT_EQ (grid.noteAtY (5000), 36);
}

TEST_F (Grid, SettersClampTheirValues)
{
    struct RangeCase
    {
        int lowest, rows, expectedLowest, expectedRows;
    };
    // The lowest note is clamped to 0..127 first, the row count then to 1..36 and to the notes
    // that remain above it. A lowest note of 120 leaves 120..127, so 36 rows become 8; 300 becomes
    // 127 and leaves one row.
    const RangeCase ranges[] = { { 120, 36, 120, 8 }, { -5, 0, 0, 1 }, { 10, 50, 10, 36 }, { 300, 4, 127, 1 }, { 60, 12, 60, 12 } };
    for (const auto& r : ranges)
    {
        grid.setNoteRange (r.lowest, r.rows);
        EXPECT_EQ (grid.getLowestNote(), r.expectedLowest) << r.lowest << ", " << r.rows;
        EXPECT_EQ (grid.getRowCount(), r.expectedRows) << r.lowest << ", " << r.rows;
    }

    const std::pair<int, int> counts[] = { { 200, 128 }, { 0, 1 }, { -4, 1 }, { 32, 32 } };
    for (const auto& [in, out] : counts)
    {
        grid.setStepCount (in);
        EXPECT_EQ (grid.getStepCount(), out) << in;
    }

    const std::pair<int, int> beats[] = { { 0, 1 }, { 1, 1 }, { -3, 1 }, { 2, 2 }, { 6, 6 } };
    for (const auto& [in, out] : beats)
    {
        grid.setStepsPerBeat (in);
        grid.setBeatsPerBar (in);
        EXPECT_EQ (grid.getStepsPerBeat(), out) << in;
        EXPECT_EQ (grid.getBeatsPerBar(), out) << in;
    }

    // The -1 for no root is a starting state that the setter does not bring back, as it clamps
    // negative values to 0.
    EXPECT_EQ (grid.getRootNote(), -1) << "a new grid has no root";
    grid.setRootNote (-3);
    EXPECT_EQ (grid.getRootNote(), 0);
    grid.setRootNote (200);
    EXPECT_EQ (grid.getRootNote(), 127);
}

// A playhead set too far right is pulled back to the last step, so 40 becomes 31 in a phrase of
// 32. Shortening the phrase is different: a playhead that falls outside it is hidden, not moved,
// so 20 becomes -1 when 16 steps remain.
TEST_F (Grid, PlayheadStaysInsideThePhraseAndDisappearsWithIt)
{
    grid.setStepCount (32);
    grid.setPlayheadStep (40);
    EXPECT_EQ (grid.getPlayheadStep(), 31);
    grid.setPlayheadStep (-7);
    EXPECT_EQ (grid.getPlayheadStep(), -1);
    grid.setPlayheadStep (20);
    grid.setStepCount (16);
    EXPECT_EQ (grid.getPlayheadStep(), -1) << "a playhead past the new end is hidden";
    grid.setPlayheadStep (5);
    grid.setStepCount (8);
    EXPECT_EQ (grid.getPlayheadStep(), 5);
    grid.clearSteps();
    EXPECT_EQ (grid.getPlayheadStep(), -1);
}

TEST_F (Grid, PlayheadColumnIsPaintedInTheLiveAccent)
{
    grid.setStepCount (16);
    grid.setPlayheadStep (3);
    const auto live = varrin::currentTheme().colour (varrin::ColourRole::accentLive);
    // The column starts at a fraction, about 198.77 + 3 * 30.15 = 289.23. Rounding up gives 290, a
    // pixel that the 2 px bar covers completely.
    const auto x = (int) std::ceil (gridArea().getX() + 3.0f * stepWidth()) + 0;
    // the 2 px bar at the left edge of the column, between two row lines
    EXPECT_EQ (varrin::test::pixelAt (grid, x, (int) yOf (40)).withAlpha (1.0f), live.withAlpha (1.0f));
    // The same pixel without the playhead has to differ, or the match above would prove nothing.
    grid.setPlayheadStep (-1);
    EXPECT_NE (varrin::test::pixelAt (grid, x, (int) yOf (40)).withAlpha (1.0f), live.withAlpha (1.0f));
}

// A tie is one block: were each tied step to paint its own block over the run, the later ones
// would cut the run's name in half and a faint pinned run would grow brighter step by step.
TEST_F (Grid, ATiedRunIsPaintedAsOneBlockOfOneShade)
{
    grid.setStepCount (16);
    // With the default window this is 36 + 13 + 12 = 61, well above the top note, 48.
    const auto above = grid.getLowestNote() + grid.getRowCount() + 12; // pinned to the top row, drawn faint
    grid.setStep (2, { above, false, false, 0.72f });
    for (int s = 3; s <= 5; ++s)
        grid.setStep (s, { above, true, false, 0.72f });
    const auto top = grid.getLowestNote() + grid.getRowCount() - 1;
    // a quarter into each cell, clear of the name in the middle of the run
    const auto quarter = [this] (int step) { return (int) std::round (gridArea().getX() + ((float) step + 0.25f) * stepWidth()); };
    const auto first = varrin::test::pixelAt (grid, quarter (2), (int) yOf (top));
    // Step 4 is left out: the run covers steps 2 to 5, so its middle is where step 4 begins, and
    // the quarter point of that step is too near the name.
    for (const auto step : { 3, 5 })
        EXPECT_EQ (varrin::test::pixelAt (grid, quarter (step), (int) yOf (top)), first) << "step " << step;
}

// setStep tidies its values without a report: a negative note means empty, a note above 127
// becomes 127, a velocity of 3.0 becomes 1.0 and one that is not a number becomes the default
// 0.72. The phrase has steps 0 to 15, so 16 and -1 are ignored.
TEST_F (Grid, SetStepStoresWithoutReportingAndKeepsNotesOutsideTheWindow)
{
    grid.setStep (3, { 90, false, true, 0.5f });
    grid.setStep (4, { 20, true, false, 3.0f });
    grid.setStep (5, { -9, false, false, 0.0f });
    grid.setStep (6, { 200, false, false, std::numeric_limits<float>::quiet_NaN() });
    grid.setStep (16, { 40, false, false, 0.5f });
    grid.setStep (-1, { 40, false, false, 0.5f });
    EXPECT_TRUE (changes.isEmpty());
    EXPECT_EQ (describe (grid.getStep (3)), "90!@0.50") << "the owner's note, not the nearest visible row";
    EXPECT_EQ (describe (grid.getStep (4)), "20~@1.00");
    EXPECT_EQ (describe (grid.getStep (5)), "-");
    EXPECT_EQ (describe (grid.getStep (6)), "127@0.72");
    EXPECT_EQ (describe (grid.getStep (16)), "-") << "past the phrase";
}

// Notes outside the window are shown pinned to its top or bottom row. An edit that does not
// concern pitch must keep the stored note, so a click in row 48 reports 90 and one in row 36
// reports 20.
TEST_F (Grid, TieAccentAndVelocityEditsOfANoteOutsideTheWindowReportItsRealPitch)
{
    grid.setStep (3, { 90, false, false, 0.5f });
    grid.setStep (4, { 20, false, false, 0.5f });

    pointer.click (xOf (3), yOf (48), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (reported(), "3:90~@0.50");
    pointer.click (xOf (4), yOf (36), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (reported(), "4:20!@0.50");
    // Mode 1 makes a plain click toggle the tie. The accent set by the right-click before it is
    // kept.
    grid.setEditMode (1);
    pointer.click (xOf (4), yOf (40));
    EXPECT_EQ (reported(), "4:20~!@0.50");

    // scrolled into view, its velocity is dragged where it really lives
    grid.setEditMode (0);
    // The window now shows 84 to 96. The pointer positions below are computed after this, so they
    // hit the row of note 90.
    grid.setNoteRange (84, 13);
    pointer.down (xOf (3), yOf (90)).drag (xOf (3), yOf (90) - 40.0f).up (xOf (3), yOf (90) - 40.0f);
    // Only the start is compared, since the velocity arithmetic has a test of its own.
    EXPECT_TRUE (reported().startsWith ("3:90~@"));
    EXPECT_EQ (grid.getStep (3).note, 90);
}

TEST_F (Grid, ClickOnAnEmptyCellPlacesAndAuditionsTheRowsNote)
{
    place (2, 43);
    EXPECT_EQ (reported(), "2:43@0.72");
    EXPECT_EQ (auditioned(), "+43 -43") << "sounds from the press until the release";
}

TEST_F (Grid, ClickOnANoteInItsRowEmptiesItOnReleaseButAVerticalDragChangesItsVelocity)
{
    place (2, 43);
    // Drops the report and the audition of the note just placed, so the next reads start empty.
    reported();
    auditioned();

    pointer.down (xOf (2), yOf (43));
    EXPECT_EQ (reported(), "") << "nothing happens before the release";
    pointer.drag (xOf (2), yOf (43) - 3.0f).up (xOf (2), yOf (43) - 3.0f);
    EXPECT_EQ (reported(), "2:-") << "three pixels are no drag";

    place (2, 43);
    reported();
    auditioned();
    // The distance the pointer travels for a full velocity range is four cells, but at least 20
    // pixels. Here it is 4 * 30.15 = 120.6, so 20 pixels up add 0.17 and turn 0.72 into 0.89.
    const auto sweep = std::max (4.0f * grid.computeLayout().cell, 20.0f);
    pointer.down (xOf (2), yOf (43)).drag (xOf (2), yOf (43) - 20.0f);
    EXPECT_EQ (reported(), "2:43@" + juce::String (0.72f + 20.0f / sweep, 2));
    // The change is measured from the press and not from the previous drag: 4 pixels below it
    // gives 0.72 - 0.03 = 0.69, whatever came between.
    pointer.drag (xOf (2), yOf (43) + 4.0f);
    EXPECT_EQ (reported(), "2:43@" + juce::String (0.72f - 4.0f / sweep, 2)) << "dragging down lowers it";
    // Once the press has turned into a velocity drag, its release no longer empties the step.
    pointer.drag (xOf (2), yOf (43) - 900.0f).up (xOf (2), yOf (43) - 900.0f);
    EXPECT_EQ (reported(), "2:43@1.00") << "a dragged velocity stays clamped and the note stays";
    EXPECT_EQ (auditioned(), "") << "a velocity drag auditions nothing";
}

TEST_F (Grid, ClickOnANoteInAnotherRowChangesItsPitchKeepingItsTieAccentAndVelocity)
{
    grid.setStep (5, { 40, true, true, 0.33f });
    place (5, 45);
    EXPECT_EQ (reported(), "5:45~!@0.33");
    grid.setStep (6, { 40, false, false, 0.05f });
    place (6, 47);
    EXPECT_EQ (reported(), "6:47@0.72") << "a velocity below 0.1 starts again at the default";
}

TEST_F (Grid, DraggingSidewaysPaintsThePointersRowIntoEachStepOnce)
{
    // The second position is still inside step 1, so it must not report that step again.
    pointer.down (xOf (1), yOf (40)).drag (xOf (1) + 3.0f, yOf (40)).drag (xOf (2), yOf (40));
    pointer.drag (xOf (3), yOf (41)).drag (xOf (2), yOf (44)).up (xOf (2), yOf (44));
    EXPECT_EQ (reported(), "1:40@0.72 2:40@0.72 3:41@0.72 2:44@0.72")
        << "a step is edited again only after the pointer has edited another one";
    // Steps 1 and 2 both get note 40, which sounds on without a restart. That makes three
    // auditions for four edits.
    EXPECT_EQ (auditioned(), "+40 -40 +41 -41 +44 -44") << "one sounding note at a time";
}

TEST_F (Grid, ModifiersAndModesChooseTheEdit)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    grid.setStep (1, { 40, false, false, 0.6f });

    pointer.click (xOf (1), yOf (44), left | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (reported(), "1:40~@0.60") << "shift toggles the tie of a note";
    pointer.click (xOf (2), yOf (44), left | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (reported(), "2:44@0.72") << "shift on an empty step places a note";
    // Leaves an accented but empty step behind, which the next click turns into a note.
    pointer.click (xOf (3), yOf (44), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (reported(), "3:-!") << "a right-click accents even an empty step";
    place (3, 45);
    EXPECT_EQ (reported(), "3:45!@0.72") << "the accent shows once a note is placed";
    pointer.click (xOf (1), yOf (40), left | juce::ModifierKeys::altModifier);
    EXPECT_EQ (reported(), "1:-");

    struct ModeCase
    {
        int mode;
        const char* expected;
    };
    const ModeCase modes[] = { { 1, "2:44~@0.72" }, { 2, "2:44!@0.72" }, { 3, "2:-" } };
    for (const auto& m : modes)
    {
        // Puts a fresh note back for each mode, because the round before ended by erasing it.
        grid.setStep (2, { 44, false, false, 0.72f });
        grid.setEditMode (m.mode);
        pointer.click (xOf (2), yOf (44));
        EXPECT_EQ (reported(), m.expected) << "mode " << m.mode;
        // Alt takes precedence over the mode. In mode 3 the step is already empty by now, and
        // erasing it again is still reported.
        pointer.click (xOf (2), yOf (44), left | juce::ModifierKeys::altModifier);
        EXPECT_EQ (reported(), "2:-") << "alt erases in mode " << m.mode;
    }
}

// Pulling the edge rewrites the run behind its first step on each move, as tied copies of that
// step's note and velocity. The pointer's row plays no part, so dragging through row 44 still
// writes note 40.
TEST_F (Grid, DraggingANotesRightEdgeTiesFollowingStepsUpToTheNextNote)
{
    grid.setStep (2, { 40, false, true, 0.4f });
    grid.setStep (7, { 45, false, false, 0.9f });

    pointer.down (rightEdgeOf (2), yOf (40));
    pointer.drag (xOf (5), yOf (40));
    EXPECT_EQ (reported(), "3:40~@0.40 4:40~@0.40 5:40~@0.40") << "the first step's velocity, no accent";
    // Step 12 lies beyond the note on step 7, so the run ends at step 6 and step 7 keeps its note.
    pointer.drag (xOf (12), yOf (44));
    EXPECT_EQ (reported(), "3:40~@0.40 4:40~@0.40 5:40~@0.40 6:40~@0.40") << "stops before the next note";
    pointer.drag (xOf (4), yOf (44));
    // The released steps are reported first, and then the remaining run from its start.
    EXPECT_EQ (reported(), "5:- 6:- 3:40~@0.40 4:40~@0.40") << "shrinking empties the released steps";
    pointer.drag (xOf (0), yOf (44)).up (xOf (0), yOf (44));
    EXPECT_EQ (reported(), "3:- 4:-") << "never shorter than its first step";
    // The first step is never written during the drag and so keeps its accent, which the tied
    // steps do not copy.
    EXPECT_EQ (describe (grid.getStep (2)), "40!@0.40");
    EXPECT_EQ (auditioned(), "");
}

TEST_F (Grid, TheEdgeHandleBelongsToTheLastStepOfARun)
{
    grid.setStep (2, { 40, false, false, 0.5f });
    grid.setStep (3, { 40, true, false, 0.5f });

    // the right edge of step 2 lies inside the run: a press there is a plain click on the note
    pointer.down (rightEdgeOf (2), yOf (40)).up (rightEdgeOf (2), yOf (40));
    EXPECT_EQ (reported(), "2:-");

    // Only step 2 was emptied by the click; the tie on step 3 is still stored, so restoring step 2
    // completes the run again.
    grid.setStep (2, { 40, false, false, 0.5f });
    pointer.down (rightEdgeOf (3), yOf (40)).drag (xOf (4), yOf (40)).up (xOf (4), yOf (40));
    EXPECT_EQ (reported(), "3:40~@0.50 4:40~@0.50") << "the run from step 2 grows";
}

TEST_F (Grid, LabelColumnAuditionsItsRowsUntilReleaseAndTheWheelEndsIt)
{
    pointer.down (20, yOf (40));
    EXPECT_EQ (auditioned(), "+40");
    // Moving to another row ends the old note before the new one starts. The second move stays in
    // row 42 and changes nothing.
    pointer.drag (20, yOf (42)).drag (24, yOf (42));
    EXPECT_EQ (auditioned(), "-40 +42");
    pointer.up (20, yOf (42));
    EXPECT_EQ (auditioned(), "-42");
    EXPECT_EQ (reported(), "");

    pointer.down (20, yOf (45));
    // No release follows the press here, so the end of note 45 can come only from the wheel.
    pointer.wheel (0.0f, 0.5f);
    EXPECT_EQ (auditioned(), "+45 -45");
}

TEST_F (Grid, PressInTheHeaderEditsTheTopRowAndLeftOfTheGridAboveTheLabelsNothing)
{
    // A height of 5 is inside the 20 high header and is taken as the top row, note 48.
    pointer.click (xOf (4), 5.0f);
    EXPECT_EQ (reported(), "4:48@0.72");
    // The same height at x = 20 is above the label column, where a press neither edits nor
    // auditions.
    pointer.click (20.0f, 5.0f);
    EXPECT_EQ (reported(), "");
    EXPECT_EQ (auditioned(), "+48 -48");
}

TEST_F (Grid, WheelScrollsOneSemitonePerEventWithinTheNoteRangeSilently)
{
    // The size of the movement does not matter, just its direction: 0.3 scrolls one semitone, as
    // 1.0 does further down.
    pointer.wheel (0.0f, 0.3f);
    EXPECT_EQ (grid.getLowestNote(), 37);
    pointer.wheel (0.0f, -0.3f).wheel (0.0f, -0.3f);
    EXPECT_EQ (grid.getLowestNote(), 35);
    // The larger of the two movements counts. Here x = 0.5 outweighs y = 0.1 and is negated, so
    // the window goes down from 35 to 34.
    pointer.wheel (0.5f, 0.1f);
    EXPECT_EQ (grid.getLowestNote(), 34) << "a mostly sideways wheel scrolls by its inverted x";
    pointer.wheel (0.0f, 0.0f);
    EXPECT_EQ (grid.getLowestNote(), 34);

    grid.setNoteRange (1, 13);
    pointer.wheel (0.0f, -1.0f).wheel (0.0f, -1.0f);
    EXPECT_EQ (grid.getLowestNote(), 0);
    // The top note is 114 + 13 - 1 = 126, so there is room for one semitone. The second event
    // would show note 128 and is refused.
    grid.setNoteRange (114, 13);
    pointer.wheel (0.0f, 1.0f).wheel (0.0f, 1.0f);
    EXPECT_EQ (grid.getLowestNote(), 115) << "the top row stops at 127";
    EXPECT_TRUE (changes.isEmpty());
}

TEST_F (Grid, HoverFollowsThePointerAndLeavingEndsTheAudition)
{
    pointer.move (xOf (6), yOf (44));
    EXPECT_EQ (grid.getHoverStep(), 6);
    // Rows are counted from the top, so note 44 is row 4 in a window that ends at 48.
    EXPECT_EQ (grid.getHoverRow(), 48 - 44);
    pointer.down (xOf (6), yOf (44));
    // The pointer leaves while the button is still held and no release is sent, so the exit alone
    // has to silence the note.
    grid.mouseExit (varrin::test::mouseEvent (grid, { 2000.0f, 10.0f }, varrin::test::left));
    EXPECT_EQ (grid.getHoverStep(), -1);
    EXPECT_EQ (grid.getHoverRow(), -1);
    EXPECT_EQ (auditioned(), "+44 -44");
}
