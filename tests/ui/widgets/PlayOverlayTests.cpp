// The Pattern page against a real processor, without a window: what opening it leaves behind,
// how the grid mirrors the processor's pattern through length changes, reloads, clearing and
// random phrases, and how its tabs and boxes write the perform parameters (each write one gesture).
#include "tests/ui/support/PatternPageRig.h"
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/widgets/NoteNames.h"

using namespace veskand::test;
using veskand::ui::widgets::PlayOverlay;
using veskand::ui::widgets::SeededPhraseRandom;
using Step = varrin::widgets::StepPhraseGrid::Step;

namespace
{
class PatternPage : public ::testing::Test
{
protected:
    // Declared before the page, so it is destroyed after it. The page is built on this processor
    // and must not outlive it.
    VeskandAudioProcessor processor;
    std::unique_ptr<PlayOverlay> page;

    // Builds a new page on the current state of the processor. The returned reference is good
    // until the page is reset or opened again.
    PlayOverlay& open()
    {
        page = std::make_unique<PlayOverlay> (processor);
        // The size the layout test is written for. It is set before any mouse position or row is
        // computed from the grid's layout.
        page->setBounds (0, 0, 1284, 636);
        page->setVisible (true);
        return *page;
    }

    // The grid's idea of a step against the processor's, over the whole pattern.
    void expectGridShowsProcessorSteps (int count, const juce::String& when)
    {
        auto& grid = page->getGrid();
        for (int i = 0; i < count; ++i)
        {
            const auto shown = grid.getStep (i);
            // Bit 0 of the flags is the tie and bit 1 the accent, so 3 would mean both.
            const auto flags = processor.getPatternStepFlags (i);
            EXPECT_EQ (shown.note, processor.getPatternStepNote (i)) << when << ", step " << i;
            EXPECT_EQ (shown.tie, (flags & 1) != 0) << when << ", step " << i;
            EXPECT_EQ (shown.accent, (flags & 2) != 0) << when << ", step " << i;
            // An empty step has note -1. Its velocity is never heard, so it is compared only where
            // there is a note.
            if (shown.note >= 0)
            {
                EXPECT_FLOAT_EQ (shown.velocity, processor.getPatternStepVelocity (i)) << when << ", step " << i;
            }
        }
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }
    float value (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }
    // Writes the value with no gesture around it, the way host automation arrives, so the page has
    // to notice the change by itself.
    void setFromHost (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }
};

// Replaces the stored pattern by going through a saved state. Steps that are not listed get no
// entry, and an index may lie past stepCount: the 24-step case below also stores step 60.
void setStoredPattern (VeskandAudioProcessor& p, int stepCount, std::initializer_list<std::pair<int, int>> notes)
{
    restoreEditedState (p, [&] (juce::XmlElement& xml)
    {
        // The old pattern has to go first, or the state would hold two PATTERN elements.
        xml.deleteAllChildElementsWithTagName ("PATTERN");
        auto* pattern = xml.createNewChildElement ("PATTERN");
        pattern->setAttribute ("stepCount", stepCount);
        for (auto [index, note] : notes)
        {
            auto* step = pattern->createNewChildElement ("STEP");
            step->setAttribute ("index", index);
            step->setAttribute ("note", note);
            step->setAttribute ("tie", 0);
            // Steps whose index is a multiple of 3 get an accent, and each velocity depends on the
            // index, 0.70 for step 20. A step shown in the wrong place therefore differs in more
            // than its note.
            step->setAttribute ("accent", index % 3 == 0 ? 1 : 0);
            step->setAttribute ("vel", 0.5 + 0.01 * index);
        }
    });
}
} // namespace

TEST_F (PatternPage, OpeningShowingHidingAndClosingLeaveTheStateAndTheDirtyFlagAlone)
{
    struct Case
    {
        const char* what;
        std::function<void (VeskandAudioProcessor&)> load;
    };
    // The lengths 24 and 8 are not offered by the loop length box, so a page that rounded them on
    // opening would change the saved state. The note at step 60 lies past its loop and has to
    // survive too.
    const Case cases[] = {
        { "factory acid line (16 steps)", [] (VeskandAudioProcessor& p) { ASSERT_TRUE (loadFactoryPreset (p, "perf_acid_line.xml")); } },
        { "factory hypnotic sequence (32 steps)", [] (VeskandAudioProcessor& p) { ASSERT_TRUE (loadFactoryPreset (p, "perf_hypnotic_seq.xml")); } },
        { "stored 24-step loop", [] (VeskandAudioProcessor& p) { setStoredPattern (p, 24, { { 0, 40 }, { 23, 47 }, { 60, 70 } }); p.setPresetInfo ("stored", "user:/stored.xml"); } },
        { "stored 8-step loop", [] (VeskandAudioProcessor& p) { setStoredPattern (p, 8, { { 2, 43 } }); p.setPresetInfo ("stored", "user:/stored.xml"); } },
    };

    for (const auto& c : cases)
    {
        VeskandAudioProcessor p;
        c.load (p);
        // A precondition: if loading already left the preset dirty, the last check of the round
        // would say nothing about the page.
        ASSERT_FALSE (p.presetDirty.load()) << c.what;
        const auto before = savedState (p);
        {
            // The page lives only inside this block, so its closing is covered along with showing
            // and hiding it.
            auto overlay = std::make_unique<PlayOverlay> (p);
            overlay->setBounds (0, 0, 1284, 636);
            overlay->setVisible (true);
            pumpMessages (120); // timer ticks and listeners
            overlay->setVisible (false);
            overlay->setVisible (true);
            pumpMessages (60);
        }
        {
            // createEditor hands ownership to the caller. The whole editor gets the same treatment
            // as the bare page, and the block destroys it before the state is compared.
            std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
            pumpMessages (120);
        }
        // Runs once more after both are gone, so that anything they posted while closing has its
        // effect before the comparison.
        pumpMessages (60);
        EXPECT_EQ (savedState (p), before) << c.what << ": the saved state changed";
        EXPECT_FALSE (p.presetDirty.load()) << c.what << ": the preset was marked dirty";
    }
}

TEST_F (PatternPage, TheGridShowsTheStoredLoopLengthAndTheBoxOnlyOfferedOnes)
{
    struct Case
    {
        int stepCount, selectedId;
    };
    // Offered lengths have their number of bars as id: 32 steps / 16 = 2. Everything else gives 0,
    // which is no selection in a JUCE ComboBox. That includes 48, although it is a whole number of
    // bars.
    const Case cases[] = { { 24, 0 }, { 16, 1 }, { 32, 2 }, { 64, 4 }, { 128, 8 }, { 8, 0 }, { 1, 0 }, { 48, 0 }, { 127, 0 } };
    for (const auto& c : cases)
    {
        setStoredPattern (processor, c.stepCount, { { 0, 40 } });
        auto& overlay = open();
        EXPECT_EQ (overlay.getGrid().getStepCount(), c.stepCount);
        EXPECT_EQ (overlay.getTitleText(), juce::String (c.stepCount) + " STEPS");
        EXPECT_EQ (overlay.getLoopLengthBox().getSelectedId(), c.selectedId) << c.stepCount << " steps";
        // Showing a length the box does not offer must not round the one the processor plays.
        EXPECT_EQ (processor.getPatternLength(), c.stepCount);
        // Closes the page before the next pattern is restored. Otherwise the old page would follow
        // that restore, and open() would build the new page while the old one still existed.
        page.reset();
    }
}

TEST_F (PatternPage, AStateRestoredWhileOpenIsShownAtOnce)
{
    open();
    setStoredPattern (processor, 24, { { 3, 45 }, { 22, 41 } });
    // The page is not told directly about a restore, so messages are run until the new length
    // shows; the assertion stops the test if it never does.
    ASSERT_TRUE (pumpUntil ([this] { return page->getGrid().getStepCount() == 24; }));
    EXPECT_EQ (page->getLoopLengthBox().getSelectedId(), 0);
    // Compares all 128 steps although the loop has 24, so steps beyond the visible part must have
    // been reloaded as well.
    expectGridShowsProcessorSteps (128, "after a restore");
}

// After a length change the newly visible steps are the ones the processor plays there, not
// whatever the grid last held for them.
TEST_F (PatternPage, ALongerLoopShowsTheStepsTheProcessorPlaysThere)
{
    // Only step 1 lies in the 16-step loop. Steps 20, 40 and 100 first come into view at 32, 64
    // and 128 steps, so each longer loop has something new to show.
    setStoredPattern (processor, 16, { { 1, 38 }, { 20, 50 }, { 40, 43 }, { 100, 47 } });
    auto& overlay = open();
    auto& box = overlay.getLoopLengthBox();

    // Goes down to 16 between 64 and 128, so steps that were hidden have to come back correctly as
    // well.
    for (auto [id, steps] : { std::pair { 2, 32 }, { 4, 64 }, { 1, 16 }, { 8, 128 } })
    {
        // With the synchronous notification the page has handled the choice when this returns, so
        // the checks need no message loop.
        box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (processor.getPatternLength(), steps);
        EXPECT_EQ (overlay.getGrid().getStepCount(), steps);
        EXPECT_EQ (overlay.getTitleText(), juce::String (steps) + " STEPS");
        expectGridShowsProcessorSteps (steps, juce::String (steps) + " steps");
    }
    EXPECT_TRUE (processor.presetDirty.load()) << "choosing a length is an edit";
}

TEST_F (PatternPage, GridEditsAreWrittenToTheProcessorAsTheGridStoresThem)
{
    auto& overlay = open();
    auto& grid = overlay.getGrid();
    const auto layout = grid.computeLayout();
    // Turns a step and a note into the centre of their cell. Rows run from the highest note down:
    // with 36 as the lowest of 13 rows, note 40 is in row 36 + 13 - 1 - 40 = 8.
    const auto cell = [&] (int step, int note)
    {
        const auto sw = layout.grid.getWidth() / (float) grid.getStepCount();
        const auto rh = layout.grid.getHeight() / (float) grid.getRowCount();
        const auto row = grid.getLowestNote() + grid.getRowCount() - 1 - note;
        return juce::Point<float> (layout.grid.getX() + (step + 0.5f) * sw, layout.grid.getY() + (row + 0.5f) * rh);
    };
    using varrin::test::dragThrough;
    using varrin::test::mouseEvent;

    dragThrough (grid, cell (0, 40), { cell (1, 40), cell (2, 43) }); // a painted run: 40, 40, 43
    dragThrough (grid, cell (5, 47), {}, varrin::test::right);          // accent on an empty step
    dragThrough (grid, cell (5, 47), {});                                 // a note keeps the accent
    dragThrough (grid, cell (1, 40), {}, varrin::test::with (varrin::test::left, juce::ModifierKeys::shiftModifier)); // tie
    dragThrough (grid, cell (2, 43), {}, varrin::test::with (varrin::test::left, juce::ModifierKeys::altModifier));   // erase

    expectGridShowsProcessorSteps (128, "after edits");
    EXPECT_EQ (processor.getPatternStepNote (0), 40);
    // Flags of exactly 1 mean a tie and no accent.
    EXPECT_EQ (processor.getPatternStepFlags (1), 1);
    EXPECT_EQ (processor.getPatternStepNote (2), -1);
    EXPECT_EQ (processor.getPatternStepNote (5), 47);
    // The accent was set while step 5 was still empty. The value 2 shows that placing the note
    // afterwards kept it and added no tie.
    EXPECT_EQ (processor.getPatternStepFlags (5), 2);
}

TEST_F (PatternPage, ASeededPhraseIsWrittenToTheLoopOnlyAndEqualsTheGrid)
{
    struct Case
    {
        int keyRoot, scale, bars, octaveClicks;
    };
    // The bars cover loops of 16, 32, 64 and 128 steps. Octave clicks are signed: 3 moves the
    // lowest row from 36 up to 72, and -3 moves it down to 0.
    const Case cases[] = { { 0, 1, 1, 0 }, { 2, 2, 2, 1 }, { 9, 10, 4, -1 }, { 5, 11, 8, 3 }, { 0, 0, 1, -3 } };

    for (const auto& c : cases)
    {
        VeskandAudioProcessor p;
        // steps past every loop, to prove they are left alone
        for (int i = 0; i < 128; ++i)
            p.setPatternStep (i, 30 + i % 7, false, false, 0.3f);
        p.apvts.getParameter ("keyRoot")->setValueNotifyingHost (p.apvts.getParameter ("keyRoot")->convertTo0to1 ((float) c.keyRoot));
        p.apvts.getParameter ("keyScale")->setValueNotifyingHost (p.apvts.getParameter ("keyScale")->convertTo0to1 ((float) c.scale));

        PlayOverlay overlay (p);
        overlay.setBounds (0, 0, 1284, 636);
        overlay.setLoopBars (c.bars);
        // One click moves the rows by one octave, and the sign picks the button. This comes before
        // the phrases because the notes have to fall in the visible rows.
        for (int i = 0; i < std::abs (c.octaveClicks); ++i)
            clickButton (childWithTooltip<juce::TextButton> (overlay, c.octaveClicks > 0 ? "Octave up" : "Octave down"));

        auto& grid = overlay.getGrid();
        const auto steps = c.bars * 16;
        const auto lowest = grid.getLowestNote();
        const auto mask = VeskandAudioProcessor::getScaleMask (c.scale);
        // The three phrases are written over one another on the same page, so leftovers from an
        // earlier seed must not break the rules for a later one.
        for (juce::int64 seed : { 11, 2024, 77777 })
        {
            // A fixed seed gives the same phrase on every run, so a failure can be repeated from
            // the seed named in its message.
            SeededPhraseRandom random (seed);
            overlay.generateRandomPhrase (random);
            const auto what = "key " + juce::String (c.keyRoot) + " scale " + juce::String (c.scale) + " rows from "
                              + juce::String (lowest) + ", seed " + juce::String (seed);

            for (int i = 0; i < 128; ++i)
            {
                const auto note = p.getPatternStepNote (i);
                // Past the loop the prepared note must still be there: step 40 holds 30 + 40 % 7 =
                // 35. With 8 bars the loop covers all 128 steps and this branch is not reached.
                if (i >= steps)
                {
                    ASSERT_EQ (note, 30 + i % 7) << what << ": step " << i << " past the loop was rewritten";
                    continue;
                }
                const auto shown = grid.getStep (i);
                ASSERT_EQ (shown.note, note) << what << ", step " << i;
                ASSERT_EQ (shown.tie, (p.getPatternStepFlags (i) & 1) != 0) << what << ", step " << i;
                ASSERT_EQ (shown.accent, (p.getPatternStepFlags (i) & 2) != 0) << what << ", step " << i;
                ASSERT_FLOAT_EQ (shown.velocity, p.getPatternStepVelocity (i)) << what << ", step " << i;
                // Range, scale and tie rules are about sounding notes, so an empty step is done
                // once it matches the grid.
                if (note < 0)
                    continue;
                EXPECT_GE (note, lowest) << what;
                EXPECT_LT (note, lowest + grid.getRowCount()) << what;
                EXPECT_TRUE (varrin::widgets::notes::inScale (note, c.keyRoot, mask)) << what << ": note " << note;
                if (shown.tie)
                {
                    // A tie needs the same note on the step before. Testing i > 0 first keeps the
                    // lookup from asking for step -1.
                    EXPECT_TRUE (i > 0 && p.getPatternStepNote (i - 1) == note) << what << ": tie at " << i;
                }
            }
        }
    }
}

TEST_F (PatternPage, RandClearAndPanicAreActionsNotSwitches)
{
    auto& overlay = open();
    auto& rand = tabNamed (overlay, "RAND");
    clickButton (rand);
    auto notes = 0;
    // Sixteen steps are the loop of a new processor, and RAND writes only inside the loop.
    for (int i = 0; i < 16; ++i)
        notes += processor.getPatternStepNote (i) >= 0 ? 1 : 0;
    EXPECT_GT (notes, 0) << "RAND wrote no notes";
    expectGridShowsProcessorSteps (128, "after RAND");

    auto& clear = tabNamed (overlay, "CLEAR");
    // Reset so that the check further down sees only what CLEAR does to the flag, not the edit
    // RAND has just made.
    processor.presetDirty = false;
    clickButton (clear);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (processor.getPatternStepNote (i), -1) << "step " << i;
    expectGridShowsProcessorSteps (128, "after CLEAR");
    EXPECT_EQ (processor.getPatternLength(), 16) << "clearing keeps the loop length";
    EXPECT_TRUE (processor.presetDirty.load());

    auto& play = tabNamed (overlay, "PLAY");
    clickButton (play);
    EXPECT_TRUE (processor.isPatternPlaying());
    clickButton (tabNamed (overlay, "PANIC"));
    // PANIC has to stop the pattern and put out the PLAY tab within the click itself, as no
    // messages are run before these two checks.
    EXPECT_FALSE (processor.isPatternPlaying());
    EXPECT_FALSE (play.getToggleState());
    // The shared tab type can stay lit, but these three must be off again after their click.
    for (auto* name : { "RAND", "CLEAR", "PANIC" })
        EXPECT_FALSE (tabNamed (overlay, name).getToggleState()) << name;
}

TEST_F (PatternPage, EachRateNumbersTheGridWithoutChangingItsLength)
{
    struct Case
    {
        int index, stepsPerBeat, beatsPerBar;
    };
    // Steps per beat times beats per bar gives the bar's length in steps: 4 x 4 = 16 for index 4,
    // and 3 x 2 = 6 for index 1, the only rate here with two beats to the bar.
    const Case cases[] = { { 0, 1, 4 }, { 1, 3, 2 }, { 2, 2, 4 }, { 3, 3, 4 }, { 4, 4, 4 }, { 5, 6, 4 }, { 6, 8, 4 } };
    auto& overlay = open();
    auto& box = childWithTooltip<juce::ComboBox> (overlay, "Sequencer rate");
    varrin::test::GestureCounter gestures (parameter ("patternSyncDiv"));

    for (const auto& c : cases)
    {
        // from the page's box, then back to 1/16 from the host
        gestures.reset();
        const auto before = (int) value ("patternSyncDiv");
        // Item ids are the parameter's index plus 1, because JUCE keeps id 0 for no selection.
        box.setSelectedId (c.index + 1, juce::sendNotificationSync);
        EXPECT_EQ ((int) value ("patternSyncDiv"), c.index);
        // Choosing the rate that is already set must write nothing, so no gesture is expected in
        // that case.
        EXPECT_TRUE (gestures.balanced (c.index == before ? 0 : 1)) << "rate " << c.index;
        EXPECT_TRUE (pumpUntil ([&] { return overlay.getGrid().getStepsPerBeat() == c.stepsPerBeat; })) << "rate " << c.index;
        EXPECT_EQ (overlay.getGrid().getBeatsPerBar(), c.beatsPerBar) << "rate " << c.index;
        EXPECT_EQ (overlay.getGrid().getStepCount(), 16);

        // Moves the rate away first, so that the next host write is a real change for every index
        // but 4 itself.
        setFromHost ("patternSyncDiv", 4.0f);
        ASSERT_TRUE (pumpUntil ([&] { return overlay.getGrid().getStepsPerBeat() == 4; })) << "host automation back from " << c.index;
        setFromHost ("patternSyncDiv", (float) c.index);
        ASSERT_TRUE (pumpUntil ([&] { return overlay.getGrid().getStepsPerBeat() == c.stepsPerBeat && box.getSelectedId() == c.index + 1; }))
            << "host automation to " << c.index;
    }
}

TEST_F (PatternPage, EveryParameterTheBoxesWriteIsWrittenInsideOneGesture)
{
    struct Case
    {
        const char* tooltip;
        const char* id;
        int itemCount;
    };
    // The item counts have to match the number of choices in each parameter, because the loop
    // below uses the item's position as the parameter value.
    const Case cases[] = { { "Scale root", "keyRoot", 12 }, { "Scale lock", "keyScale", 12 }, { "Arpeggiator pattern", "arpMode", 5 },
                           { "Arpeggiator rate", "arpRate", 7 }, { "Release mode", "holdReleaseMode", 3 }, { "Sequencer rate", "patternSyncDiv", 7 } };
    auto& overlay = open();
    for (const auto& c : cases)
    {
        auto& box = childWithTooltip<juce::ComboBox> (overlay, c.tooltip);
        ASSERT_EQ (box.getNumItems(), c.itemCount) << c.tooltip;
        // Checked before anything is written: the box must show the parameter's value from the
        // moment the page opens.
        EXPECT_EQ (box.getSelectedItemIndex(), (int) value (c.id)) << c.tooltip << " shows another choice than the parameter";
        varrin::test::GestureCounter gestures (parameter (c.id));
        for (int item = 0; item < c.itemCount; ++item)
        {
            gestures.reset();
            const auto before = (int) value (c.id);
            box.setSelectedItemIndex (item, juce::sendNotificationSync);
            EXPECT_EQ ((int) value (c.id), item) << c.tooltip;
            // One gesture for a change and none when the item was already chosen. The count is
            // reset for each item, so a write without its gesture cannot hide behind an earlier
            // one.
            EXPECT_TRUE (gestures.balanced (before == item ? 0 : 1)) << c.tooltip << " item " << item;
        }
    }
}

TEST_F (PatternPage, ModeTabsWriteTheModeOnceAndFollowTheHost)
{
    auto& overlay = open();
    auto& off = tabNamed (overlay, "OFF");
    auto& seq = tabNamed (overlay, "SEQ");
    auto& arp = tabNamed (overlay, "ARP");
    auto& retrigger = tabNamed (overlay, "RETRIG");
    varrin::test::GestureCounter gestures (parameter ("performMode"));

    struct Case
    {
        varrin::widgets::Tab* tab;
        int mode;
    };
    // SEQ and OFF are each clicked twice in a row. The second click must neither write the mode
    // again nor switch the tab off, as a plain toggle would.
    for (const auto& c : { Case { &seq, 1 }, Case { &seq, 1 }, Case { &arp, 2 }, Case { &off, 0 }, Case { &off, 0 } })
    {
        const auto before = (int) value ("performMode");
        gestures.reset();
        clickButton (*c.tab);
        EXPECT_EQ ((int) value ("performMode"), c.mode);
        EXPECT_TRUE (gestures.balanced (before == c.mode ? 0 : 1)) << "mode " << c.mode;
        EXPECT_EQ (off.getToggleState(), c.mode == 0);
        EXPECT_EQ (seq.getToggleState(), c.mode == 1);
        EXPECT_EQ (arp.getToggleState(), c.mode == 2);
        // Retrigger applies to the sequencer mode only, so its tab is enabled just for mode 1.
        EXPECT_EQ (retrigger.isEnabled(), c.mode == 1);
    }

    setFromHost ("performMode", 1.0f);
    // The loop left the mode at 0, so this waits for a real change. It also has to enable RETRIG,
    // which is clicked next.
    ASSERT_TRUE (pumpUntil ([&] { return seq.getToggleState() && ! off.getToggleState() && retrigger.isEnabled(); }));

    varrin::test::GestureCounter retriggerGestures (parameter ("seqRetrigger"));
    clickButton (retrigger);
    EXPECT_GT (value ("seqRetrigger"), 0.5f);
    EXPECT_TRUE (retriggerGestures.balanced (1));
    setFromHost ("seqRetrigger", 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! retrigger.getToggleState(); }));
}

TEST_F (PatternPage, OctaveButtonsMoveTheVisibleRowsWithinTheNoteRange)
{
    auto& overlay = open();
    auto& up = childWithTooltip<juce::TextButton> (overlay, "Octave up");
    auto& down = childWithTooltip<juce::TextButton> (overlay, "Octave down");
    auto& grid = overlay.getGrid();

    std::vector<int> lowest;
    for (int i = 0; i < 8; ++i)
    {
        clickButton (up);
        lowest.push_back (grid.getLowestNote());
    }
    // The rows start at 36 and move by 12. After 108 the next step would be 120, but 13 rows have
    // to end at note 127, so the lowest stops at 127 - 12 = 115 and a further click changes
    // nothing.
    EXPECT_EQ (lowest, (std::vector<int> { 48, 60, 72, 84, 96, 108, 115, 115 }));
    lowest.clear();
    for (int i = 0; i < 11; ++i)
    {
        clickButton (down);
        lowest.push_back (grid.getLowestNote());
    }
    // Counting down starts from the clamped 115, which gives 103 and not 96. From 7 a full octave
    // would reach -5, so the last move stops at 0.
    EXPECT_EQ (lowest, (std::vector<int> { 103, 91, 79, 67, 55, 43, 31, 19, 7, 0, 0 }));
    EXPECT_EQ (grid.getRowCount(), 13);
    EXPECT_EQ (overlay.getKeyboard().getLowestNote(), 36) << "the keyboard stays where it is";
}

TEST_F (PatternPage, KeyScaleAndRootShadeTheGridAndKeyboardAndFollowTheHost)
{
    auto& overlay = open();
    // All three values come from the host, so the page is given time to pick them up. The scale
    // root is one of twelve keys, while the grid's root is a full note number: 50 is 4 x 12 + 2.
    setFromHost ("keyRoot", 2.0f);
    setFromHost ("keyScale", 2.0f);
    setFromHost ("patternRoot", 50.0f);
    ASSERT_TRUE (pumpUntil ([&] { return overlay.getKeyboard().getScaleMask() == 0x5AD && overlay.getGrid().getRootNote() == 50; }));
    EXPECT_EQ (overlay.getKeyboard().getScaleRoot(), 2);
}

TEST_F (PatternPage, TurningPreviewOffEndsTheAuditionAtOnce)
{
    Renderer renderer (processor);
    auto& overlay = open();
    auto& grid = overlay.getGrid();
    const auto layout = grid.computeLayout();
    // A point in the label column just below the grid's top edge, inside the first row. The page
    // opens with 36 as its lowest note, so that row is 36 + 12 = 48.
    const auto labelPoint = juce::Point<float> (layout.label.getCentreX(), layout.grid.getY() + 2.0f); // the top row: note 48
    // The button is not released yet: the audition has to be still sounding when preview is
    // switched off.
    grid.mouseDown (varrin::test::mouseEvent (grid, labelPoint, varrin::test::left));
    EXPECT_EQ (overlay.getAuditionNote(), 48);
    // The processor takes up notes while it renders audio, so isNoteHeld can answer only after
    // some has been rendered.
    renderer.render (4096);
    EXPECT_TRUE (processor.isNoteHeld (48));

    clickButton (tabNamed (overlay, "PREV"));
    EXPECT_EQ (overlay.getAuditionNote(), -1);
    // One block has to be enough for the note to end, which is what makes the ending immediate.
    renderer.render (renderBlock);
    EXPECT_FALSE (processor.isNoteHeld (48));
    grid.mouseUp (varrin::test::mouseEvent (grid, labelPoint));

    // A fresh press, since the first one began while preview was still on.
    grid.mouseDown (varrin::test::mouseEvent (grid, labelPoint, varrin::test::left));
    EXPECT_EQ (overlay.getAuditionNote(), -1) << "with preview off the grid is silent";
    grid.mouseUp (varrin::test::mouseEvent (grid, labelPoint));
}

TEST_F (PatternPage, WhenTheProcessorDropsHoldTheHoldTabFollows)
{
    Renderer renderer (processor);
    auto& overlay = open();
    auto& hold = tabNamed (overlay, "HOLD");
    clickButton (hold);
    EXPECT_TRUE (processor.holdEnabled.load());
    EXPECT_TRUE (overlay.isHoldOn());

    clickButton (tabNamed (overlay, "PANIC"));
    // Without a rendered block the processor would not have dealt with the panic, and hold would
    // still be on.
    renderer.render (renderBlock); // the processor's panic drops hold
    // The change starts in the processor and not in the tab, so the page needs its message loop to
    // notice it.
    ASSERT_TRUE (pumpUntil ([&] { return ! hold.getToggleState(); }));
    EXPECT_FALSE (overlay.isHoldOn());
}

TEST_F (PatternPage, AtTheDesignSizeTheGridAndKeyboardGetTheirRoom)
{
    auto& overlay = open();
    // The height of the rows above adds up to 218, so the grid ends at 218 + 274 = 492. Its width
    // is the page less a margin of 16 on both sides: 1284 - 32 = 1252.
    EXPECT_EQ (overlay.getGrid().getBounds(), juce::Rectangle<int> (16, 16 + 30 + 22 + 44 + 8 + 22 + 44 + 16 + 16, 1252, 274));
    // Measured from the bottom edge: 636 - 16 - 96 = 524, which leaves 32 pixels below the grid.
    EXPECT_EQ (overlay.getKeyboard().getBounds(), juce::Rectangle<int> (16, 636 - 16 - 96, 984, 96));
    for (const auto& caption : overlay.getCaptions())
        EXPECT_FALSE (caption.bounds.isEmpty()) << caption.text;
    // every control lies inside the page and none overlaps another
    const auto children = overlay.getChildren();
    for (int i = 0; i < children.size(); ++i)
    {
        EXPECT_TRUE (overlay.getLocalBounds().reduced (16).contains (children[i]->getBounds())) << children[i]->getName();
        // Starting at i + 1 compares each pair once and never a control with itself.
        for (int j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE (children[i]->getBounds().intersects (children[j]->getBounds()))
                << children[i]->getName() << " / " << children[j]->getName();
    }
}
