// The audio callback with everything flowing through it at once (host MIDI of every kind, editor
// gestures, learned controllers, a running transport, each perform mode) neither allocates nor
// takes a lock. Whatever joins the audio path later runs under this same traffic.
#include "processor/VeskandAudioProcessor.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

namespace
{
// The test moves ppq between blocks, so the position holds still while a block is processed.
struct RunningTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (128.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }
    double ppq = 0.0;
};

// Builds one block's MIDI before the guard exists, so the buffer's own allocations are not
// counted. Positions scale with blockSize; at 0 the two note-offs land at -10 and 40, outside the
// empty block.
juce::MidiBuffer hostTraffic (int block, int blockSize)
{
    // With its start and end bytes this message is longer than a MidiMessage can hold inline, so
    // copying it into one in the callback would allocate and be caught.
    const juce::uint8 sysExPayload[] = { 0x7d, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70 };
    // 5 and 24 share no factor, so 24 blocks in a row visit each note from 48 to 71 once.
    const auto note = 48 + (block * 5) % 24;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, note + 7, (juce::uint8) 90), blockSize / 4);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, (block * 13) % 128), blockSize / 3); // learned
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (block * 7) % 128), blockSize / 3);   // learned and mod wheel
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), blockSize / 3);                 // not learned
    midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 1000) % 16384), blockSize / 2);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, block % 128), blockSize / 2);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysExPayload, (int) sizeof (sysExPayload)), blockSize / 2);
    midi.addEvent (juce::MidiMessage::noteOff (2, note + 7), blockSize - 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, note), blockSize + 40); // past the end
    if (block % 8 == 7)
        midi.addEvent (juce::MidiMessage::allNotesOff (1), blockSize - 1);
    return midi;
}

void queueGestures (VeskandAudioProcessor& p, int block)
{
    p.queueNoteOn (60 + block % 12, 0.7f);
    // Steps through -1 to 1 in quarters: block % 9 of 0 gives -1, 4 gives 0 and 8 gives 1.
    p.queuePitchWheel ((float) (block % 9) / 4.0f - 1.0f);
    p.queueModWheel ((float) (block % 5) / 4.0f);
    p.queuePressure (0.5f);
    // 12 is a multiple of 3, so just 60, 63, 66 and 69 get a note-off here. The other eight notes
    // pile up until the panic in each tenth block.
    if (block % 3 == 0)
        p.queueNoteOff (60 + block % 12);
    if (block % 10 == 9)
        p.queuePanic();
    p.setHoldEnabled (block % 6 < 3);
}
} // namespace

TEST (AudioCallbackRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    if (! veskand::test::RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    {
        // the counters must be live in this program, or the zeros below prove nothing
        veskand::test::RealtimeGuard probe;
        static int* volatile allocated = nullptr; // volatile: the compiler may not drop the pair
        // One allocation and one lock, made on purpose, must both show up in the probe.
        allocated = new int (3);
        delete allocated;
        juce::CriticalSection lock;
        const juce::ScopedLock scopedLock (lock);
        ASSERT_GT (probe.counts().allocations, 0);
        ASSERT_GT (probe.counts().locks, 0);
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    VeskandAudioProcessor p;
    // Gives the base class the rate and block size that a host would set before it calls
    // prepareToPlay.
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    RunningTransport transport;
    p.setPlayHead (&transport);
    p.armMidiLearn ("filterCutoff"); // learned from the first block's controller 74
    p.setPatternStep (0, 60, false, true, 0.9f);
    p.setPatternStep (2, 63, true, false, 0.6f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto performModes = { 0.0f, 1.0f, 2.0f };
    auto* performMode = p.apvts.getParameter ("performMode");
    ASSERT_NE (performMode, nullptr);

    veskand::test::RealtimeCounts total;
    auto block = 0;
    for (const auto mode : performModes)
    {
        // The host-facing setter takes a normalised value, hence the conversion from the plain
        // mode number. This and the pattern switch run outside the guard, so what they allocate
        // does not count.
        performMode->setValueNotifyingHost (performMode->convertTo0to1 (mode));
        for (const auto patternPlaying : { false, true })
        {
            p.setPatternPlaying (patternPlaying);
            // block carries on through all six combinations, 144 blocks in total, so the traffic
            // keeps varying and does not start over with each mode.
            for (auto i = 0; i < 24; ++i, ++block)
            {
                auto midi = hostTraffic (block, blockSize);
                queueGestures (p, block);
                // Samples to seconds to quarter notes: 512 / 48000 * 128 / 60 is about 0.0228 per
                // block.
                transport.ppq += blockSize / sampleRate * 128.0 / 60.0;

                // Created last, just before the call, so that the counts cover processBlock and
                // not the preparation above.
                veskand::test::RealtimeGuard guard;
                p.processBlock (buffer, midi);
                // Read before the failure message is put together, since writing that message can
                // allocate too.
                const auto counts = guard.counts();
                total.allocations += counts.allocations;
                total.locks += counts.locks;
                if (counts.allocations + counts.locks > 0)
                    ADD_FAILURE() << "block " << block << " (perform mode " << mode << ", pattern "
                                  << patternPlaying << "): " << counts.allocations << " allocations, "
                                  << counts.locks << " locks";
            }
        }
    }

    {
        // A block of no samples that still carries MIDI must meet the same rule.
        juce::AudioBuffer<float> empty (2, 0);
        auto midi = hostTraffic (block++, 0);
        veskand::test::RealtimeGuard guard;
        p.processBlock (empty, midi);
        total.allocations += guard.counts().allocations;
        total.locks += guard.counts().locks;
    }

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.locks, 0);
    // transport is declared after p and so destroyed before it; clearing the pointer keeps the
    // processor from holding a dead play head.
    p.setPlayHead (nullptr);
}
