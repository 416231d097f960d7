// Drives the built Veskand.vst3 through JUCE's VST3 hosting the way DAWs do, everything at once and
// at random: prepares at every common rate and block limit, blocks of any length (one sample, and
// longer than announced), automation at sample offsets with values no host should send, MIDI
// floods, program changes, state saved and restored while the audio thread plays, resets,
// re-prepares, and an editor opened and closed. Every block must come out finite and without the
// instrument allocating or locking; with the host's settings held still, never above the
// limiter's ceiling.
//
// The seed is printed at the start; VESKAND_STRESS_SEED=<seed> replays a run (the random choices,
// not the interleaving of the threads) and VESKAND_STRESS_SECONDS sets how long the host drives.
#include "HostedInstrument.h"
#include "InstrumentCode.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

namespace vst3_stress_tests
{

namespace
{
using namespace veskand::test;

constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int blockLimits[] = { 1, 2, 16, 64, 100, 256, 441, 512, 1024, 2048, 4096, 8192 };
constexpr int largestBlock = 8192;

juce::int64 runSeed()
{
    static const juce::int64 seed = []
    {
        if (const auto* text = std::getenv ("VESKAND_STRESS_SEED"))
            return juce::String (text).getLargeIntValue();
        return juce::Time::currentTimeMillis() ^ (juce::int64) juce::Random::getSystemRandom().nextInt();
    }();
    return seed;
}

double runSeconds (double fallback)
{
    if (const auto* text = std::getenv ("VESKAND_STRESS_SECONDS"))
        return juce::jmax (0.5, juce::String (text).getDoubleValue());
    return fallback;
}

// Only prepareToPlay: JUCE's host skips the plug-in's setup when the rate and block size it has
// recorded already match, so recording them first would leave the plug-in on its old limit.
void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int maxBlock)
{
    plugin.prepareToPlay (sampleRate, maxBlock);
}

// Mostly ordinary values, often the ends of the range, sometimes what a broken host sends.
float automationValue (juce::Random& random)
{
    switch (random.nextInt (24))
    {
        case 0: return 0.0f;
        case 1: return 1.0f;
        case 2: return std::numeric_limits<float>::quiet_NaN();
        case 3: return std::numeric_limits<float>::infinity();
        case 4: return -std::numeric_limits<float>::infinity();
        case 5: return random.nextBool() ? -1.0e9f : 1.0e9f;
        case 6: return random.nextBool() ? -0.25f : 1.25f;
        case 7: return 1.0e-40f; // denormal
        default: return random.nextFloat();
    }
}

void automate (juce::Random& random, const HostParameters& parameters, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto pick = random.nextInt (100);
        auto* parameter = pick < 88 ? parameters.own[random.nextInt (parameters.own.size())]
                        : pick < 99 ? parameters.controllers[random.nextInt (parameters.controllers.size())]
                                    : parameters.bypass;
        if (parameter != nullptr)
            parameter->setValue (automationValue (random));
    }
}

// Every kind of message a keyboard, a controller or a careless host produces, at random offsets
// (a few past the end of the block), sometimes hundreds in one block.
void addMidiTraffic (juce::Random& random, juce::MidiBuffer& midi, int numSamples)
{
    const auto roll = random.nextInt (10);
    const auto wanted = roll < 5 ? random.nextInt (5) : roll < 8 ? random.nextInt (32) : 64 + random.nextInt (320);
    const auto count = juce::jmin (wanted, 16 + numSamples); // a flood, but not hundreds per sample
    juce::uint8 sysEx[256];
    for (int i = 0; i < count; ++i)
    {
        const auto channel = 1 + random.nextInt (16);
        const auto note = random.nextInt (128);
        const auto offset = random.nextInt (40) == 0 ? numSamples + random.nextInt (64) : random.nextInt (numSamples);
        juce::MidiMessage message;
        switch (random.nextInt (14))
        {
            case 0: case 1: case 2: message = juce::MidiMessage::noteOn (channel, note, (juce::uint8) random.nextInt (128)); break;
            case 3: case 4: message = juce::MidiMessage::noteOff (channel, note, (juce::uint8) random.nextInt (128)); break;
            case 5: message = juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)); break;
            case 6: message = juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128)); break;
            case 7: message = juce::MidiMessage::controllerEvent (channel, 1, random.nextInt (128)); break;
            case 8: message = juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)); break;
            case 9: message = juce::MidiMessage::aftertouchChange (channel, note, random.nextInt (128)); break;
            case 10: message = random.nextBool() ? juce::MidiMessage::allNotesOff (channel) : juce::MidiMessage::allSoundOff (channel); break;
            case 11: message = juce::MidiMessage::programChange (channel, random.nextInt (128)); break;
            case 12:
            {
                const auto size = 1 + random.nextInt ((int) sizeof (sysEx));
                for (int b = 0; b < size; ++b)
                    sysEx[b] = (juce::uint8) random.nextInt (128);
                message = juce::MidiMessage::createSysExMessage (sysEx, size);
                break;
            }
            default: message = random.nextBool() ? juce::MidiMessage::midiClock() : juce::MidiMessage::midiStart(); break;
        }
        midi.addEvent (message, offset);
    }
}

// Never longer than announced: JUCE 7.0.5's VST3 client renders every block into a scratch buffer
// of the announced length and would write past it. Longer blocks reach the processor directly in
// the processor's own tests.
int chooseBlockSize (juce::Random& random, int maxBlock)
{
    switch (random.nextInt (10))
    {
        case 0: return 1;
        case 1: case 2: return maxBlock;
        case 3: return 1 + random.nextInt (juce::jmin (maxBlock, 32));
        default: return 1 + random.nextInt (maxBlock);
    }
}

// The limiter's ceiling the host asked for, as a gain. The range is -12 .. 0 dB; JUCE's parameter
// clamps infinities to its ends but keeps a NaN, which the rack replaces by its default.
float ceilingGainFor (float normalised)
{
    const auto db = std::isnan (normalised) ? -0.3f : -12.0f + 12.0f * juce::jlimit (0.0f, 1.0f, normalised);
    return std::pow (10.0f, db / 20.0f);
}

InstrumentCode* instrumentCode = nullptr;
bool passesThroughInstrument (void* const* frames, int numFrames)
{
    return instrumentCode != nullptr && instrumentCode->isInstrumentAtWork (frames, numFrames);
}

// The host's audio thread: plays blocks until stopped, checking every one.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& p, juce::int64 seed, double rate, int maxBlock)
        : plugin (p), parameters (p), random (seed), sampleRate (rate), blockLimit (maxBlock)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Called by the message thread around a new prepare: until it is done, blocks stay within
    // both the old and the new limit. Returns once the audio thread plays under that limit.
    void beginNewLimits (int maxBlock)
    {
        blockLimit = juce::jmin (blockLimit.load(), maxBlock);
        const auto generation = ++limitGeneration;
        while (running && generationInUse.load() < generation)
            std::this_thread::yield();
    }

    void endNewLimits (double rate, int maxBlock)
    {
        sampleRate = rate;
        blockLimit = maxBlock;
    }

    juce::String firstFailure()
    {
        const std::scoped_lock lock (failureLock);
        return failure;
    }

    juce::int64 blocks() const { return blockCount; }
    juce::int64 samples() const { return sampleCount; }

private:
    void fail (const juce::String& what)
    {
        const std::scoped_lock lock (failureLock);
        if (failure.isEmpty())
            failure = what + " (block " + juce::String (blockCount.load()) + ", at " + juce::String (sampleRate.load())
                    + " Hz, limit " + juce::String (blockLimit.load()) + ")";
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, largestBlock);
        juce::MidiBuffer midi, segmentMidi;
        midi.ensureSize (64 * 1024);
        segmentMidi.ensureSize (64 * 1024);

        while (running)
        {
            const auto generation = limitGeneration.load();
            const auto numSamples = chooseBlockSize (random, blockLimit.load());
            generationInUse = generation;
            midi.clear();
            addMidiTraffic (random, midi, numSamples);

            // automation lands at sample offsets by splitting the block there, as hosts do; a
            // piece may be empty, which is a host flushing parameters without audio
            int bounds[4] = { 0, numSamples, numSamples, numSamples };
            const auto numSegments = 1 + random.nextInt (3);
            for (int k = 1; k < numSegments; ++k)
                bounds[k] = random.nextInt (numSamples + 1);
            std::sort (bounds + 1, bounds + numSegments);

            for (int k = 0; k < numSegments && running; ++k)
            {
                const auto start = bounds[k];
                const auto end = bounds[k + 1];
                const auto last = k == numSegments - 1;
                if (random.nextInt (3) == 0)
                    automate (random, parameters, 1 + random.nextInt (8));

                segmentMidi.clear();
                for (const auto metadata : midi)
                    if ((metadata.samplePosition >= start && metadata.samplePosition < end) || (last && metadata.samplePosition >= end))
                        segmentMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);

                playSegment (buffer, start, end - start, segmentMidi);
            }
            ++blockCount;
        }
    }

    void playSegment (juce::AudioBuffer<float>& buffer, int start, int numSamples, juce::MidiBuffer& segmentMidi)
    {
        juce::AudioBuffer<float> segment (buffer.getArrayOfWritePointers(), 2, start, numSamples);
        segment.clear();
        RealtimeCounts counts;
        {
            RealtimeGuard guard;
            plugin.processBlock (segment, segmentMidi);
            counts = guard.counts();
        }
        sampleCount += numSamples;

        if (counts.allocations != 0 || counts.locks != 0)
            fail ("the instrument allocated " + juce::String (counts.allocations) + " times and locked "
                  + juce::String (counts.locks) + " times in a block of " + juce::String (numSamples));
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = segment.getReadPointer (ch);
            for (int s = 0; s < numSamples; ++s)
                if (! std::isfinite (samples[s]))
                    return fail ("a non-finite sample at " + juce::String (s) + " of " + juce::String (numSamples));
        }
    }

    juce::AudioPluginInstance& plugin;
    HostParameters parameters;
    juce::Random random;
    std::atomic<double> sampleRate;
    std::atomic<int> blockLimit;
    std::atomic<int> limitGeneration { 0 }, generationInUse { 0 };
    std::atomic<bool> running { true };
    std::atomic<juce::int64> blockCount { 0 }, sampleCount { 0 };
    std::mutex failureLock;
    juce::String failure;
    std::thread thread;
};

// A saved state with some of the component's bytes damaged or cut off, wrapped again as the host
// wraps it: the instrument's own state and the VST3 client's trailer behind it alike.
juce::MemoryBlock damaged (const juce::MemoryBlock& state, juce::Random& random)
{
    auto bytes = componentState (state);
    if (bytes.getSize() == 0)
        return state;
    if (random.nextBool())
        bytes.setSize ((size_t) random.nextInt ((int) bytes.getSize()));
    for (int i = 0, n = 1 + random.nextInt (16); i < n && bytes.getSize() > 0; ++i)
        bytes[(size_t) random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);
    return withComponentState (state, bytes);
}

struct StressCounts
{
    int prepares = 0, resets = 0, saves = 0, loads = 0, damagedLoads = 0, programs = 0, editors = 0;
};
} // namespace

TEST (Vst3Stress, SurvivesEverythingAHostDoesAtOnce)
{
    const auto seed = runSeed();
    const auto seconds = runSeconds (45.0);
    std::cout << "stress seed " << seed << " (replay with VESKAND_STRESS_SEED=" << seed << "), " << seconds << " s" << std::endl;
    SCOPED_TRACE ("stress seed " + juce::String (seed));

    auto plugin = loadInstrument (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    auto code = InstrumentCode::inLoadedModule ("/Veskand.so");
    ASSERT_FALSE (code.isEmpty()) << "the plug-in's symbol table is missing: nothing could be counted";
    instrumentCode = &code;
    RealtimeGuard::setStackFilter (passesThroughInstrument);
    {
        // the counters must see the instrument's own calls through the host, or zeros prove nothing
        RealtimeGuard probe;
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        ASSERT_GT (probe.counts().allocations, 0);
        ASSERT_GT (probe.counts().locks, 0);
    }

    juce::Random random (seed);
    auto rate = 48000.0;
    auto limit = 512;
    prepare (*plugin, rate, limit);
    const HostParameters parameters (*plugin);
    ASSERT_GT (parameters.own.size(), 300);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Array<juce::MemoryBlock> savedStates;
    StressCounts counts;
    auto released = false;

    AudioThread audio (*plugin, seed ^ 0x5eed, rate, limit);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    for (int step = 0; juce::Time::getMillisecondCounterHiRes() < deadline; ++step)
    {
        const auto action = random.nextInt (100);
        if (action < 6 || released)
        {
            // a new rate or block limit, sometimes after releasing the resources for a while
            if (! released && random.nextInt (4) == 0)
            {
                plugin->releaseResources();
                released = true;
            }
            else
            {
                rate = sampleRates[(size_t) (counts.prepares % 6)];
                limit = random.nextInt (4) == 0 ? 1 + random.nextInt (8192) : blockLimits[(size_t) random.nextInt (12)];
                audio.beginNewLimits (limit);
                prepare (*plugin, rate, limit);
                audio.endNewLimits (rate, limit);
                released = false;
                ++counts.prepares;
            }
        }
        else if (action < 10)
        {
            plugin->reset();
            ++counts.resets;
        }
        else if (action < 25)
        {
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            savedStates.add (state);
            if (savedStates.size() > 8)
                savedStates.remove (0);
            ++counts.saves;
        }
        else if (action < 38 && ! savedStates.isEmpty())
        {
            const auto useDamaged = random.nextInt (3) == 0;
            auto state = savedStates[random.nextInt (savedStates.size())];
            if (useDamaged)
                state = damaged (state, random);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            ++(useDamaged ? counts.damagedLoads : counts.loads);
        }
        else if (action < 48 && plugin->getNumPrograms() > 1)
        {
            plugin->setCurrentProgram (random.nextInt (plugin->getNumPrograms()));
            ++counts.programs;
        }
        else if (action < 56)
        {
            if (editor == nullptr)
            {
                editor.reset (plugin->createEditorIfNeeded());
                ++counts.editors;
            }
            else
            {
                editor.reset();
            }
        }
        else
        {
            // the host's own edits from its user interface
            automate (random, parameters, 1 + random.nextInt (4));
        }
        pumpMessages (random.nextInt (4));
    }

    audio.stop();
    editor.reset();
    plugin->releaseResources();
    RealtimeGuard::setStackFilter (nullptr);
    instrumentCode = nullptr;

    std::cout << "played " << audio.blocks() << " blocks (" << audio.samples() << " samples); " << counts.prepares
              << " prepares, " << counts.resets << " resets, " << counts.saves << " saves, " << counts.loads << " loads, "
              << counts.damagedLoads << " damaged loads, " << counts.programs << " program changes, " << counts.editors
              << " editors" << std::endl;
    EXPECT_EQ (audio.firstFailure(), juce::String());
    EXPECT_GT (audio.blocks(), 1000);
    EXPECT_GT (counts.prepares, 5);
}

namespace
{
// A phrase of notes with bends, mod wheel and pressure, in blocks of changing length; the same
// seed gives the same phrase.
juce::AudioBuffer<float> renderPhrase (juce::AudioPluginInstance& plugin, double sampleRate, juce::int64 seed)
{
    const auto length = (int) (sampleRate * 3.0);
    juce::AudioBuffer<float> out (2, length);
    juce::AudioBuffer<float> block (2, 512);
    juce::Random random (seed);
    const auto noteEvery = (int) (sampleRate * 0.125);
    for (int start = 0; start < length;)
    {
        const auto numSamples = juce::jmin (length - start, 1 + random.nextInt (512));
        juce::MidiBuffer midi;
        for (int s = 0; s < numSamples; ++s)
        {
            const auto t = start + s;
            if (t % noteEvery == 0)
            {
                const auto step = t / noteEvery;
                if (step % 4 != 3)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 33 + (step * 7) % 24, (juce::uint8) (60 + (step * 13) % 67)), s);
                else
                    midi.addEvent (juce::MidiMessage::noteOff (1, 33 + ((step - 1) * 7) % 24), s);
            }
            if (t % (noteEvery / 4) == 0)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (int) (3000.0 * std::sin (t * 0.0001))), s);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (t / 97) % 128), s);
                midi.addEvent (juce::MidiMessage::channelPressureChange (1, (t / 53) % 128), s);
            }
        }
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, numSamples);
        view.clear();
        plugin.processBlock (view, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, view, ch, 0, numSamples);
        start += numSamples;
    }
    return out;
}

double rms (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            sum += (double) buffer.getSample (ch, s) * buffer.getSample (ch, s);
    return std::sqrt (sum / (double) juce::jmax (1, buffer.getNumChannels() * buffer.getNumSamples()));
}

// The difference of two renders relative to the louder one, in dB (-300 when both are silent).
double nullDepthDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> difference (a);
    for (int ch = 0; ch < 2; ++ch)
        difference.addFrom (ch, 0, b, ch, 0, b.getNumSamples(), -1.0f);
    const auto reference = juce::jmax (rms (a), rms (b));
    return reference > 0.0 ? 20.0 * std::log10 (juce::jmax (1.0e-15, rms (difference) / reference)) : -300.0;
}
} // namespace

TEST (Vst3Stress, AReopenedSessionRendersTheSameAudio)
{
    // Like a project saved and opened again: one instance is set up and saved, a fresh one loads
    // the saved state before it is activated, and both play the same phrase from a fresh start.
    const auto seed = runSeed();
    std::cout << "stress seed " << seed << " (replay with VESKAND_STRESS_SEED=" << seed << ")" << std::endl;
    SCOPED_TRACE ("stress seed " + juce::String (seed));
    constexpr double rate = 48000.0;
    juce::Random random (seed);

    auto audibleCases = 0;
    for (int c = 0; c < 5; ++c)
    {
        auto original = loadInstrument (rate, 512);
        ASSERT_NE (original, nullptr);
        prepare (*original, rate, 512);
        settle (*original);

        // the first case is the sound the instrument starts with; the others a program and edits
        juce::String description ("the initial sound");
        if (c > 0)
        {
            const auto program = original->getNumPrograms() > 1 ? random.nextInt (original->getNumPrograms()) : 0;
            description = "program " + juce::String (program) + " \"" + original->getProgramName (program) + "\", edited";
            original->setCurrentProgram (program);
            settle (*original);
            const HostParameters parameters (*original);
            for (int i = 0; i < 8; ++i)
            {
                auto* parameter = parameters.own[random.nextInt (parameters.own.size())];
                const auto value = random.nextFloat();
                parameter->setValue (value);
                description << ", " << parameter->getName (64) << " " << juce::String (value, 3);
            }
            settle (*original);
            // The arpeggiator's random order is drawn from a clock-seeded generator by design, so
            // the arpeggio plays downwards. The host's cached value can still show the program's
            // order as 0 here, so the order is always set, to one it would not skip as unchanged.
            if (auto* arpMode = findParameter (*original, "arp mode"))
            {
                arpMode->setValue (0.25f);
                description << ", arp order down";
                settle (*original);
            }
        }
        SCOPED_TRACE (description);

        juce::MemoryBlock saved;
        original->getStateInformation (saved);
        original->releaseResources();
        prepare (*original, rate, 512);
        const auto expected = renderPhrase (*original, rate, seed + c);

        auto reopened = loadInstrument (rate, 512);
        ASSERT_NE (reopened, nullptr);
        reopened->setStateInformation (saved.getData(), (int) saved.getSize());
        pumpMessages (20);
        prepare (*reopened, rate, 512);
        const auto heard = renderPhrase (*reopened, rate, seed + c);

        EXPECT_LT (nullDepthDb (expected, heard), -90.0) << "the reopened instrument sounds different";
        if (rms (expected) > 1.0e-4)
            ++audibleCases;
    }
    EXPECT_GT (audibleCases, 0) << "every case was silent: the comparison proved nothing";
}

TEST (Vst3Stress, TheLimiterHoldsItsCeilingWhateverElseTheHostSends)
{
    // One thread, so the host's settings and the instrument's are the same at every block: a
    // program, the limiter on at a random ceiling and the output gain at its top, then MIDI floods
    // and hostile automation of everything else, with the ceiling itself moved at sample offsets.
    const auto seed = runSeed();
    std::cout << "stress seed " << seed << " (replay with VESKAND_STRESS_SEED=" << seed << ")" << std::endl;
    SCOPED_TRACE ("stress seed " + juce::String (seed));
    juce::Random random (seed ^ 0x11);

    auto plugin = loadInstrument (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    auto* limiterOn = findParameter (*plugin, "limiter on");
    auto* ceiling = findParameter (*plugin, "limiter ceiling");
    auto* outputGain = findParameter (*plugin, "output");
    ASSERT_TRUE (limiterOn != nullptr && ceiling != nullptr && outputGain != nullptr);
    HostParameters others (*plugin);
    others.own.removeFirstMatchingValue (limiterOn);
    others.own.removeFirstMatchingValue (ceiling);
    others.bypass = nullptr;

    juce::AudioBuffer<float> buffer (2, largestBlock);
    juce::MidiBuffer midi, segmentMidi;
    juce::int64 checkedSamples = 0;
    for (int round = 0; round < 12; ++round)
    {
        const auto rate = sampleRates[(size_t) (round % 6)];
        const auto limit = blockLimits[(size_t) random.nextInt (12)];
        SCOPED_TRACE ("round " + juce::String (round) + " at " + juce::String (rate) + " Hz, limit " + juce::String (limit));
        prepare (*plugin, rate, limit);
        if (plugin->getNumPrograms() > 1)
            plugin->setCurrentProgram (random.nextInt (plugin->getNumPrograms()));
        settle (*plugin);
        limiterOn->setValue (1.0f);
        outputGain->setValue (1.0f);
        auto current = automationValue (random);
        ceiling->setValue (current);
        settle (*plugin);

        // a lowered ceiling ramps down over 5 ms: the higher one holds for a little longer
        auto allowed = ceilingGainFor (current);
        auto raisedUntil = (juce::int64) 0;
        auto raised = allowed;
        const auto window = (juce::int64) (rate * 0.012);
        for (juce::int64 now = 0; now < (juce::int64) (rate * 0.5);)
        {
            const auto numSamples = chooseBlockSize (random, limit);
            midi.clear();
            addMidiTraffic (random, midi, numSamples);
            const auto cut = random.nextInt (numSamples + 1);
            for (const auto [start, end] : { std::pair { 0, cut }, std::pair { cut, numSamples } })
            {
                automate (random, others, random.nextInt (4));
                if (random.nextInt (6) == 0)
                {
                    raised = juce::jmax (now < raisedUntil ? raised : 0.0f, allowed);
                    raisedUntil = now + window;
                    current = automationValue (random);
                    ceiling->setValue (current);
                    allowed = ceilingGainFor (current);
                }
                segmentMidi.clear();
                for (const auto metadata : midi)
                    if ((metadata.samplePosition >= start && metadata.samplePosition < end) || (end == numSamples && metadata.samplePosition >= end))
                        segmentMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);

                juce::AudioBuffer<float> segment (buffer.getArrayOfWritePointers(), 2, start, end - start);
                segment.clear();
                plugin->processBlock (segment, segmentMidi);
                const auto bound = (now < raisedUntil ? juce::jmax (raised, allowed) : allowed) * 1.00001f + 1.0e-7f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int s = 0; s < segment.getNumSamples(); ++s)
                        ASSERT_LE (std::abs (segment.getSample (ch, s)), bound) << "sample " << s << " of " << segment.getNumSamples();
                now += end - start;
                checkedSamples += end - start;
            }
        }
    }
    std::cout << "checked " << checkedSamples << " samples against the ceiling" << std::endl;
}

} // namespace vst3_stress_tests
