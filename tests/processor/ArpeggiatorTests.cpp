// The arpeggiator: orders over one to four octaves, the 16-key limit, how it starts and stops with
// the keys, scale snapping and velocities.
#include "SequencerRig.h"

#include <limits>
#include <set>

using namespace veskand::test;

namespace
{
// Plays the arpeggio of the keys (pressed in this order) and returns its first count notes.
std::vector<int> arpeggiate (std::initializer_list<int> keys, int mode, int octaves, size_t count)
{
    SequencerRig rig;
    rig.seq.settings.performMode = 2;
    rig.seq.settings.arpMode = mode;
    rig.seq.settings.arpOctaves = octaves;
    for (auto key : keys)
        rig.press (key);
    // Steps are 6000 samples apart, so note n starts at 6000 * n. Ending one sample short of step
    // count keeps the next note out: 7 notes need 41999 samples.
    auto notes = notesOf (rig.run (6000 * (int64_t) count - 1, 1024));
    // Pads with zeros when too few notes came, so a silent or short arpeggio fails the comparison
    // with the expected list.
    notes.resize (count);
    return notes;
}
} // namespace

TEST (Arpeggiator, OrdersOverOneToFourOctaves)
{
    // The values are passed on as arpMode, so their order matters: random is 3 and asPlayed is 4.
    // Random has no fixed sequence and so no row in the table.
    enum { up, down, upDown, random, asPlayed };
    struct OrderCase
    {
        const char* name;
        int mode;
        int octaves;
        std::vector<int> expected;
    };
    // Each list runs past the end of its pattern to show the wrap. In two-octave up-down the
    // octave changes after the top key: 60 64 67, then 64 + 12 = 76 and 72 on the way down, 76 79
    // up again, and 64 60 back in the lowest octave.
    const OrderCase cases[] = {
        { "up, one octave", up, 1, { 60, 64, 67, 60, 64, 67, 60 } },
        { "up, two octaves", up, 2, { 60, 64, 67, 72, 76, 79, 60 } },
        { "up, three octaves", up, 3, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 60 } },
        { "up, four octaves", up, 4, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 96, 100, 103, 60 } },
        { "down, two octaves", down, 2, { 67, 64, 60, 79, 76, 72, 67 } },
        { "as played, two octaves", asPlayed, 2, { 67, 60, 64, 79, 72, 76, 67 } },
        { "up-down plays each end once", upDown, 1, { 60, 64, 67, 64, 60, 64, 67, 64, 60 } },
        { "up-down moves the octave at the top", upDown, 2, { 60, 64, 67, 76, 72, 76, 79, 64, 60, 64, 67, 76, 72 } },
        { "octaves below one count as one", up, 0, { 60, 64, 67, 60 } },
        { "octaves above four count as four", up, 9, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 96, 100, 103, 60 } },
        { "an unknown order repeats the lowest key", 7, 2, { 60, 60, 60, 60 } },
    };

    // The keys go down unsorted, so as-played (67 60 64) can be told from up (60 64 67).
    for (const auto& c : cases)
        EXPECT_EQ (arpeggiate ({ 67, 60, 64 }, c.mode, c.octaves, c.expected.size()), c.expected) << c.name;
}

TEST (Arpeggiator, HighOctavesStayInsideTheMidiRange)
{
    // Notes above 127 are held at 127, not dropped or folded down: 120 + 12 = 132 gives 127, while
    // 100 + 24 = 124 still fits. The step count stays two keys times four octaves.
    EXPECT_EQ (arpeggiate ({ 100, 120 }, 0, 4, 8), (std::vector<int> { 100, 120, 112, 127, 124, 127, 127, 127 }));
}

TEST (Arpeggiator, RandomOrderPicksHeldKeysInTheChosenOctaves)
{
    SequencerRig rig;
    rig.seq.settings.performMode = 2;
    rig.seq.settings.arpMode = 3;
    rig.seq.settings.arpOctaves = 3;
    rig.press (60);
    rig.press (63);

    // Both keys, raised by 0, 12 and 24 semitones for the three octaves.
    const std::set<int> allowed { 60, 63, 72, 75, 84, 87 };
    std::set<int> seen;
    // 400 steps for six possible notes make it practically certain that a fair pick hits each of
    // them, which the set comparison at the end relies on.
    for (auto note : notesOf (rig.run (6000 * 400, 512)))
    {
        EXPECT_TRUE (allowed.count (note) == 1) << note;
        seen.insert (note);
    }
    EXPECT_EQ (seen, allowed);
}

TEST (Arpeggiator, OnlyTheSixteenOldestKeysTakePart)
{
    SequencerRig rig;
    rig.seq.settings.performMode = 2;
    for (int note = 59; note >= 40; --note) // 20 keys, pressed from the top down
        rig.press (note);

    // Of 59 down to 40, the sixteen pressed first are 59 to 44; 43 to 40 came too late. The notes
    // play from the lowest up, although they were pressed from the top down.
    std::vector<int> expected;
    for (int note = 44; note <= 59; ++note)
        expected.push_back (note);
    // The seventeenth step wraps to the lowest key that takes part.
    expected.push_back (44);
    EXPECT_EQ (notesOf (rig.run (6000 * 17 - 1, 4096)), expected);
}

TEST (Arpeggiator, StartsAtOnceAndStopsWhenTheKeysGoWhateverTheHoldReleaseMode)
{
    for (const auto holdReleaseMode : { 0, 1, 2 })
    {
        SCOPED_TRACE (holdReleaseMode);
        SequencerRig rig;
        rig.seq.settings.performMode = 2;
        // A full gate keeps the note on for the whole step, so the early release below can come
        // from the keys alone.
        rig.seq.settings.arpGate = 1.0f;
        rig.seq.settings.holdReleaseMode = holdReleaseMode;
        // Moves the clock off zero and off the step grid; the first note must then start at 777,
        // the sample of the key press, without waiting for a step.
        rig.run (777, 256);

        rig.press (60);
        const auto started = rig.run (256, 256);
        ASSERT_EQ (started.size(), 1u);
        EXPECT_EQ (started[0].time, 777);

        rig.run (1000, 256);
        rig.releaseAll();
        // Five steps' worth of time may bring nothing but the release, which falls where the keys
        // went: 777 + 256 + 1000 = 2033.
        const auto stopped = rig.run (30000, 256);
        ASSERT_EQ (stopped.size(), 1u);
        EXPECT_TRUE (stopped[0].isRelease);
        EXPECT_EQ (stopped[0].time, 2033);
        EXPECT_EQ (rig.seq.sequencedNote.load(), -1);

        // Pressed again, it begins from the first position and the lowest octave.
        rig.press (64);
        rig.press (62);
        EXPECT_EQ (notesOf (rig.run (12000, 256)), (std::vector<int> { 62, 64 }));
    }
}

TEST (Arpeggiator, KeysAddedWhileRunningJoinWithoutARestart)
{
    SequencerRig rig;
    rig.seq.settings.performMode = 2;
    rig.seq.settings.arpGate = 1.0f;
    rig.press (60);
    rig.press (67);
    rig.run (6000, 512); // plays 60
    rig.press (64);
    // At the second step the keys are 60, 64, 67 and the position moves on to 64. A restart would
    // have played 60 again.
    EXPECT_EQ (notesOf (rig.run (6000 * 3, 512)), (std::vector<int> { 64, 67, 60 }));
    EXPECT_EQ (rig.seq.sequencedNote.load(), 60);
}

TEST (Arpeggiator, NotesSnapToTheScaleAndVelocitiesAreKeptAudible)
{
    SequencerRig rig;
    rig.seq.settings.performMode = 2;
    rig.seq.settings.arpOctaves = 2;
    // With this mask 61 becomes 60 and 66 becomes 65, while 69 is in the scale and stays. The
    // second octave gives 72, 77 and 81.
    rig.seq.settings.scaleMask = (uint16_t) PerformSequencer::getScaleMask (1); // C major
    rig.press (61, 0.02f);
    rig.press (66, std::numeric_limits<float>::quiet_NaN());
    rig.press (69, 0.6f);

    const auto ons = noteOns (rig.run (6000 * 6 - 1, 512));
    ASSERT_EQ (ons.size(), 6u);
    const std::vector<int> expected { 60, 65, 69, 72, 77, 81 };
    EXPECT_EQ (notesOf (ons), expected);
    EXPECT_FLOAT_EQ (ons[0].velocity, 0.05f);
    // The NaN velocity may become any value in the audible range; the exact replacement is left
    // open.
    EXPECT_TRUE (std::isfinite (ons[1].velocity) && ons[1].velocity >= 0.05f && ons[1].velocity <= 1.0f);
    EXPECT_FLOAT_EQ (ons[2].velocity, 0.6f);
}
