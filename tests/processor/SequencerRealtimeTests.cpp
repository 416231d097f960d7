// The audio callback stays allocation- and lock-free while the sequencer works hardest: full event
// blocks, twenty keys in random order over four octaves, a long pattern with retrigger, and a host
// that loops.
#include "processor/VeskandAudioProcessor.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A play head the test moves by hand: it writes bpm and ppq between blocks, and the processor
// reads them through getPosition() as a transport that is always playing.
struct LoopingTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }
    double bpm = 240.0;
    double ppq = 0.0;
};
} // namespace

TEST (SequencerRealtime, BusySequencerBlocksNeitherAllocateNorLock)
{
    if (! veskand::test::RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;

    VeskandAudioProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    LoopingTransport transport;
    p.setPlayHead (&transport);

    p.setPatternLength (128);
    for (int i = 0; i < 128; ++i)
        p.setPatternStep (i, i % 5 == 4 ? -1 : 36 + i % 24, i % 3 == 0, i % 4 == 0, 0.5f + (float) (i % 5) / 10.0f);

    // Writes the plain value straight into the atomic behind the parameter, with no range
    // conversion and no host notification.
    const auto setRaw = [&p] (const char* id, float value) { p.apvts.getRawParameterValue (id)->store (value); };
    setRaw ("keyScale", 11.0f);
    setRaw ("keyRoot", 5.0f);
    setRaw ("seqRetrigger", 1.0f);
    setRaw ("holdReleaseMode", 1.0f);
    setRaw ("arpOctaves", 4.0f);
    setRaw ("arpSwing", 0.6f);
    setRaw ("arpGate", 0.3f);
    setRaw ("arpRate", 6.0f);
    setRaw ("patternSyncDiv", 6.0f);

    struct Phase
    {
        float performMode, arpMode, hostBpm;
    };
    // At 20000 bpm a beat lasts 48000 * 60 / 20000 = 144 samples, so an 18-sample step is an
    // eighth of a beat and a 1024-sample block spans about 57 steps.
    const Phase phases[] = {
        { 2.0f, 3.0f, 240.0 },    // random order
        { 2.0f, 2.0f, 240.0 },    // up-down
        { 2.0f, 0.0f, 20000.0 },  // 18-sample steps: every block is full
        { 1.0f, 0.0f, 240.0 },    // pattern
        { 1.0f, 0.0f, 20000.0 },
    };

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto block = 0;
    for (const auto& phase : phases)
    {
        setRaw ("performMode", phase.performMode);
        setRaw ("arpMode", phase.arpMode);
        transport.bpm = phase.hostBpm;
        auto sequencerPlayed = false;

        for (int i = 0; i < 40; ++i, ++block)
        {
            juce::MidiBuffer midi;
            // Six blocks of key presses, then four that release the whole keyboard. 7 and 48 share
            // no factor, so the twenty notes of a block are distinct and lie in 40 to 87; the last
            // offset is 19 * 40 = 760, inside the block.
            if (i % 10 < 6)
                for (int k = 0; k < 20; ++k)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (k * 7 + i) % 48, (juce::uint8) (30 + k * 4)), k * 40);
            else
                for (int note = 0; note < 128; ++note)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            // A four-beat loop: the playhead jumps back every so often.
            transport.ppq = std::fmod (block * blockSize / sampleRate * transport.bpm / 60.0, 4.0);

            // Made after the MIDI buffer is filled and read before a failure message is built, so
            // the test's own allocations stay out of the counts.
            veskand::test::RealtimeGuard guard;
            p.processBlock (buffer, midi);
            const auto counts = guard.counts();
            if (counts.allocations + counts.locks > 0)
                ADD_FAILURE() << "block " << block << ": " << counts.allocations << " allocations, " << counts.locks << " locks";
            // One sounding note per phase is enough; without this check a silent sequencer would
            // pass by doing no work.
            sequencerPlayed = sequencerPlayed || p.getSequencedNote() >= 0;
        }
        EXPECT_TRUE (sequencerPlayed) << "mode " << phase.performMode << ": the sequencer never sounded a note";
    }
    // The transport is declared after the processor and so destroyed first; the processor must not
    // be left pointing at it.
    p.setPlayHead (nullptr);
}
