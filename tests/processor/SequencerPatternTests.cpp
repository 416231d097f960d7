// The 128-step pattern: scales, transposition, ties, accents, rests, what happens when the keys are
// let go, retrigger, the play flag, and the settings read from the parameters.
#include "SequencerRig.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace veskand::test;

namespace
{
struct Scale
{
    int index;
    const char* name;
    std::vector<int> semitones; // above the root
};

// These lists are the tests' own reference and do not come from getScaleMask, so the two can be
// checked against each other. The index is the value passed to that function.
const Scale scales[] = {
    { 0, "chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    { 1, "major", { 0, 2, 4, 5, 7, 9, 11 } },
    { 2, "minor", { 0, 2, 3, 5, 7, 8, 10 } },
    { 3, "harm minor", { 0, 2, 3, 5, 7, 8, 11 } },
    { 4, "dorian", { 0, 2, 3, 5, 7, 9, 10 } },
    { 5, "phrygian", { 0, 1, 3, 5, 7, 8, 10 } },
    { 6, "lydian", { 0, 2, 4, 6, 7, 9, 11 } },
    { 7, "mixolydian", { 0, 2, 4, 5, 7, 9, 10 } },
    { 8, "locrian", { 0, 1, 3, 5, 6, 8, 10 } },
    { 9, "pent major", { 0, 2, 4, 7, 9 } },
    { 10, "pent minor", { 0, 3, 5, 7, 10 } },
    { 11, "blues", { 0, 3, 5, 6, 7, 10 } },
};

bool inScale (const Scale& scale, int root, int note)
{
    // The % operator keeps the sign of its left side, so the added 12 is needed for notes below
    // the root: note 0 with root 2 gives -2 and then pitch class 10.
    const auto pc = ((note - root) % 12 + 12) % 12;
    return std::find (scale.semitones.begin(), scale.semitones.end(), pc) != scale.semitones.end();
}

// The nearest note of the scale, the lower one on a tie, then kept to the MIDI range.
int nearestInScale (const Scale& scale, int root, int note)
{
    // An octave to either side holds at least the root's pitch class, which is in each scale of
    // the table, so the search finds a candidate.
    std::optional<int> best;
    for (int candidate = note - 12; candidate <= note + 12; ++candidate) // ascending: a tie keeps the lower
        if (inScale (scale, root, candidate) && (! best || std::abs (candidate - note) < std::abs (*best - note)))
            best = candidate;
    // The clamp comes after the search and does not snap again. In pent minor with root 5, note
    // 127 is nearest to 128, one above against two below at 125, so the result is 127 although
    // that is outside the scale.
    return juce::jlimit (0, 127, best.value_or (note));
}

// A one-step pattern ticking once per 32-sample block: each block plays whatever the step holds.
class OneStepPattern
{
public:
    // 64 samples a second at 120 bpm make a quarter 32 samples long, so with division 0 one step
    // fills exactly one block.
    OneStepPattern() : rig (64.0, 120.0f)
    {
        fillPattern (rig.seq, { 60 });
        rig.seq.settings.performMode = 1;
        rig.seq.settings.patternSyncDiv = 0;
        rig.seq.settings.patternPlaying = true;
        // The pattern's start is used up here on the initial 60, so each call of play() meets the
        // step as it comes round again.
        rig.processBlock (32);
    }

    int play (int stepNote)
    {
        // The step is rewritten between blocks and read when the next block starts it again, so
        // the new note is heard within the same call.
        rig.seq.steps[0].note = stepNote;
        const auto notes = notesOf (rig.processBlock (32));
        // -1000 stands for no note or several. It lies outside the MIDI range, so it cannot match
        // an expected note.
        return notes.size() == 1 ? notes[0] : -1000;
    }

    SequencerRig rig;
};

// This sets the pattern up but does not start it: a test still has to press a key or set
// patternPlaying. A test that wants another mode sets it afterwards, because the mode is
// overwritten here.
void runPattern (SequencerRig& rig, const std::vector<int>& notes)
{
    fillPattern (rig.seq, notes);
    rig.seq.settings.performMode = 1;
    rig.seq.settings.patternSyncDiv = 4; // 6000 samples at 120 bpm, 48 kHz
}
} // namespace

TEST (SequencerPattern, ScaleMasksHoldTheirScalesPitchClasses)
{
    for (const auto& scale : scales)
    {
        int mask = 0;
        // Bit n stands for n semitones above the root. Major gives 1 + 4 + 16 + 32 + 128 + 512 +
        // 2048 = 2741, which is 0xAB5.
        for (auto semitone : scale.semitones)
            mask |= 1 << semitone;
        EXPECT_EQ (PerformSequencer::getScaleMask (scale.index), mask) << scale.name;
    }
    // An index outside 0 to 11 is expected to set all twelve bits, which leaves notes unsnapped.
    for (const auto unknown : { -1, 12, 1000 })
        EXPECT_EQ (PerformSequencer::getScaleMask (unknown), 0xFFF) << unknown;
}

TEST (SequencerPattern, EveryNoteSnapsToTheNearestScaleNoteInEveryScaleAndKey)
{
    // One pattern serves 12 scales * 12 roots * 128 notes = 18432 calls, each taking the next step
    // of the same running clock. The ASSERT ends the test at the first mismatch instead of
    // reporting thousands.
    OneStepPattern pattern;
    for (const auto& scale : scales)
    {
        pattern.rig.seq.settings.scaleMask = (uint16_t) PerformSequencer::getScaleMask (scale.index);
        for (int root = 0; root < 12; ++root)
        {
            pattern.rig.seq.settings.keyRoot = root;
            for (int note = 0; note < 128; ++note)
                ASSERT_EQ (pattern.play (note), nearestInScale (scale, root, note))
                    << scale.name << ", root " << root << ", note " << note;
        }
    }
}

TEST (SequencerPattern, SnapExamples)
{
    struct SnapCase
    {
        const char* name;
        int scale;
        int root;
        int stepNote;
        int expected;
    };
    // In the first row 62 and 64 are in the scale and both lie one semitone from 63, so the lower
    // is taken. Root 14 is 2 modulo 12 and gives the same answer. The largest int shows that
    // looking for neighbours of the note must not overflow before the result is held at 127.
    const SnapCase cases[] = {
        { "D major: C# is equally near C and D, the lower wins", 1, 2, 63, 62 },
        { "C pent minor: D moves up to D#", 10, 0, 62, 63 },
        { "a root past the octave counts from its pitch class", 1, 14, 63, 62 },
        { "far above the MIDI range", 1, 0, std::numeric_limits<int32_t>::max(), 127 },
        { "just above the range, chromatic", 0, 0, 130, 127 },
    };

    for (const auto& c : cases)
    {
        OneStepPattern pattern;
        pattern.rig.seq.settings.scaleMask = (uint16_t) PerformSequencer::getScaleMask (c.scale);
        pattern.rig.seq.settings.keyRoot = c.root;
        EXPECT_EQ (pattern.play (c.stepNote), c.expected) << c.name;
    }
}

TEST (SequencerPattern, HeldKeyTransposesAndStartsThePatternWithTheKey)
{
    SequencerRig rig;
    runPattern (rig, { 60, 67, 72 });
    rig.seq.settings.patternRoot = 60;

    // With no key and no play flag the pattern stays silent here. Its grid then begins with the
    // key at 1000, so the steps follow at 7000 and 13000, and the wrap to step 0 at 19000.
    rig.run (1000, 500);
    rig.press (64, 0.5f);
    const auto events = rig.run (20000, 500);

    EXPECT_EQ (startTimes (events), (std::vector<int64_t> { 1000, 7000, 13000, 19000 }));
    // Key 64 over root 60 shifts each step by +4: 67 becomes 71 and 72 becomes 76.
    EXPECT_EQ (notesOf (events), (std::vector<int> { 64, 71, 76, 64 }));
    EXPECT_FLOAT_EQ (noteOns (events)[0].velocity, 0.72f * 0.5f);
}

TEST (SequencerPattern, TransposedStepsNeverOverflow)
{
    // A step note from damaged data plus a transposition must stay a MIDI note.
    SequencerRig rig;
    // Key 127 over root 0 adds 127. For the first two steps that sum does not fit an int, and for
    // the third it is 132, so all of them have to end at 127.
    runPattern (rig, { std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() - 3, 5 });
    rig.seq.settings.patternRoot = 0;
    rig.press (127);
    // The one extra sample takes in the third step, which starts at exactly 12000.
    EXPECT_EQ (notesOf (rig.run (6000 * 2 + 1, 512)), (std::vector<int> { 127, 127, 127 }));

    SequencerRig low;
    runPattern (low, { 5 });
    low.seq.settings.patternRoot = 127;
    // 5 + 0 - 127 = -122, which is held at 0.
    low.press (0);
    EXPECT_EQ (notesOf (low.run (1, 512)), (std::vector<int> { 0 }));
}

TEST (SequencerPattern, TiesAccentsAndVelocities)
{
    struct StepCase
    {
        const char* name;
        int firstNote;
        int secondNote;
        int secondFlags;
        float secondVelocity;
        float keyVelocity; // negative: no key held, the play flag runs the pattern
        int scale;
        // The order counts: the release of the old note comes before the new note-on at the same
        // sample. The list is empty where a tie carries the note on.
        std::vector<TimedEvent> expectedAtSecondStep;
    };
    constexpr int tie = PatternStep::tieFlag;
    constexpr int accent = PatternStep::accentFlag;
    // The velocity is the step's times the key's, with 0.85 in the key's place when none is held:
    // 0.72 * 0.85 = 0.612. An accent multiplies by 1.5 and stops at 1, so 0.72 gives 1.08 and then
    // 1.0, and a product of zero is raised to 0.05. In the snapped tie, 61 lies between 60 and 62
    // in C major and goes to 60, the note already sounding.
    const StepCase cases[] = {
        { "tie to the same note goes on", 60, 60, tie, 0.72f, 1.0f, 0, {} },
        { "tie to another note plays it", 60, 62, tie, 0.72f, 1.0f, 0, { { 6000, true, 60, 0 }, { 6000, false, 62, 0.72f } } },
        { "tie compares the snapped note", 60, 61, tie, 0.72f, 1.0f, 1, {} },
        { "accent is clamped at full velocity", 60, 62, accent, 0.72f, 1.0f, 0, { { 6000, true, 60, 0 }, { 6000, false, 62, 1.0f } } },
        { "accent raises by half", 60, 62, accent, 0.5f, 1.0f, 0, { { 6000, true, 60, 0 }, { 6000, false, 62, 0.75f } } },
        { "key velocity scales the step", 60, 62, 0, 0.8f, 0.5f, 0, { { 6000, true, 60, 0 }, { 6000, false, 62, 0.4f } } },
        { "no key held plays at 0.85", 60, 62, 0, 0.72f, -1.0f, 0, { { 6000, true, 60, 0 }, { 6000, false, 62, 0.612f } } },
        { "a silent step still sounds", 60, 62, 0, 0.0f, 1.0f, 0, { { 6000, true, 60, 0 }, { 6000, false, 62, 0.05f } } },
        { "an unreadable velocity falls back", 60, 62, 0, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0,
          { { 6000, true, 60, 0 }, { 6000, false, 62, 0.72f } } },
        { "a rest ends the note", 60, -1, 0, 0.72f, 1.0f, 0, { { 6000, true, 60, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SequencerRig rig;
        runPattern (rig, { c.firstNote, c.secondNote });
        rig.seq.settings.patternRoot = 60;
        rig.seq.settings.scaleMask = (uint16_t) PerformSequencer::getScaleMask (c.scale);
        rig.seq.steps[1].flags = c.secondFlags;
        rig.seq.steps[1].velocity = c.secondVelocity;
        if (c.keyVelocity >= 0.0f)
            rig.press (60, c.keyVelocity);
        else
            rig.seq.settings.patternPlaying = true;

        // The first 6000 samples hold step 0 and are not checked. The next 6000 hold step 1 and
        // stop just before 12000, where step 0 would return.
        rig.run (6000, 512);
        const auto events = rig.run (6000, 512);
        ASSERT_EQ (events.size(), c.expectedAtSecondStep.size());
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].time, c.expectedAtSecondStep[i].time);
            EXPECT_EQ (events[i].isRelease, c.expectedAtSecondStep[i].isRelease);
            EXPECT_EQ (events[i].note, c.expectedAtSecondStep[i].note);
            EXPECT_NEAR (events[i].velocity, c.expectedAtSecondStep[i].velocity, 1.0e-6f);
        }
    }
}

TEST (SequencerPattern, TiedStepsExtendOneNoteAcrossSteps)
{
    SequencerRig rig;
    runPattern (rig, { 60, 60, 60, 62 });
    rig.seq.steps[1].flags = PatternStep::tieFlag;
    rig.seq.steps[2].flags = PatternStep::tieFlag;
    rig.seq.settings.patternPlaying = true;

    const auto spans = spansOf (rig.run (6000 * 5 + 1, 4096));
    ASSERT_GE (spans.size(), 2u);
    EXPECT_EQ (spans[0].start, 0);
    // The two tied steps add 2 * 6000 to the first note, which ends where step 3 brings a new
    // pitch.
    EXPECT_EQ (spans[0].end, 18000);
    EXPECT_EQ (spans[1].note, 62);
}

TEST (SequencerPattern, LettingGoOfTheKeysFollowsTheHoldReleaseMode)
{
    // 16 steps of 6000 samples; the key goes up during step 5.
    const auto build = [] (SequencerRig& rig, int holdReleaseMode)
    {
        std::vector<int> notes;
        for (int i = 0; i < 16; ++i)
            notes.push_back (60 + i);
        runPattern (rig, notes);
        rig.seq.settings.patternRoot = 60;
        rig.seq.settings.holdReleaseMode = holdReleaseMode;
        // Key 48 is an octave below the root, so the pattern plays 12 semitones down while it is
        // held. Notes after the release then show whether the transposition is gone.
        rig.press (48, 1.0f);
        rig.run (6000 * 5 + 3000, 500); // steps 0..5 at 0 .. 30000
        rig.releaseAll();
    };

    {
        SCOPED_TRACE ("stop");
        SequencerRig rig;
        build (rig, 0);
        // Mode 0 ends the note at the start of the next block, 33000, without waiting for the step
        // line at 36000. The single event also means that the rest of the 120000 samples stays
        // silent.
        const auto events = rig.run (6000 * 20, 500);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_TRUE (events[0].isRelease);
        EXPECT_EQ (events[0].time, 33000);
        EXPECT_EQ (rig.seq.sequencedNote.load(), -1);
    }
    {
        SCOPED_TRACE ("finish loop");
        SequencerRig rig;
        build (rig, 1);
        // Steps 6 to 15 are left, at 36000 to 90000. The note of step 15 keeps sounding until
        // 96000, and the further run below shows that the pattern does not start again by itself.
        const auto events = rig.run (6000 * 20, 500);
        std::vector<int> expected;
        for (int step = 6; step < 16; ++step)
            expected.push_back (60 + step); // untransposed: no key held
        EXPECT_EQ (notesOf (events), expected);
        EXPECT_FLOAT_EQ (noteOns (events).front().velocity, 0.72f * 0.85f);
        ASSERT_FALSE (events.empty());
        EXPECT_TRUE (events.back().isRelease);
        EXPECT_EQ (events.back().time, 6000 * 16); // where step 0 would start again
        EXPECT_TRUE (rig.run (6000 * 20, 500).empty());
    }
    {
        SCOPED_TRACE ("finish loop, a key pressed while finishing does not cancel it");
        SequencerRig rig;
        build (rig, 1);
        // Two more steps pass, so the key arrives at 45000, well inside the finishing pass.
        rig.run (6000 * 2, 500);
        rig.press (60);
        const auto events = rig.run (6000 * 20, 500);
        // This finds the first event at 96000. It has to be the release of step 15, since a
        // note-on there would mean that the key had carried the loop on.
        const auto stop = std::find_if (events.begin(), events.end(), [] (const TimedEvent& e) { return e.time == 6000 * 16; });
        ASSERT_NE (stop, events.end());
        EXPECT_TRUE (stop->isRelease);
        ASSERT_NE (stop + 1, events.end());
        EXPECT_EQ ((stop + 1)->time, 6000 * 16 + 500); // the held key starts it afresh at the next block
        EXPECT_EQ ((stop + 1)->note, 60);
    }
    {
        SCOPED_TRACE ("latch");
        SequencerRig rig;
        build (rig, 2);
        const auto events = rig.run (6000 * 20, 500);
        // The lines from 36000 to 150000 fall into this run, which makes 20 steps: 6 to 15 and
        // then 0 to 9.
        EXPECT_EQ (noteOns (events).size(), 20u);
        EXPECT_EQ (notesOf (events).front(), 66);
        rig.press (72);
        // The next step is 10, at 156000, and key 72 lies 12 above the root, which gives 82.
        EXPECT_EQ (notesOf (rig.run (6000, 500)).front(), 60 + 10 + 12); // a key transposes again
    }
}

TEST (SequencerPattern, RetriggerRestartsOnANewKeyOnly)
{
    const auto build = [] (SequencerRig& rig, bool retrigger)
    {
        runPattern (rig, { 60, 62, 64, 65 });
        rig.seq.settings.patternRoot = 60;
        rig.seq.settings.seqRetrigger = retrigger;
        rig.press (60);
        rig.run (6000 * 2 + 2000, 500); // steps 0..2 played; step 3 comes at 18000
    };

    {
        SequencerRig rig;
        build (rig, true);
        rig.press (67);
        // The key arrives 2000 samples into step 2. The pattern releases that note and plays step
        // 0 in the same block, without waiting for 18000.
        const auto events = rig.run (500, 500);
        ASSERT_EQ (events.size(), 2u);
        EXPECT_TRUE (events[0].isRelease);
        EXPECT_EQ (events[1].time, 14000);
        EXPECT_EQ (events[1].note, 67); // step 0 transposed to the new key, at once

        // Letting go of the newer key returns to the older one without a restart.
        rig.held.pop_back();
        const auto after = noteOns (rig.run (6000, 500));
        ASSERT_EQ (after.size(), 1u);
        EXPECT_EQ (after[0].time, 20000);
        EXPECT_EQ (after[0].note, 62);
    }
    {
        SequencerRig rig;
        build (rig, false);
        rig.press (67);
        // Without retrigger the new key waits for step 3 on the old grid and just transposes it by
        // 7.
        const auto events = noteOns (rig.run (6000, 500));
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].time, 18000);
        EXPECT_EQ (events[0].note, 65 + 7);
    }
}

TEST (SequencerPattern, PlayFlagAndModeChanges)
{
    {
        SCOPED_TRACE ("the play flag runs the pattern while the mode is off");
        SequencerRig rig;
        runPattern (rig, { 62 });
        // This has to follow runPattern, which sets the mode to 1.
        rig.seq.settings.performMode = 0;
        rig.seq.settings.patternPlaying = true;
        EXPECT_EQ (notesOf (rig.run (500, 500)), (std::vector<int> { 62 }));

        rig.seq.settings.patternPlaying = false;
        // Clearing the flag ends the note at the next block start, 500, long before the step is
        // over at 6000. The shown step goes back to -1.
        const auto stopped = rig.run (500, 500);
        ASSERT_EQ (stopped.size(), 1u);
        EXPECT_TRUE (stopped[0].isRelease);
        EXPECT_EQ (stopped[0].time, 500);
        EXPECT_EQ (rig.seq.currentStep.load(), -1);
    }
    {
        SCOPED_TRACE ("the play flag leaves the arpeggiator alone");
        SequencerRig rig;
        runPattern (rig, { 40 });
        rig.seq.settings.performMode = 2;
        rig.press (70);
        // 24000 samples are four 1/16 steps, so the two runs can be compared note for note. If the
        // flag switched over to the pattern, its 40 would turn up in the second run.
        const auto without = rig.run (24000, 500);
        rig.seq.settings.patternPlaying = true;
        const auto with = rig.run (24000, 500);
        EXPECT_EQ (notesOf (without), notesOf (with));
        EXPECT_EQ (notesOf (with).front(), 70);
    }
    {
        SCOPED_TRACE ("switching from pattern to arpeggio releases at once");
        SequencerRig rig;
        runPattern (rig, { 62 });
        rig.press (60);
        // 7000 lies 1000 samples into step 1. The arpeggio has to begin right there, after the
        // release, and not on the pattern's next line at 12000.
        rig.run (7000, 500);
        rig.seq.settings.performMode = 2;
        const auto events = rig.run (500, 500);
        ASSERT_EQ (events.size(), 2u);
        EXPECT_TRUE (events[0].isRelease);
        EXPECT_EQ (events[0].time, 7000);
        EXPECT_EQ (events[1].time, 7000);
        EXPECT_EQ (events[1].note, 60);
    }
}

TEST (SequencerPattern, DamagedPatternLengthStaysInsideTheSteps)
{
    for (const auto length : { 1000, 0, -7 })
    {
        SequencerRig rig;
        runPattern (rig, { 60, 62 });
        rig.seq.settings.stepCount = length;
        rig.seq.settings.patternPlaying = true;
        // 130 steps go past the 128 that the pattern can hold, so a length of 1000 used as it
        // stands would run beyond them.
        const auto notes = notesOf (rig.run (6000 * 130, 4096));
        for (auto note : notes)
            EXPECT_TRUE (note == 60 || note == 62 || note == -1) << "length " << length;
        EXPECT_LT (rig.seq.currentStep.load(), PerformSequencer::maxSteps);
    }
}

TEST (SequencerPattern, SettingsAreClampedFromTheParameters)
{
    using S = SequencerSettings;
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Expected
    {
        // performMode, arpMode and holdReleaseMode are not held to their valid choices: a raw 9
        // for arpMode stays 9. The two divisions are held to 0 to 6, the octaves to 1 to 4 and the
        // pattern root to 0 to 127.
        int performMode, patternSyncDiv, arpRate, arpMode, arpOctaves;
        float arpGate, arpSwing;
        int holdReleaseMode;
        bool seqRetrigger;
        int patternRoot, keyRoot, scaleMask;
    };
    struct SettingsCase
    {
        const char* name;
        bool missing;
        std::array<float, S::numRawValues> raw; // in the order of SequencerSettings::RawValue
        Expected expected;
    };
    const Expected defaults { 0, 4, 4, 0, 1, 0.5f, 0.0f, 0, false, 60, 0, 0xFFF };
    // The first two raw values become keyRoot and scaleMask. A root of 25 wraps to 1 and -1 to 11,
    // while scale 99 is unknown and gives 0xFFF. Fractions are cut, so 64.7 becomes 64. 1.0e30
    // does not fit an int and is limited to 1000000 before the conversion, which leaves a key root
    // of 1000000 % 12 = 4.
    const SettingsCase cases[] = {
        { "missing parameters give the defaults", true, {}, defaults },
        { "non-finite values give the defaults", false,
          { nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan }, defaults },
        { "values in range are taken, truncated", false,
          { 2.9f, 1.0f, 2.0f, 1.0f, 1.0f, 64.7f, 3.0f, 4.0f, 6.0f, 3.0f, 0.25f, 0.5f },
          { 2, 3, 6, 4, 3, 0.25f, 0.5f, 1, true, 64, 2, 0xAB5 } },
        { "values above the ranges are clamped", false,
          { 25.0f, 99.0f, 7.0f, 9.0f, 1.0f, 300.0f, 9.0f, 9.0f, 9.0f, 9.0f, 3.0f, 2.0f },
          { 7, 6, 6, 9, 4, 1.0f, 0.75f, 9, true, 127, 1, 0xFFF } },
        { "values below the ranges are clamped", false,
          { -1.0f, -3.0f, -1.0f, -1.0f, 0.0f, -5.0f, -2.0f, -1.0f, -2.0f, 0.0f, 0.0f, -1.0f },
          { -1, 0, 0, -1, 1, 0.05f, 0.0f, -1, false, 0, 11, 0xFFF } },
        { "huge values keep the conversion defined", false,
          { 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f },
          { 1000000, 6, 6, 1000000, 4, 1.0f, 0.75f, 1000000, true, 127, 1000000 % 12, 0xFFF } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::array<std::atomic<float>, S::numRawValues> storage;
        S::RawValues raw {};
        for (size_t i = 0; i < raw.size(); ++i)
        {
            // raw holds pointers into storage, so storage is filled first and has to live until
            // refresh has read it. A null pointer stands for a missing parameter.
            storage[i] = c.raw[i];
            raw[i] = c.missing ? nullptr : &storage[i];
        }

        S settings;
        settings.refresh (raw);
        const auto& e = c.expected;
        EXPECT_EQ (settings.keyRoot, e.keyRoot);
        EXPECT_EQ (settings.scaleMask, e.scaleMask);
        EXPECT_EQ (settings.performMode, e.performMode);
        EXPECT_EQ (settings.holdReleaseMode, e.holdReleaseMode);
        EXPECT_EQ (settings.seqRetrigger, e.seqRetrigger);
        EXPECT_EQ (settings.patternRoot, e.patternRoot);
        EXPECT_EQ (settings.patternSyncDiv, e.patternSyncDiv);
        EXPECT_EQ (settings.arpMode, e.arpMode);
        EXPECT_EQ (settings.arpRate, e.arpRate);
        EXPECT_EQ (settings.arpOctaves, e.arpOctaves);
        EXPECT_FLOAT_EQ (settings.arpGate, e.arpGate);
        EXPECT_FLOAT_EQ (settings.arpSwing, e.arpSwing);
        // The step count and the play flag are not among the raw values, so whatever the
        // parameters hold, refresh must leave them at 16 and stopped.
        EXPECT_EQ (settings.stepCount.load(), 16);
        EXPECT_FALSE (settings.patternPlaying.load());
    }
}
