// Every note reaches the engine at its own sample: host MIDI at its offset, editor gestures and
// generated notes before the first sample, the engine rendered in one piece between them.
#include "support/engine_double/RecordingProcessorFixture.h"

namespace sample_accuracy_tests
{

using namespace veskand::test;

namespace
{
// One render call: the first sample it covers and how many. Equality compares both, so a list of
// segments pins down exactly where a block was split.
struct Segment
{
    int start, count;
    bool operator== (const Segment& other) const { return start == other.start && count == other.count; }
};

// GoogleTest uses this to print a failed comparison as [700+324] instead of raw bytes. It has to
// stay in the namespace of Segment to be found by argument-dependent lookup.
std::ostream& operator<< (std::ostream& os, const Segment& s) { return os << "[" << s.start << "+" << s.count << "]"; }

std::vector<Segment> segments (const RecordingProcessor& fixture)
{
    std::vector<Segment> result;
    for (const auto& call : fixture.calls (Kind::Render))
        result.push_back ({ call.start, call.count });
    return result;
}

// The offset is the sample rendering had reached when the engine got the call, so an event given
// past the end of a block of 512 is listed at 512.
std::vector<int> noteOffsets (const RecordingProcessor& fixture)
{
    std::vector<int> result;
    for (const auto& call : fixture.noteCalls())
        result.push_back (call.offset);
    return result;
}

juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

// With its start and end bytes the message is 8 bytes long, more than the 3 that a channel message
// can have.
juce::MidiMessage sysEx()
{
    const juce::uint8 payload[] = { 0x7d, 0x01, 0x02, 0x03, 0x04, 0x05 };
    return juce::MidiMessage::createSysExMessage (payload, (int) sizeof (payload));
}
} // namespace

TEST (SampleAccuracy, HostMidiTakesEffectAtItsOffsetClampedToTheBlock)
{
    struct Case
    {
        const char* name;
        int blockSize;
        std::vector<std::pair<juce::MidiMessage, int>> events;
        std::vector<Segment> expectedSegments;
        std::vector<int> expectedNoteOffsets;
    };

    // A note at 700 of 1024 makes the engine render 700 samples, take the note, then render the
    // other 324. An event at 0 or at the very end has no samples on one side, and no empty render
    // call may appear for it. In the 0-sample block the offset 10 is clamped to 0, so the note is
    // played though nothing is rendered.
    const Case cases[] = {
        { "no events: one render call", 1024, {}, { { 0, 1024 } }, {} },
        { "note-on at 700 of 1024", 1024, { { on (60), 700 } }, { { 0, 700 }, { 700, 324 } }, { 700 } },
        { "on at 0, off at the very end", 1024, { { on (60), 0 }, { off (60), 1024 } }, { { 0, 1024 } }, { 0, 1024 } },
        { "two notes split the block in three", 512, { { on (60), 100 }, { on (62), 300 } },
          { { 0, 100 }, { 100, 200 }, { 300, 212 } }, { 100, 300 } },
        { "offset past the end is handled after the whole block", 512, { { on (60), 700 } }, { { 0, 512 } }, { 512 } },
        { "negative offset is handled before any sample", 512, { { on (60), -40 } }, { { 0, 512 } }, { 0 } },
        { "SysEx splits nothing and plays nothing", 1024, { { sysEx(), 300 } }, { { 0, 1024 } }, {} },
        { "0-sample block renders nothing but still plays its notes", 0, { { on (60), 10 } }, {}, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingProcessor fixture;
        juce::MidiBuffer midi;
        for (const auto& [message, position] : c.events)
            midi.addEvent (message, position);

        fixture.runBlock (c.blockSize, midi);

        EXPECT_EQ (segments (fixture), c.expectedSegments);
        EXPECT_EQ (noteOffsets (fixture), c.expectedNoteOffsets);
        // The master stage runs once over the whole block however many pieces the engine was
        // rendered in, and it is called even for a block of 0 samples.
        ASSERT_EQ (fixture.calls (Kind::ProcessMaster).size(), 1u);
        EXPECT_EQ (fixture.calls (Kind::ProcessMaster)[0].count, c.blockSize);
    }
}

TEST (SampleAccuracy, IncompleteOrLongHostEventsNeverReachTheMidiHandlers)
{
    // A truncated note-on (status and note, no velocity) and a SysEx message: neither may be
    // turned into a message, so neither plays, asserts or allocates.
    RecordingProcessor fixture;
    juce::MidiBuffer midi;
    const juce::uint8 truncatedNoteOn[] = { 0x90, 60 };
    // The overload for raw bytes stores the two bytes as they are; a MidiMessage made with noteOn
    // would always carry its velocity.
    midi.addEvent (truncatedNoteOn, 2, 100);
    midi.addEvent (sysEx(), 200);

    fixture.runBlock (512, midi);

    EXPECT_TRUE (fixture.noteCalls().empty());
    EXPECT_FALSE (fixture.processor.isNoteHeld (60));
    // The events sit at 100 and 200, so a single segment shows that skipped events do not split
    // the render either.
    EXPECT_EQ (segments (fixture), (std::vector<Segment> { { 0, 512 } }));
}

TEST (SampleAccuracy, EditorGesturesTakeEffectBeforeTheFirstSample)
{
    RecordingProcessor fixture;
    // Queued gestures carry no sample position, so they belong at offset 0 of the next block,
    // ahead of the host's note at 500.
    fixture.processor.queueNoteOn (48, 0.5f);
    fixture.processor.queueModWheel (0.25f);

    fixture.runBlock (1024, midiOf ({ { on (60), 500 } }));

    const auto notes = fixture.calls (Kind::NoteOn);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].note, 48);
    EXPECT_EQ (notes[0].offset, 0);
    EXPECT_EQ (notes[1].note, 60);
    EXPECT_EQ (notes[1].offset, 500);
    ASSERT_EQ (fixture.calls (Kind::ModWheel).size(), 1u);
    EXPECT_EQ (fixture.calls (Kind::ModWheel)[0].offset, 0);
    // Two gestures at sample 0 add no segment; the only split comes from the host's note.
    EXPECT_EQ (segments (fixture), (std::vector<Segment> { { 0, 500 }, { 500, 524 } }));
}

TEST (SampleAccuracy, GeneratedNotesInterleaveWithHostMidi)
{
    RecordingProcessor fixture;
    auto& engine = fixture.engine();
    juce::AudioBuffer<float> buffer (2, 512);

    // Array order is playing order: a generated note behind the rendered position plays where
    // rendering stands, and one at the same offset as a host event goes first.
    const std::vector<SequencerEvent> events = {
        { false, 100, 60, 0.8f },
        { true, 100, 0, 0.0f },
        { false, 50, 62, 2.0f },
        { false, 9000, 200, 0.0f },
    };
    // renderWithEvents is called without runBlock, so the record is emptied here to hold this
    // render alone.
    engine.clearCalls();
    VeskandProcessorTestAccess::renderWithEvents (fixture.processor, buffer, events, midiOf ({ { on (72), 100 } }));

    struct Expected
    {
        Kind kind;
        int offset, note;
        float velocity;
        bool legato;
    };
    // The first event renders up to 100. The one at 50 cannot go back and plays at 100 as well,
    // and so does the host's note after it. The one at 9000 is moved to the block's end, 512, with
    // note 200 lowered to 127, velocity 2.0 lowered to 1 and velocity 0 raised to 0.05.
    const Expected expected[] = {
        { Kind::NoteOn, 100, 60, 0.8f, false },  // generated, first at its offset
        { Kind::NoteOff, 100, -1, 0.0f, false },
        { Kind::NoteOn, 100, 62, 1.0f, false },  // offset 50 lies behind; velocity clamped
        { Kind::NoteOn, 100, 72, 100.0f / 127.0f, false }, // the host's note at 100, after them
        { Kind::NoteOn, 512, 127, 0.05f, false }, // past the end: note and velocity clamped
    };

    // Starts and stops are kept in one list, since filtering them by kind would lose the order
    // between them that this test is about.
    const auto notes = [&]
    {
        std::vector<EngineCall> result;
        for (const auto& call : engine.calls())
            if (call.kind == Kind::NoteOn || call.kind == Kind::NoteOff)
                result.push_back (call);
        return result;
    }();
    ASSERT_EQ (notes.size(), std::size (expected));
    for (size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[i].kind, expected[i].kind);
        EXPECT_EQ (notes[i].offset, expected[i].offset);
        // A note-off is checked by kind and offset alone; the note and velocity in its row are
        // only fillers.
        if (expected[i].kind == Kind::NoteOn)
        {
            EXPECT_EQ (notes[i].note, expected[i].note);
            EXPECT_FLOAT_EQ (notes[i].velocity, expected[i].velocity);
            EXPECT_EQ (notes[i].legato, expected[i].legato);
        }
    }
    // The pieces are 0 to 100 and 100 to 512. The three later events at 100 and the last one at
    // 512 have no samples between them to render.
    EXPECT_EQ (engine.callsOf (Kind::Render).size(), 2u);
}

TEST (SampleAccuracy, PendingResetRunsBeforeTheBlockIsRendered)
{
    RecordingProcessor fixture;
    fixture.runBlock (256, midiOf ({ { on (60), 0 } }));
    // The key must be down before the reset is asked for, otherwise the check that it was released
    // would pass without proving anything.
    ASSERT_TRUE (fixture.processor.isNoteHeld (60));

    VeskandProcessorTestAccess::requestReset (fixture.processor);
    fixture.runBlock (256);

    const auto& calls = fixture.engine().calls();
    ASSERT_FALSE (calls.empty());
    // The reset has to come before every other engine call of the block, so that no sample is
    // rendered with the old note still sounding.
    EXPECT_EQ (calls.front().kind, Kind::Reset);
    EXPECT_FALSE (fixture.processor.isNoteHeld (60));

    fixture.runBlock (256);
    EXPECT_TRUE (fixture.calls (Kind::Reset).empty()) << "a reset request is consumed once";
}

} // namespace sample_accuracy_tests
