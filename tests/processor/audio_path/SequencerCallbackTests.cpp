// The arpeggiator and the pattern as the host hears them: parameters and keys in, engine notes out
// at their samples through the real audio callback, in small and large blocks alike.
#include "support/engine_double/RecordingProcessorFixture.h"

#include <cstdint>

namespace sequencer_callback_tests
{

using namespace veskand::test;

namespace
{
struct TimedCall
{
    int64_t time;
    Kind kind;
    int note;
    float velocity;
};

juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }

// Drives the fixture over a timeline of blocks and keeps the note calls on absolute sample times;
// a host transport, when running, reports the position that matches each block's start.
class Timeline
{
public:
    explicit Timeline (RecordingProcessor& f, int maxBlock) : fixture (f)
    {
        fixture.processor.prepareToPlay (RecordingProcessor::sampleRate, maxBlock);
        fixture.processor.setPlayHead (&head);
    }

    ~Timeline() { fixture.processor.setPlayHead (nullptr); }

    void setRaw (const char* id, float value) { fixture.processor.apvts.getRawParameterValue (id)->store (value); }

    void hostPlayFrom (double ppq, double bpm = 120.0)
    {
        hostPlaying = true;
        hostBpm = bpm;
        anchorPpq = ppq;
        anchorSample = now;
    }

    void hostTempo (double bpm)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (bpm);
        head.position = info;
        hostBpm = bpm;
    }

    std::vector<TimedCall> run (int64_t samples, int blockSize, juce::MidiBuffer firstBlockMidi = {})
    {
        std::vector<TimedCall> out;
        while (samples > 0)
        {
            const auto n = (int) std::min<int64_t> (blockSize, samples);
            if (hostPlaying)
            {
                juce::AudioPlayHead::PositionInfo info;
                info.setBpm (hostBpm);
                info.setIsPlaying (true);
                info.setPpqPosition (anchorPpq + (double) (now - anchorSample) * hostBpm / 60.0 / RecordingProcessor::sampleRate);
                head.position = info;
            }

            fixture.runBlock (n, std::exchange (firstBlockMidi, {}));
            for (const auto& call : fixture.noteCalls())
                out.push_back ({ now + call.offset, call.kind, call.note, call.velocity });
            lastBlockNoteCalls = (int) fixture.noteCalls().size();
            now += n;
            samples -= n;
        }
        return out;
    }

    int64_t now = 0;
    int lastBlockNoteCalls = 0;

private:
    RecordingProcessor& fixture;
    ScriptedPlayHead head;
    bool hostPlaying = false;
    double hostBpm = 120.0;
    double anchorPpq = 0.0;
    int64_t anchorSample = 0;
};

std::vector<TimedCall> noteOnsOf (const std::vector<TimedCall>& calls)
{
    std::vector<TimedCall> out;
    for (const auto& c : calls)
        if (c.kind == Kind::NoteOn)
            out.push_back (c);
    return out;
}

constexpr int smallAndLargeBlocks[] = { 32, 4096 };
} // namespace

TEST (SequencerCallback, ArpeggioFromHostKeysPlaysOnItsSamplesInAnyBlockSize)
{
    for (const auto blockSize : smallAndLargeBlocks)
    {
        SCOPED_TRACE (blockSize);
        RecordingProcessor fixture;
        Timeline timeline (fixture, blockSize);
        timeline.setRaw ("performMode", 2.0f);
        timeline.setRaw ("arpRate", 4.0f); // 1/16: 6000 samples at 120 bpm, 48 kHz
        timeline.setRaw ("arpOctaves", 2.0f);
        timeline.setRaw ("arpGate", 0.25f);

        // Keys from the host reach the arpeggiator at the next block.
        timeline.run (256, 256, midiOf ({ { on (67), 10 }, { on (60), 20 }, { on (64), 30 } }));
        const auto calls = timeline.run (6000 * 6 - 1, blockSize);

        const std::vector<int> expectedNotes { 60, 64, 67, 72, 76, 79 };
        ASSERT_EQ (calls.size(), 2 * expectedNotes.size());
        for (size_t k = 0; k < expectedNotes.size(); ++k)
        {
            const auto& start = calls[2 * k];
            const auto& stop = calls[2 * k + 1];
            EXPECT_EQ (start.kind, Kind::NoteOn);
            EXPECT_EQ (start.note, expectedNotes[k]);
            EXPECT_FLOAT_EQ (start.velocity, 100.0f / 127.0f);
            EXPECT_EQ (start.time, 256 + (int64_t) k * 6000);
            EXPECT_EQ (stop.kind, Kind::NoteOff);
            EXPECT_EQ (stop.time, start.time + 1500);
        }
    }
}

TEST (SequencerCallback, PatternStartsOnTheHostsGridAndFollowsItsLoop)
{
    for (const auto blockSize : smallAndLargeBlocks)
    {
        SCOPED_TRACE (blockSize);
        RecordingProcessor fixture;
        for (int i = 0; i < 16; ++i)
            fixture.processor.setPatternStep (i, 40 + i, false, false, 0.72f);
        fixture.processor.setPatternLength (16);
        fixture.processor.setPatternPlaying (true); // runs the pattern while "performMode" is off

        Timeline timeline (fixture, blockSize);
        timeline.setRaw ("patternSyncDiv", 0.0f); // 1/4: 24000 samples

        // Transport and pattern start in the same block, half way into beat 2.
        timeline.hostPlayFrom (2.5);
        auto ons = noteOnsOf (timeline.run (48000, blockSize));
        ASSERT_EQ (ons.size(), 2u);
        EXPECT_EQ (ons[0].time, 12000);
        EXPECT_EQ (ons[0].note, 43);
        EXPECT_EQ (ons[1].time, 36000);
        EXPECT_FLOAT_EQ (ons[1].velocity, 0.72f * 0.85f);

        // The loop brings the playhead back to the bar's start: step 0 plays there at once.
        timeline.hostPlayFrom (0.0);
        ons = noteOnsOf (timeline.run (blockSize, blockSize));
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].time, 48000);
        EXPECT_EQ (ons[0].note, 40);
    }
}

TEST (SequencerCallback, ScaleKeyAndTranspositionComeFromTheParameters)
{
    RecordingProcessor fixture;
    fixture.processor.setPatternStep (0, 63, false, false, 0.72f);
    fixture.processor.setPatternLength (1);

    Timeline timeline (fixture, 1024);
    timeline.setRaw ("performMode", 1.0f);
    timeline.setRaw ("patternSyncDiv", 6.0f); // 1/32: 3000 samples
    timeline.setRaw ("patternRoot", 60.0f);
    timeline.setRaw ("keyRoot", 2.0f);  // D
    timeline.setRaw ("keyScale", 1.0f); // major

    timeline.run (1024, 1024, midiOf ({ { on (62), 0 } }));
    const auto ons = noteOnsOf (timeline.run (1000, 1000));

    // 63 + 2 = 65 (F) is not in D major; E and F# are equally near and the lower wins. The key
    // reaches the pattern at the next block, which plays the first step at once.
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].time, 1024);
    EXPECT_EQ (ons[0].note, 64);
}

TEST (SequencerCallback, ABlockPlaysAtMost64GeneratedEvents)
{
    RecordingProcessor fixture;
    Timeline timeline (fixture, 1024);
    timeline.hostTempo (20000.0); // 1/32 steps of 18 samples
    timeline.setRaw ("performMode", 2.0f);
    timeline.setRaw ("arpRate", 6.0f);

    timeline.run (1024, 1024, midiOf ({ { on (60), 0 }, { on (67), 0 } }));
    const auto calls = timeline.run (1024, 1024);
    EXPECT_EQ (timeline.lastBlockNoteCalls, PerformSequencer::maxEventsPerBlock);
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE (calls[i].time, calls[i - 1].time);
}

} // namespace sequencer_callback_tests
