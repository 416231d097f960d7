// The sequencer's clock: step lengths, swing, arpeggio gates, block-size independence, the host
// transport and the per-block event limit.
#include "SequencerRig.h"
#include "support/RealtimeGuard.h"

#include <cmath>
#include <limits>

using namespace veskand::test;

namespace
{
// The short block is far below the shortest step in the table (3000 samples), so a step spans many
// blocks. The long one exceeds both 3000 and 3315.8, so one block can hold two step starts.
constexpr int blockSizes[] = { 32, 4096 };

// A running pattern whose every step starts a new note, so each step shows up as a note-on.
void playAlternatingPattern (SequencerRig& rig, int division)
{
    // The count is even, so the wrap from the last 62 back to the first 60 changes the pitch as
    // well.
    fillPattern (rig.seq, { 60, 62, 60, 62, 60, 62, 60, 62 });
    rig.seq.settings.performMode = 1;
    rig.seq.settings.patternSyncDiv = division;
    // The play flag runs the pattern without a held key, so callers need not press one.
    rig.seq.settings.patternPlaying = true;
}

// Nothing is processed here, so a caller can still change the gate or other settings before its
// first run.
void playArpeggio (SequencerRig& rig, std::initializer_list<int> keys, int division)
{
    rig.seq.settings.performMode = 2;
    rig.seq.settings.arpRate = division;
    for (auto key : keys)
        rig.press (key);
}

struct DivisionCase
{
    const char* name;
    int division;
    float bpm;
    double sampleRate;
    // Samples per quarter are rate * 60 / bpm, divided by the steps in a quarter: 44100 * 60 / 133
    // = 19894.74, and a sixth of that is 3315.79 for 1/16t. The fraction matters: a step rounded
    // to 3316 would be two samples out after ten steps.
    double stepSamples;
};

const DivisionCase divisionCases[] = {
    { "1/4 at 90 bpm, 44.1 kHz", 0, 90.0f, 44100.0, 29400.0 },
    { "1/4t at 120 bpm, 48 kHz", 1, 120.0f, 48000.0, 16000.0 },
    { "1/8 at 140 bpm, 96 kHz", 2, 140.0f, 96000.0, 20571.428571428571 },
    { "1/8t at 120 bpm, 48 kHz", 3, 120.0f, 48000.0, 8000.0 },
    { "1/16 at 120 bpm, 48 kHz", 4, 120.0f, 48000.0, 6000.0 },
    { "1/16t at 133 bpm, 44.1 kHz", 5, 133.0f, 44100.0, 3315.7894736842104 },
    { "1/32 at 120 bpm, 48 kHz", 6, 120.0f, 48000.0, 3000.0 },
    { "unknown division counts as 1/16", 9, 120.0f, 48000.0, 6000.0 },
};
} // namespace

TEST (SequencerClock, StepLengthFollowsDivisionTempoAndRateInEveryBlockSize)
{
    for (const auto& c : divisionCases)
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);

            // The pattern's first step and the arpeggio's first note both come at once.
            SequencerRig pattern (c.sampleRate, c.bpm);
            playAlternatingPattern (pattern, c.division);
            // Ten and a half steps contain the starts of steps 0 to 10, eleven in all. The half
            // step left over keeps a rounding of one sample from moving a start into or out of the
            // run.
            const auto patternStarts = startTimes (pattern.run ((int64_t) (10.5 * c.stepSamples), blockSize));

            SequencerRig arp (c.sampleRate, c.bpm);
            playArpeggio (arp, { 60, 62 }, c.division);
            const auto arpStarts = startTimes (arp.run ((int64_t) (10.5 * c.stepSamples), blockSize));

            ASSERT_EQ (patternStarts.size(), 11u);
            ASSERT_EQ (arpStarts.size(), 11u);
            for (size_t k = 0; k < 11; ++k)
            {
                // Starts are compared with k whole steps from zero, not with the preceding start,
                // so a small error per step would add up and show. One sample of tolerance covers
                // placing a fractional start on a whole sample: step 10 at 140 bpm is due at
                // 205714.29.
                EXPECT_NEAR ((double) patternStarts[k], (double) k * c.stepSamples, 1.0) << "pattern step " << k;
                EXPECT_NEAR ((double) arpStarts[k], (double) k * c.stepSamples, 1.0) << "arpeggio step " << k;
            }
        }
    }
}

// An interval grows by half the swing amount when it leads into an odd position of the arpeggio,
// and the next one is not shortened to make up for it. At swing 0.5 a 6000-sample step becomes
// 7500 and a plain 6000 follows, so the pair takes 13500 samples instead of 12000.
TEST (SequencerClock, SwingLengthensTheIntervalAfterEveryEvenArpeggioPosition)
{
    struct SwingCase
    {
        const char* name;
        float swing;
        int mode;
        std::vector<int> keys;
        std::vector<double> intervalsInSteps;
    };
    // With three keys the positions run 0, 1, 2, 0, and of these moves just the one from 0 to 1
    // enters an odd position, which gives 1.25, 1, 1. With one key the position stays at 0.
    const SwingCase cases[] = {
        { "no swing", 0.0f, 0, { 60, 64 }, { 1, 1, 1, 1 } },
        { "half swing over two keys", 0.5f, 0, { 60, 64 }, { 1.25, 1, 1.25, 1 } },
        { "full swing over two keys", 0.75f, 0, { 60, 64 }, { 1.375, 1, 1.375, 1 } },
        { "swing beyond the range is held at 0.75", 3.0f, 0, { 60, 64 }, { 1.375, 1, 1.375, 1 } },
        { "three keys: the position, not the step count, swings", 0.5f, 0, { 60, 64, 67 }, { 1.25, 1, 1, 1.25, 1, 1 } },
        { "a single key never reaches an odd position", 0.5f, 0, { 60 }, { 1, 1, 1, 1 } },
        { "random order never swings", 0.5f, 3, { 60, 64 }, { 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SequencerRig rig;
        rig.seq.settings.performMode = 2;
        rig.seq.settings.arpMode = c.mode;
        rig.seq.settings.arpSwing = c.swing;
        for (auto key : c.keys)
            rig.press (key);

        // Eight plain steps are 48000 samples. The longest list adds up to 6.5 steps, or 39000
        // samples, so its last start still falls inside the run.
        const auto starts = startTimes (rig.run (6000 * 8, 512));
        // n intervals need n + 1 starts, hence the strict comparison.
        ASSERT_GT (starts.size(), c.intervalsInSteps.size());
        for (size_t k = 0; k < c.intervalsInSteps.size(); ++k)
            EXPECT_NEAR ((double) (starts[k + 1] - starts[k]), c.intervalsInSteps[k] * 6000.0, 1.0) << "interval " << k;
    }
}

// A note keeps its gate wherever it starts in a block and however many steps share a block.
TEST (SequencerClock, ArpeggioGateIsMeasuredFromEachNoteWhateverTheBlockSize)
{
    struct GateCase
    {
        const char* name;
        float gate;
        int division;
        float bpm;
        double sampleRate;
        // Gate times step length as a whole number: 1/8t at 97 bpm and 44.1 kHz is 9092.78
        // samples, and 0.37 of that is 3364.33, expected as 3364.
        int64_t gateSamples;
    };
    const GateCase cases[] = {
        { "half gate, 1/16", 0.5f, 4, 120.0f, 48000.0, 3000 },
        { "shortest gate", 0.05f, 4, 120.0f, 48000.0, 300 },
        { "full gate ends where the next note starts", 1.0f, 4, 120.0f, 48000.0, 6000 },
        { "several steps in one block", 0.8f, 6, 240.0f, 48000.0, 1200 },
        { "fractional step length", 0.37f, 3, 97.0f, 44100.0, 3364 },
    };
    // The first size supplies the reference starts. 3000 puts a block boundary exactly on the end
    // of the half gate, 4096 holds more than two of the 1500-sample steps, and 7 spreads a
    // 3000-sample gate over more than 400 blocks.
    const int sizes[] = { 32, 4096, 3000, 1000, 7 };

    for (const auto& c : cases)
    {
        std::vector<NoteSpan> reference;
        for (const auto blockSize : sizes)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
            SequencerRig rig (c.sampleRate, c.bpm);
            playArpeggio (rig, { 48, 55 }, c.division);
            rig.seq.settings.arpGate = c.gate;

            const auto spans = spansOf (rig.run (70000, blockSize));
            ASSERT_GE (spans.size(), 6u);
            for (const auto& span : spans)
            {
                // A note can still be open when the run stops and then has no length to check.
                // With the full gate, the note from 66000 would end at 72000, after the 70000
                // samples are over.
                if (span.end >= 0)
                {
                    EXPECT_EQ (span.end - span.start, c.gateSamples) << "note at " << span.start;
                }
            }

            // The first size is compared with itself. The later ones must give the same number of
            // notes at exactly the same samples, without tolerance even where the step length is
            // fractional.
            if (reference.empty())
                reference = spans;
            ASSERT_EQ (spans.size(), reference.size());
            for (size_t i = 0; i < spans.size(); ++i)
                EXPECT_EQ (spans[i].start, reference[i].start);
        }
    }
}

TEST (SequencerClock, KeysReleasedMidGateEndTheNoteAtTheNextBlockStart)
{
    SequencerRig rig;
    playArpeggio (rig, { 60 }, 4);
    // The gate alone would end the note at 0.9 * 6000 = 5400, so a release at 1024 comes from the
    // lost key.
    rig.seq.settings.arpGate = 0.9f;
    rig.run (1024, 1024);
    rig.releaseAll();
    // The run reaches sample 9216, past the next step at 6000, so the single event also shows that
    // no further note starts.
    const auto events = rig.run (8192, 1024);

    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].isRelease);
    EXPECT_EQ (events[0].time, 1024);
}

// Positions are in quarter notes and the division is 1/4, so the whole part of ppq, modulo the 16
// steps, is the step in progress. At 2.5 step 2 is shown and step 3 comes 0.5 * 24000 = 12000
// samples later; 17.75 wraps to 1.75, so step 2 comes after 6000.
TEST (SequencerClock, HostTransportStartPutsTheStepOnTheHostsGrid)
{
    // 120 bpm at 48 kHz: a quarter note is 24000 samples.
    struct StartCase
    {
        const char* name;
        double ppq;
        bool patternAlreadyRunning;
        int64_t nextStepAfter;
        int nextStep;
        int shownStep;
    };
    const StartCase cases[] = {
        { "mid-step, pattern running", 2.5, true, 12000, 3, 2 },
        { "mid-step, pattern starting with the transport", 2.5, false, 12000, 3, 2 },
        { "on a step, pattern running", 4.0, true, 0, 4, 4 },
        { "on a step, pattern starting with the transport", 4.0, false, 0, 4, 4 },
        { "bar one", 0.0, false, 0, 0, 0 },
        { "past the pattern's end", 17.75, true, 6000, 2, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SequencerRig rig;
        std::vector<int> pattern;
        for (int i = 0; i < 16; ++i)
            pattern.push_back (40 + i);
        fillPattern (rig.seq, pattern);
        rig.seq.settings.performMode = 1;
        rig.seq.settings.patternSyncDiv = 0;

        if (c.patternAlreadyRunning)
        {
            rig.seq.settings.patternPlaying = true;
            // After 73000 samples the free-running pattern is 1000 samples into step 3 and would
            // step next 23000 samples later. The expected waits differ from that, so they show the
            // realignment.
            rig.run (24000 * 3 + 1000, 512);
        }

        rig.seq.settings.patternPlaying = true;
        rig.hostPlayFrom (c.ppq);
        const auto startedAt = rig.now;
        const auto firstBlock = rig.processBlock (256);
        // Only 256 samples have passed, and the shortest wait in the table that is not zero is
        // 6000, so no later step can have replaced the shown one yet.
        EXPECT_EQ (rig.seq.currentStep.load(), c.shownStep);

        // An empty first block means the step is still ahead, so the run goes on past the longest
        // wait of 12000. A first block holding a release alone would leave no note-on here and
        // fail, so a mid-step start has to leave the sounding note alone.
        const auto starts = noteOns (firstBlock.empty() ? rig.run (30000, 512) : firstBlock);
        ASSERT_FALSE (starts.empty());
        EXPECT_EQ (starts[0].time - startedAt, c.nextStepAfter);
        EXPECT_EQ (starts[0].note, 40 + c.nextStep);
    }
}

// A key pressed from idle starts the pattern with the key: on the next line of the host's grid
// while the transport runs (the step the playhead is in decides which) and at bar one during a
// count-in; with the transport standing, at once, from the pattern's first note (rests before it
// would leave a short key unheard). Never a whole step late, whatever the division.
TEST (SequencerClock, APatternStartsWithTheKey)
{
    // 120 bpm at 48 kHz: a quarter note is 24000 samples, a 16th 6000; blocks of 480.
    constexpr double stopped = std::numeric_limits<double>::quiet_NaN();
    struct KeyCase
    {
        const char* name;
        double transportFrom;   // where the host starts playing at sample 0; NaN: it stands still
        int64_t keyAt;          // a block start
        int division;
        int leadingRests;
        int64_t firstNoteAfter;
        int firstStep;
    };
    // A key at 8640 waits for the 16th line at 12000, 3360 samples on, which is step 2. From 2.625
    // the song is 10.5 sixteenths in, so step 11 follows half a step later. In the downbeat case
    // 96000 is 16 sixteenths, so the playhead is back on step 0, a rest, and step 1 sounds 6000
    // later.
    const KeyCase cases[] = {
        { "stopped, 1/16", stopped, 960, 4, 0, 0, 0 },
        { "stopped, 1/4", stopped, 960, 0, 0, 0, 0 },
        { "stopped, 1/32, first block", stopped, 0, 6, 0, 0, 0 },
        { "stopped, the pattern opens with a rest", stopped, 960, 4, 1, 0, 1 },
        { "stopped, the pattern opens with three rests", stopped, 960, 0, 3, 0, 3 },
        { "running, between two 16ths", 0.0, 8640, 4, 0, 3360, 2 },
        { "running, on a 16th", 0.0, 12000, 4, 0, 0, 2 },
        { "running for a while, 1/4", 0.0, 30240, 0, 0, 17760, 2 },
        { "running from the middle of the song", 2.625, 0, 4, 0, 3000, 11 },
        { "running, a rest on the downbeat stays there", 0.0, 96000, 4, 1, 6000, 1 },
        { "count-in of one beat", -1.0, 0, 4, 0, 24000, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SequencerRig rig;
        std::vector<int> pattern;
        // -1 is a rest. Step i carries 40 + i, and the key pressed below equals the pattern root,
        // so nothing is transposed and the note heard tells which step played.
        for (int i = 0; i < 16; ++i)
            pattern.push_back (i < c.leadingRests ? -1 : 40 + i);
        fillPattern (rig.seq, pattern);
        rig.seq.settings.performMode = 1;
        rig.seq.settings.patternSyncDiv = c.division;
        rig.seq.settings.patternRoot = 40;

        // NaN compares unequal even to itself, so a test against stopped with == would not find
        // it.
        if (! std::isnan (c.transportFrom))
            rig.hostPlayFrom (c.transportFrom);
        // Without a key the pattern must stay silent even while the transport runs.
        EXPECT_TRUE (rig.run (c.keyAt, 480).empty());
        rig.press (40);
        const auto starts = noteOns (rig.run (30000, 480));
        ASSERT_FALSE (starts.empty());
        EXPECT_EQ (starts[0].time - c.keyAt, c.firstNoteAfter);
        EXPECT_EQ (starts[0].note, 40 + c.firstStep);
    }
}

TEST (SequencerClock, LoopJumpsAndRelocationsRealignTheRunningPattern)
{
    SequencerRig rig;
    fillPattern (rig.seq, { 60, 61, 62, 63, 64, 65 });
    rig.seq.settings.performMode = 1;
    rig.seq.settings.patternSyncDiv = 0;
    rig.seq.settings.patternPlaying = true;

    // The host loops beats 1..3 and then relocates into the middle of beat 4.
    rig.hostPlayFrom (0.0);
    auto events = rig.run (72000, 480);
    // At sample 72000 the pattern would go on to step 3 (note 63); the jump back to beat 1 makes
    // it play step 1 (note 61) there instead.
    rig.hostPlayFrom (1.0);
    auto more = rig.run (48000, 480);
    events.insert (events.end(), more.begin(), more.end());
    rig.hostPlayFrom (1.0);
    more = rig.run (48000, 480);
    events.insert (events.end(), more.begin(), more.end());
    // At sample 168000 the host lands halfway through step 4, so 64 is not played and step 5 (note
    // 65) comes 12000 samples later, at 180000.
    rig.hostPlayFrom (4.5);
    more = rig.run (24000, 480);
    events.insert (events.end(), more.begin(), more.end());

    const std::vector<int64_t> expectedStarts { 0, 24000, 48000, 72000, 96000, 120000, 144000, 180000 };
    const std::vector<int> expectedNotes { 60, 61, 62, 61, 62, 61, 62, 65 };
    EXPECT_EQ (startTimes (events), expectedStarts);
    EXPECT_EQ (notesOf (events), expectedNotes);
}

TEST (SequencerClock, CountInFromANegativePositionAlignsWhereThePositionTurnsPositive)
{
    SequencerRig rig;
    fillPattern (rig.seq, { 60, 61, 62, 63 });
    rig.seq.settings.performMode = 1;
    rig.seq.settings.patternSyncDiv = 0;
    rig.seq.settings.patternPlaying = true;

    rig.hostPlayFrom (-0.6); // ppq 0 is 14400 samples later, on a block boundary
    const auto events = rig.run (40000, 480);
    // Nothing sounds before ppq 0 although the play flag is already set. Step 1 follows a quarter
    // later, at 38400.
    EXPECT_EQ (startTimes (events), (std::vector<int64_t> { 14400, 38400 }));
    EXPECT_EQ (notesOf (events), (std::vector<int> { 60, 61 }));
}

TEST (SequencerClock, TransportStopLeavesThePatternRunningUntilTheNextStartAligns)
{
    SequencerRig rig;
    fillPattern (rig.seq, { 60, 61, 62, 63 });
    rig.seq.settings.performMode = 1;
    rig.seq.settings.patternSyncDiv = 0;
    rig.seq.settings.patternPlaying = true;

    rig.hostPlayFrom (0.0);
    rig.run (30000, 500);
    rig.hostStop();
    const auto whileStopped = rig.run (30000, 500);
    // The old grid of 24000 samples goes on: steps at 0 and 24000 came before the stop, and 48000
    // is the one line between 30000 and 60000.
    EXPECT_EQ (startTimes (whileStopped), (std::vector<int64_t> { 48000 }));

    rig.hostPlayFrom (9.25);
    const auto afterRestart = rig.run (30000, 500);
    // From 9.25 the next quarter line is 10, which is 0.75 * 24000 = 18000 samples on, whereas the
    // free run would have stepped at 72000. Step 10 of a four-step pattern is step 2, note 62.
    EXPECT_EQ (startTimes (afterRestart), (std::vector<int64_t> { 60000 + 18000 }));
    EXPECT_EQ (notesOf (afterRestart), (std::vector<int> { 62 }));
}

// A steady host playhead must never be mistaken for a jump: no step is skipped or doubled even
// when blocks are tiny and the step length is fractional.
TEST (SequencerClock, SteadyHostPlaybackKeepsEveryStep)
{
    const double rate = 44100.0;
    const float bpm = 133.0f;
    const double L = rate * 60.0 / bpm / 6.0;

    for (const auto mode : { 1, 2 })
    {
        SCOPED_TRACE (mode == 1 ? "pattern" : "arpeggio");
        SequencerRig rig (rate, bpm);
        std::vector<int> pattern;
        for (int i = 0; i < 16; ++i)
            pattern.push_back (50 + i);
        fillPattern (rig.seq, pattern);
        rig.seq.settings.performMode = mode;
        rig.seq.settings.patternSyncDiv = 5;
        rig.seq.settings.arpRate = 5;
        // Sixteen rising keys give the arpeggio the same note order as the sixteen steps give the
        // pattern, so one set of checks serves both modes.
        rig.seq.settings.patternPlaying = mode == 1;
        if (mode == 2)
            for (int i = 0; i < 16; ++i)
                rig.press (50 + i);

        rig.hostPlayFrom (0.0);
        // The run takes nearly 18000 blocks, with the host position advancing by less than 0.002
        // quarters in each, so rounding has many chances to look like a jump.
        const auto ons = noteOns (rig.run ((int64_t) (200.5 * L), 37));
        ASSERT_EQ (ons.size(), 201u);
        for (size_t k = 0; k < ons.size(); ++k)
        {
            EXPECT_NEAR ((double) ons[k].time, (double) k * L, 1.0) << "step " << k;
            // The note tells the position, so a step skipped in one place and doubled in another
            // is caught even if the count still comes out right.
            EXPECT_EQ (ons[k].note, 50 + (int) (k % 16)) << "step " << k;
        }
    }
}

TEST (SequencerClock, HostStartAlsoAlignsTheArpeggio)
{
    // 1/8 steps are 12000 samples; ppq 0.6 lies 0.2 of a step past a step start.
    for (const auto keysBeforeStart : { true, false })
    {
        SCOPED_TRACE (keysBeforeStart ? "arpeggio running" : "arpeggio starting with the transport");
        SequencerRig rig;
        rig.seq.settings.performMode = 2;
        rig.seq.settings.arpRate = 2;
        rig.seq.settings.arpGate = 0.5f;
        rig.press (60);
        // At 5000 the note from sample 0 is still inside its gate, which ends at 6000. The old
        // grid would step 7000 samples after the transport start, not 9600.
        if (keysBeforeStart)
            rig.run (5000, 500);

        rig.hostPlayFrom (0.6);
        const auto startedAt = rig.now;
        const auto starts = startTimes (rig.run (30000, 500));
        ASSERT_EQ (starts.size(), 2u);
        // The remaining 0.8 of a step is 9600 samples and the next start is 12000 after it. A
        // third would come at 33600, beyond the run.
        EXPECT_EQ (starts[0] - startedAt, 9600);
        EXPECT_EQ (starts[1] - startedAt, 21600);
    }
}

TEST (SequencerClock, ABlockNeverCarriesMoreThan64Events)
{
    // 1/32 at 20000 bpm is an 18-sample step: a 4096-sample block holds over 200 steps.
    SequencerRig rig (48000.0, 20000.0f);
    playArpeggio (rig, { 60, 67 }, 6);
    // A step can bring a release and a note-on, so far more than 64 events are due in this block.
    // The checks below expect the first note-on to be among those kept.
    const auto first = rig.processBlock (4096);
    EXPECT_EQ (rig.lastBlockCount, 64);
    EXPECT_EQ (first.front().time, 0);
    EXPECT_FALSE (first.front().isRelease);

    // The clock went on through the dropped events: the next block continues on the same grid.
    const auto second = noteOns (rig.processBlock (4096));
    ASSERT_FALSE (second.empty());
    // Times count from the start of the first block, so a grid line is a multiple of 18. The
    // second block begins at 4096 = 227 * 18 + 10, and its first line is 4104.
    EXPECT_EQ (second.front().time % 18, 0) << second.front().time;
}

TEST (SequencerClock, StepShorterThanOneSampleGeneratesNothing)
{
    for (const auto mode : { 1, 2 })
    {
        // At this tempo a quarter is 0.288 samples, so even a 1/16 step is just 0.072 samples
        // long.
        SequencerRig rig (48000.0, 1.0e7f);
        playAlternatingPattern (rig, 6);
        // This has to follow playAlternatingPattern, which sets the mode to 1.
        rig.seq.settings.performMode = mode;
        rig.press (60);
        EXPECT_TRUE (rig.run (48000, 512).empty()) << "mode " << mode;
        EXPECT_EQ (rig.seq.sequencedNote.load(), -1);
    }
}

TEST (SequencerClock, EmptyBlockChangesNothing)
{
    SequencerRig rig;
    playAlternatingPattern (rig, 4);
    rig.run (7000, 1000);
    const auto stepBefore = rig.seq.currentStep.load();

    SequencerEvent events[PerformSequencer::maxEventsPerBlock] {};
    EXPECT_EQ (rig.seq.process (0, nullptr, 0, events), 0);
    // A mode change seen by a real block releases the pattern's note. The empty call must not act
    // on it, and the mode is set back before the next real block.
    rig.seq.settings.performMode = 2;
    EXPECT_EQ (rig.seq.process (-5, nullptr, 0, events), 0);
    rig.seq.settings.performMode = 1;

    EXPECT_EQ (rig.seq.currentStep.load(), stepBefore);
    // Steps came at 0 and 6000 before the empty calls, so step 2 must arrive at 12000 as if they
    // had not been made.
    EXPECT_EQ (startTimes (rig.run (6000, 1000)), (std::vector<int64_t> { 12000 }));
}

TEST (SequencerClock, NonFiniteTempoOrRateFallsBackInsteadOfStalling)
{
    for (const auto broken : { 0, 1 })
    {
        SequencerRig rig;
        if (broken == 0)
            rig.seq.bpm = std::numeric_limits<float>::quiet_NaN();
        else
            rig.seq.sampleRate = std::numeric_limits<double>::infinity();
        rig.seq.settings.performMode = 2;
        rig.press (60);
        rig.seq.ppqPosition = std::numeric_limits<double>::quiet_NaN();

        SequencerEvent events[PerformSequencer::maxEventsPerBlock] {};
        int total = 0;
        // The fallback tempo and rate are not checked, just that events come out within 51200
        // samples.
        for (int block = 0; block < 100; ++block)
            total += rig.seq.process (512, rig.held.data(), 1, events);
        EXPECT_GT (total, 0) << (broken == 0 ? "tempo" : "rate");
    }
}

TEST (SequencerClock, ProcessingAllocatesNothingAndNeverLocks)
{
    if (! RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    for (const auto mode : { 1, 2 })
    {
        for (const auto arpMode : { 0, 2, 3, 4 })
        {
            PerformSequencer seq;
            std::vector<int> notes;
            for (int i = 0; i < 16; ++i)
                notes.push_back (48 + i);
            fillPattern (seq, notes);
            seq.settings.performMode = mode;
            seq.settings.arpMode = arpMode;
            seq.settings.arpOctaves = 3;
            seq.settings.scaleMask = (uint16_t) PerformSequencer::getScaleMask (11);
            HeldNote held[20];
            for (int i = 0; i < 20; ++i)
                held[i] = { 70 - i, 0.8f };
            SequencerEvent events[PerformSequencer::maxEventsPerBlock];

            // Counting starts here, after the note vector and the pattern are built, so their
            // allocations stay out of the result.
            RealtimeGuard guard;
            for (int block = 0; block < 200; ++block)
            {
                // The transport starts at block 51. The position moves 0.1 quarters per block,
                // while 997 samples at 120 bpm and 48 kHz are about 0.042, so at such a tempo the
                // host seems to jump repeatedly and the realigning path is measured too.
                seq.hostPlaying = block > 50;
                seq.ppqPosition = block * 0.1;
                // Twenty keys are held for 30 blocks and none for the next 10, so starting,
                // letting go and restarting are covered as well.
                seq.process (997, held, block % 40 < 30 ? 20 : 0, events);
            }
            EXPECT_EQ (guard.counts().allocations, 0) << "mode " << mode << ", order " << arpMode;
            EXPECT_EQ (guard.counts().locks, 0) << "mode " << mode << ", order " << arpMode;
        }
    }
}
