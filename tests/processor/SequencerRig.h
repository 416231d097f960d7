#pragma once

// Drives a PerformSequencer block by block as the audio callback would, with held keys and an
// optional host transport, and collects its events on one absolute sample timeline. Every block is
// checked for what the callback relies on: at most 64 events, offsets inside the block, in order.
#include "processor/PerformSequencer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veskand::test
{
struct TimedEvent
{
    int64_t time = 0;
    bool isRelease = false;
    int note = 0;
    float velocity = 0.0f;
};

struct NoteSpan
{
    int64_t start = 0;
    int64_t end = -1; // -1 while still sounding
    int note = 0;
    float velocity = 0.0f;
};

class SequencerRig
{
public:
    explicit SequencerRig (double sampleRate = 48000.0, float bpm = 120.0f)
    {
        seq.sampleRate = sampleRate;
        seq.bpm = bpm;
    }

    void press (int note, float velocity = 1.0f) { held.push_back ({ note, velocity }); }
    void releaseAll() { held.clear(); }

    // The host starts (or relocates) its transport at the given position at the next block.
    void hostPlayFrom (double ppq)
    {
        hostRunning = true;
        hostAnchorPpq = ppq;
        hostAnchorSample = now;
    }
    void hostStop() { hostRunning = false; }

    double samplesPerBeat() const { return seq.sampleRate * 60.0 / seq.bpm; }

    // Runs whole blocks of blockSize (the last one shorter) and returns their events.
    std::vector<TimedEvent> run (int64_t samples, int blockSize)
    {
        std::vector<TimedEvent> out;
        while (samples > 0)
        {
            const auto n = (int) std::min<int64_t> (blockSize, samples);
            const auto block = processBlock (n);
            out.insert (out.end(), block.begin(), block.end());
            samples -= n;
        }
        return out;
    }

    std::vector<TimedEvent> processBlock (int n)
    {
        seq.hostPlaying = hostRunning;
        seq.ppqPosition = hostRunning ? hostAnchorPpq + (double) (now - hostAnchorSample) / samplesPerBeat() : -1.0;

        // Entries past the block's capacity carry a mark that the sequencer must never overwrite.
        SequencerEvent events[PerformSequencer::maxEventsPerBlock + 8] {};
        for (int i = PerformSequencer::maxEventsPerBlock; i < (int) std::size (events); ++i)
            events[i].sampleOffset = -12345;

        const auto count = seq.process (n, held.data(), (int) held.size(), events);
        lastBlockCount = count;

        EXPECT_LE (count, PerformSequencer::maxEventsPerBlock);
        for (int i = PerformSequencer::maxEventsPerBlock; i < (int) std::size (events); ++i)
            EXPECT_EQ (events[i].sampleOffset, -12345) << "written past the block's capacity";
        std::vector<TimedEvent> out;
        for (int i = 0; i < count; ++i)
        {
            const auto& e = events[i];
            EXPECT_GE (e.sampleOffset, 0) << "block at " << now;
            EXPECT_LT (e.sampleOffset, n) << "block at " << now;
            if (i > 0)
            {
                EXPECT_GE (e.sampleOffset, events[i - 1].sampleOffset) << "events out of order in block at " << now;
            }
            out.push_back ({ now + e.sampleOffset, e.isRelease, e.note, e.velocity });
        }
        now += n;
        return out;
    }

    PerformSequencer seq;
    std::vector<HeldNote> held;
    int64_t now = 0;
    int lastBlockCount = 0;

private:
    bool hostRunning = false;
    double hostAnchorPpq = 0.0;
    int64_t hostAnchorSample = 0;
};

inline std::vector<TimedEvent> noteOns (const std::vector<TimedEvent>& events)
{
    std::vector<TimedEvent> out;
    for (const auto& e : events)
        if (! e.isRelease)
            out.push_back (e);
    return out;
}

inline std::vector<int> notesOf (const std::vector<TimedEvent>& events)
{
    std::vector<int> out;
    for (const auto& e : noteOns (events))
        out.push_back (e.note);
    return out;
}

inline std::vector<int64_t> startTimes (const std::vector<TimedEvent>& events)
{
    std::vector<int64_t> out;
    for (const auto& e : noteOns (events))
        out.push_back (e.time);
    return out;
}

// Pairs every start with the release that ends it; a monophonic stream never overlaps itself, so a
// start while a note sounds, or a release of another note, fails the test.
inline std::vector<NoteSpan> spansOf (const std::vector<TimedEvent>& events)
{
    std::vector<NoteSpan> spans;
    for (const auto& e : events)
    {
        const auto sounding = ! spans.empty() && spans.back().end < 0;
        if (e.isRelease)
        {
            EXPECT_TRUE (sounding) << "release of " << e.note << " at " << e.time << " with nothing sounding";
            if (sounding)
            {
                EXPECT_EQ (e.note, spans.back().note) << "at " << e.time;
                spans.back().end = e.time;
            }
        }
        else
        {
            EXPECT_FALSE (sounding) << "note " << e.note << " started at " << e.time << " over a sounding note";
            spans.push_back ({ e.time, -1, e.note, e.velocity });
        }
    }
    return spans;
}

inline void fillPattern (PerformSequencer& seq, const std::vector<int>& notes)
{
    for (size_t i = 0; i < notes.size(); ++i)
        seq.steps[i].note = notes[i];
    seq.settings.stepCount = (int32_t) notes.size();
}
} // namespace veskand::test
