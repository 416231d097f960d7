// The editor's gestures crossing to the audio thread: order, capacity, clamping, and what the next
// block makes of them.
#include "support/engine_double/RecordingProcessorFixture.h"

#include <limits>
#include <thread>

using namespace veskand::test;

// All 256 pushes come before the first block, so nothing is drained while the ring fills: 0.000 to
// 0.254 fit and 0.255 is refused. Every value stays below 1, so clamping cannot make two events
// look alike.
TEST (UiEventQueue, HoldsAtMost255EventsAndKeepsTheirOrder)
{
    RecordingProcessor fixture;
    auto& p = fixture.processor;

    for (int i = 0; i < 256; ++i)
        p.queueModWheel ((float) i / 1000.0f);
    fixture.runBlock (64);

    const auto wheel = fixture.calls (Kind::ModWheel);
    ASSERT_EQ (wheel.size(), 255u) << "the 256th push found the ring full";
    for (size_t i = 0; i < wheel.size(); ++i)
        ASSERT_FLOAT_EQ (wheel[i].value, (float) i / 1000.0f) << "event " << i;

    // The record of calls covers the latest block only, so an empty list here means this block
    // delivered nothing new.
    fixture.runBlock (64);
    EXPECT_TRUE (fixture.calls (Kind::ModWheel).empty()) << "the dropped event does not come back";

    // the ring keeps working across its wrap-around
    for (int round = 0; round < 3; ++round)
    {
        // A round of 200 stays under the limit, so nothing is refused, while the 600 events
        // together run past the ring's end more than once.
        for (int i = 0; i < 200; ++i)
            p.queuePressure ((float) i / 200.0f);
        fixture.runBlock (64);
        const auto pressure = fixture.calls (Kind::Aftertouch);
        ASSERT_EQ (pressure.size(), 200u);
        EXPECT_FLOAT_EQ (pressure.front().value, 0.0f);
        EXPECT_FLOAT_EQ (pressure.back().value, 199.0f / 200.0f);
    }
}

TEST (UiEventQueue, OutOfRangeGesturesArriveClamped)
{
    // NaN fails every ordered comparison, so a plain clamp to 0..1 would let it through; these
    // rows ask for 0. Infinity in the second table also becomes 0, not the top of the range.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    struct NoteCase
    {
        int note;
        float velocity;
        int expectedNote;
        float expectedVelocity;
    };
    const NoteCase notes[] = {
        { 200, 2.0f, 127, 1.0f },
        { -5, -1.0f, 0, 0.0f },
        { 60, nan, 60, 0.0f },
    };

    for (const auto& c : notes)
    {
        SCOPED_TRACE (c.note);
        RecordingProcessor fixture;
        fixture.processor.queueNoteOn (c.note, c.velocity);
        fixture.runBlock (64);
        const auto on = fixture.calls (Kind::NoteOn);
        ASSERT_EQ (on.size(), 1u);
        EXPECT_EQ (on[0].note, c.expectedNote);
        EXPECT_FLOAT_EQ (on[0].velocity, c.expectedVelocity);

        // The release passes the same raw number as the press, so 200 has to become 127 here too,
        // or note 127 would stay held.
        fixture.processor.queueNoteOff (c.note);
        fixture.runBlock (64);
        EXPECT_FALSE (fixture.processor.isNoteHeld (c.expectedNote)) << "the release is clamped the same way";
    }

    struct ValueCase
    {
        void (VeskandAudioProcessor::*queue) (float);
        Kind kind;
        float input, expected;
    };
    const ValueCase values[] = {
        { &VeskandAudioProcessor::queueModWheel, Kind::ModWheel, 3.0f, 1.0f },
        { &VeskandAudioProcessor::queueModWheel, Kind::ModWheel, nan, 0.0f },
        { &VeskandAudioProcessor::queuePressure, Kind::Aftertouch, -1.0f, 0.0f },
        { &VeskandAudioProcessor::queuePressure, Kind::Aftertouch, std::numeric_limits<float>::infinity(), 0.0f },
    };

    // One processor serves all rows. Both pressure rows arrive as 0 and each must still produce
    // its own call, so equal values in a row may not be merged.
    RecordingProcessor fixture;
    for (const auto& c : values)
    {
        SCOPED_TRACE (c.input);
        (fixture.processor.*c.queue) (c.input);
        fixture.runBlock (64);
        const auto received = fixture.calls (c.kind);
        ASSERT_EQ (received.size(), 1u);
        EXPECT_FLOAT_EQ (received[0].value, c.expected);
    }
}

TEST (UiEventQueue, APanicAfterANoteOnInTheSameBlockLeavesNothingSounding)
{
    RecordingProcessor fixture;
    auto& p = fixture.processor;
    p.queueNoteOn (60, 0.8f);
    p.queuePanic();

    fixture.runBlock (256);

    // Checked by position, not filtered by kind, because the order matters: a reset ahead of the
    // note-on would leave the note sounding.
    const auto& calls = fixture.engine().calls();
    ASSERT_GE (calls.size(), 2u);
    EXPECT_EQ (calls[0].kind, Kind::NoteOn);
    EXPECT_EQ (calls[1].kind, Kind::Reset);
    EXPECT_EQ (calls[1].offset, 0) << "both before any sample is rendered";
    EXPECT_FALSE (p.isNoteHeld (60));
    EXPECT_EQ (p.engine.getCurrentNote(), -1);
}

// Hosts may send blocks with no samples, so events have to be drained before any early exit for an
// empty block.
TEST (UiEventQueue, AZeroSampleBlockStillHandlesQueuedGestures)
{
    RecordingProcessor fixture;
    fixture.processor.queueNoteOn (60, 1.0f);
    fixture.runBlock (0);
    EXPECT_EQ (fixture.calls (Kind::NoteOn).size(), 1u);
    EXPECT_TRUE (fixture.calls (Kind::Render).empty());
    EXPECT_TRUE (fixture.processor.isNoteHeld (60));
}

TEST (UiEventQueue, HandsWholeEventsAcrossThreadsInOrder)
{
    // One producer retrying on a full ring, one consumer draining: every event arrives once, in
    // order, with all of its fields from the same push.
    constexpr int32_t total = 200000;
    UiEventQueue queue;
    std::atomic<bool> producerDone { false };

    std::thread producer ([&]
    {
        // Each field is derived from i, so a mix of two pushes shows up: event 1234 carries kind
        // 4, note 1234 and value 1234. Floats hold whole numbers exactly up to 2^24, well above
        // the total.
        for (int32_t i = 0; i < total; ++i)
            while (! queue.push ({ (uint8_t) (i % 6), i, (float) i }))
                std::this_thread::yield();
        producerDone = true;
    });

    int32_t expected = 0;
    int32_t firstBroken = -1;
    while (expected < total && firstBroken < 0)
    {
        queue.drain ([&] (const UiEvent& event)
        {
            const auto whole = event.note == expected && event.value == (float) expected && event.kind == expected % 6;
            if (! whole && firstBroken < 0)
                firstBroken = expected;
            ++expected;
        });
    }
    while (! producerDone) // after a failure, keep the producer from waiting on a full ring forever
        queue.drain ([] (const UiEvent&) {});
    // A std::thread still joinable when destroyed ends the whole program, so the join has to come
    // before the test returns.
    producer.join();

    EXPECT_EQ (firstBroken, -1) << "event " << firstBroken << " arrived out of order or torn";
    EXPECT_EQ (expected, total);
}
