// What hosts and host-validation tools check of an instrument, through the built Veskand.vst3:
// parameters read back exactly what a restored state or a chosen program holds, the host's bypass
// fades out without a click and leaves nothing hanging, and every factory program answers a short
// key at once.
#include "HostedInstrument.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <thread>

namespace vst3_conformance_tests
{

using namespace veskand::test;

namespace
{
constexpr double rate = 48000.0;

// A normalised value a host might send: anywhere in the range, so toggles and choices mostly get
// values between two of their positions.
void setRandomValues (const HostParameters& parameters, juce::Random& random)
{
    for (auto* parameter : parameters.own)
        parameter->setValue (random.nextFloat());
}

// Where the instrument puts a host's value: a discrete parameter (a toggle or a choice, as the host
// sees it) on its nearest position, anything else where the host put it.
float positionOf (const juce::AudioProcessorParameter& parameter, float value)
{
    if (! parameter.isDiscrete())
        return value;
    const auto last = (float) (parameter.getNumSteps() - 1);
    return std::floor (value * last + 0.5f) / last;
}

// What a state holds, as a host reads it back: the values of an instrument that had nothing else
// to go on (it never heard a value from a host).
std::vector<float> valuesHeldBy (juce::AudioPluginInstance& reference, const juce::MemoryBlock& state)
{
    reference.setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (20);
    return valuesOf (HostParameters (reference));
}

// Every parameter whose host-side value differs from what the instrument holds.
juce::StringArray mismatches (const HostParameters& parameters, const std::vector<float>& heard, const std::vector<float>& held)
{
    juce::StringArray wrong;
    for (size_t i = 0; i < held.size(); ++i)
        if (heard[i] != held[i])
            wrong.add (parameters.own[(int) i]->getName (64) + " " + juce::String (heard[i], 9) + " instead of " + juce::String (held[i], 9));
    return wrong;
}

// What a host shows after a block: its own values, with the changes the processor reported in
// the block in their place.
std::vector<float> valuesShownAfter (const HostParameters& parameters, const std::map<juce::String, float>& reported)
{
    auto values = valuesOf (parameters);
    for (int i = 0; i < parameters.own.size(); ++i)
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters.own[i]))
            if (const auto found = reported.find (hosted->getParameterID()); found != reported.end())
                values[(size_t) i] = found->second;
    return values;
}

// The instrument's state and the values a host shows at the time it is saved. The blocks around
// the save are played so that a host hears the instrument's own writes: under the "edit" relation
// a pass of the oscillator link may fall between two of the host's writes, copy the first to its
// partner on a thread of the instrument's, and report the copy with the next block. Taken again
// until a few more blocks report nothing new.
std::pair<std::vector<float>, juce::MemoryBlock> shownValuesAndStateOf (juce::AudioPluginInstance& plugin, const HostParameters& parameters)
{
    std::map<juce::String, float> reported;
    const auto playBlocks = [&]
    {
        for (int i = 0; i < 8; ++i)
        {
            pumpMessages (10);
            for (const auto& [id, value] : changesReportedByNextBlock (plugin))
                reported[id] = value;
        }
        pumpMessages (20);
    };

    playBlocks();
    for (int tries = 0;; ++tries)
    {
        auto shown = valuesShownAfter (parameters, reported);
        auto state = stateOf (plugin);
        playBlocks();
        if (valuesShownAfter (parameters, reported) == shown || tries == 20)
            return { std::move (shown), std::move (state) };
    }
}

// The threads the host hears the instrument's parameter writes and gestures from, and the host's
// own complaints (it says when the plug-in asks it for a restart from another thread than its own).
class HostCallbackThreads : private juce::AudioProcessorParameter::Listener, private juce::Logger
{
public:
    explicit HostCallbackThreads (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (auto* parameter : plugin.getParameters())
            parameter->addListener (this);
        previousLog = juce::Logger::getCurrentLogger();
        juce::Logger::setCurrentLogger (this);
    }
    ~HostCallbackThreads() override
    {
        juce::Logger::setCurrentLogger (previousLog);
        for (auto* parameter : plugin.getParameters())
            parameter->removeListener (this);
    }

    int callsFromOtherThreadsThan (std::thread::id host) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return (int) std::count_if (calls.begin(), calls.end(), [host] (auto id) { return id != host; });
    }
    juce::StringArray hostAssertions() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return assertions;
    }

private:
    void parameterValueChanged (int, float) override { note(); }
    void parameterGestureChanged (int, bool) override { note(); }
    void note()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.push_back (std::this_thread::get_id());
    }
    void logMessage (const juce::String& message) override
    {
        std::cout << "host: " << message << std::endl;
        const std::lock_guard<std::mutex> lock (mutex);
        if (message.contains ("Assertion"))
            assertions.add (message);
    }

    juce::AudioPluginInstance& plugin;
    juce::Logger* previousLog = nullptr;
    mutable std::mutex mutex;
    std::vector<std::thread::id> calls;
    juce::StringArray assertions;
};

// Plays blocks of a fixed length through the hosted instrument, as a host does, bypassed or not;
// keeps the left channel and fails on anything that is not a finite number.
class Player
{
public:
    Player (juce::AudioPluginInstance& p, int blockSize) : plugin (p), block (2, blockSize) {}

    Samples play (int numSamples, bool bypassed, juce::MidiBuffer midi = {})
    {
        Samples out;
        for (int done = 0; done < numSamples; done += block.getNumSamples())
        {
            block.clear();
            if (bypassed)
                plugin.processBlockBypassed (block, midi);
            else
                plugin.processBlock (block, midi);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    if (! std::isfinite (block.getSample (ch, i)))
                        ADD_FAILURE() << "a non-finite sample" << (bypassed ? " while bypassed" : "");
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
        }
        return out;
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> block;
};

juce::MidiBuffer keys (const std::vector<int>& notes, bool down)
{
    juce::MidiBuffer midi;
    for (auto note : notes)
        midi.addEvent (down ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), 0);
    return midi;
}

Samples slice (const Samples& x, size_t from, size_t count) { return Samples (x.begin() + (long) from, x.begin() + (long) (from + count)); }
} // namespace

TEST (Vst3Conformance, EveryParameterReadsBackTheValueARestoredStateHolds)
{
    // A host sets everything (toggles and choices between their positions), saves, sets everything
    // again and restores: each parameter must read back what the state holds, which is where the
    // instrument had put the host's value at the save.
    auto plugin = loadInstrument (rate, 512);
    auto reference = loadInstrument (rate, 512);
    ASSERT_TRUE (plugin != nullptr && reference != nullptr);
    plugin->prepareToPlay (rate, 512);
    const HostParameters parameters (*plugin);
    ASSERT_GT (parameters.own.size(), 300);

    for (int seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE ("seed " + juce::String (seed));
        juce::Random random (seed);
        setRandomValues (parameters, random);
        const auto [atSave, state] = shownValuesAndStateOf (*plugin, parameters);

        setRandomValues (parameters, random);
        settle (*plugin);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        pumpMessages (20);

        const auto held = valuesHeldBy (*reference, state);
        const auto wrong = mismatches (parameters, valuesOf (parameters), held);
        EXPECT_TRUE (wrong.isEmpty()) << wrong.size() << " parameters, such as " << wrong.joinIntoString (", ").substring (0, 600);

        for (int i = 0; i < parameters.own.size(); ++i)
        {
            const auto& parameter = *parameters.own[i];
            if (parameter.isDiscrete())
            {
                EXPECT_EQ (held[(size_t) i], positionOf (parameter, atSave[(size_t) i])) << parameter.getName (64);
            }
        }
    }
}

TEST (Vst3Conformance, AHostsWriteOverTheInstrumentsOwnIsWhatTheNextBlockReports)
{
    // Under the "edit" relation the instrument copies a host's write of one oscillator's wave to
    // the other on a thread of its own, and reports the copy with the next block. A host that
    // writes that other wave before the block must hear back the value the instrument now holds,
    // its own, not the copy it wrote over: else it shows one wave while the other sounds.
    auto plugin = loadInstrument (rate, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, 512);
    auto* relation = findParameter (*plugin, "osc relation");
    auto* wave1 = findParameter (*plugin, "osc 1 wave");
    auto* wave2 = dynamic_cast<juce::HostedAudioProcessorParameter*> (findParameter (*plugin, "osc 2 wave"));
    ASSERT_TRUE (relation != nullptr && wave1 != nullptr && wave2 != nullptr);
    const auto positions = wave2->getNumSteps() - 1;
    ASSERT_GT (positions, 4);

    const auto heldWave2 = [&]
    {
        const auto document = instrumentState (*plugin);
        const auto* param = document != nullptr ? document->getChildByAttribute ("id", "osc2Wave") : nullptr;
        return param != nullptr ? param->getDoubleAttribute ("value", -1.0) : -1.0;
    };

    relation->setValue (0.5f); // "edit"
    settle (*plugin);
    (void) changesReportedByNextBlock (*plugin);
    wave1->setValue (1.0f);
    for (int waited = 0; waited < 5000 && heldWave2() != positions; waited += 20)
        pumpMessages (20);
    ASSERT_EQ (heldWave2(), positions) << "the link never copied the wave";

    wave2->setValue (4.0f / (float) positions);
    const auto reported = changesReportedByNextBlock (*plugin);
    EXPECT_EQ (heldWave2(), 4.0);
    if (const auto found = reported.find (wave2->getParameterID()); found != reported.end())
    {
        EXPECT_NEAR (found->second, 4.0f / (float) positions, 1.0e-6f) << "the block reported the copy the host wrote over";
    }
}

TEST (Vst3Conformance, AChosenProgramPutsEveryParameterOnItsValue)
{
    // The same after the host chooses a program over values it had set between positions. The
    // host chooses it on its own thread, so the instrument reports the program's values with the
    // next block (see the next case); what the host shows is its values with those in their place.
    auto plugin = loadInstrument (rate, 512);
    auto reference = loadInstrument (rate, 512);
    ASSERT_TRUE (plugin != nullptr && reference != nullptr);
    plugin->prepareToPlay (rate, 512);
    const HostParameters parameters (*plugin);
    ASSERT_GT (plugin->getNumPrograms(), 1);

    for (int seed = 1; seed <= 8; ++seed)
    {
        juce::Random random (seed);
        const auto program = (seed * 37) % plugin->getNumPrograms(); // one from every few categories
        SCOPED_TRACE ("seed " + juce::String (seed) + ", program " + plugin->getProgramName (program));
        setRandomValues (parameters, random);
        settle (*plugin);

        plugin->setCurrentProgram (program);
        const auto reported = changesReportedByNextBlock (*plugin);
        settle (*plugin);
        ASSERT_EQ (plugin->getCurrentProgram(), program);

        const auto held = valuesHeldBy (*reference, stateOf (*plugin));
        const auto wrong = mismatches (parameters, valuesShownAfter (parameters, reported), held);
        EXPECT_TRUE (wrong.isEmpty()) << wrong.size() << " parameters, such as " << wrong.joinIntoString (", ").substring (0, 600);
    }
}

TEST (Vst3Conformance, AProgramChosenBeforeAnEditorIsOpenReachesTheHostFromNoOtherThread)
{
    // Without an editor the plug-in's message thread on Linux is a thread of its own, not the
    // host's UI thread (this program's main thread, which also plays the blocks here). Whatever
    // the plug-in tells the host of a chosen program must come on the host's threads.
    auto plugin = loadInstrument (rate, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, 512);
    const HostParameters parameters (*plugin);
    juce::Random random (5);
    setRandomValues (parameters, random);
    settle (*plugin);

    HostCallbackThreads heard (*plugin);
    for (const auto program : { 3, 40, 77 })
    {
        plugin->setCurrentProgram (program);
        settle (*plugin);
        pumpMessages (150); // several ticks of the plug-in's own timers
    }
    EXPECT_EQ (heard.callsFromOtherThreadsThan (std::this_thread::get_id()), 0);
    EXPECT_TRUE (heard.hostAssertions().isEmpty()) << heard.hostAssertions().joinIntoString ("\n");
}

TEST (Vst3Conformance, ALearnedControllerBeforeAnEditorIsOpenReachesTheHostFromNoOtherThread)
{
    // A controller learnt in an earlier session moves the cutoff. The plug-in's own message thread
    // (see above) must not tell the host; the value reaches it with the next block's changes.
    auto plugin = loadInstrument (rate, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, 512);
    auto document = instrumentState (*plugin);
    ASSERT_NE (document, nullptr);
    auto* learn = document->createNewChildElement ("MIDILEARN");
    auto* map = learn->createNewChildElement ("MAP");
    map->setAttribute ("cc", 74);
    map->setAttribute ("param", "filterCutoff");
    const auto state = withInstrumentState (stateOf (*plugin), *document);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    settle (*plugin);
    const auto learnt = instrumentState (*plugin);
    ASSERT_TRUE (learnt != nullptr && learnt->getChildByName ("MIDILEARN") != nullptr) << "the learnt controller did not travel";

    auto* cutoff = dynamic_cast<juce::HostedAudioProcessorParameter*> (findParameter (*plugin, "cutoff"));
    ASSERT_NE (cutoff, nullptr);
    HostCallbackThreads heard (*plugin);
    for (const auto position : { 20, 100, 64 })
    {
        SCOPED_TRACE (position);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, position), 0);
        plugin->processBlock (block, midi);
        pumpMessages (150); // several ticks of the plug-in's own timers
        const auto reported = changesReportedByNextBlock (*plugin);
        const auto found = reported.find (cutoff->getParameterID());
        if (found == reported.end())
            ADD_FAILURE() << "the next block did not report the learnt value";
        else
            EXPECT_NEAR (found->second, (float) position / 127.0f, 1.0e-4f);
    }
    EXPECT_EQ (heard.callsFromOtherThreadsThan (std::this_thread::get_id()), 0);
    EXPECT_TRUE (heard.hostAssertions().isEmpty()) << heard.hostAssertions().joinIntoString ("\n");
}

TEST (Vst3Conformance, BypassFadesOutLetsEveryNoteGoAndKeepsTheLatency)
{
    // A held A2 on the initial sound, or an arpeggio over two keys; the host bypasses the instrument
    // for a while, sometimes sending the key releases meanwhile, sometimes only after it.
    struct BypassCase
    {
        const char* what;
        int blockSize;
        bool arpeggio;
        bool keysUpWhileBypassed;
    };
    const BypassCase cases[] = {
        { "held note, blocks of 64, keys let go while bypassed", 64, false, true },
        { "held note, blocks of 512, keys let go after", 512, false, false },
        { "held note, blocks of 1024, keys let go while bypassed", 1024, false, true },
        { "arpeggio, blocks of 256, keys let go after", 256, true, false },
        { "arpeggio, blocks of 1024, keys let go while bypassed", 1024, true, true },
    };

    AssertionWatch watch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = loadInstrument (rate, c.blockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, c.blockSize);
        if (c.arpeggio)
            findParameter (*plugin, "perform mode")->setValue (1.0f); // "arp"
        settle (*plugin);
        const auto latency = plugin->getLatencySamples();
        EXPECT_GT (latency, 0) << "the instrument reports its oversampling delay";

        const auto pressed = c.arpeggio ? std::vector<int> { 45, 52 } : std::vector<int> { 45 };
        Player player (*plugin, c.blockSize);
        const auto before = player.play (48000, false, keys (pressed, true));
        const auto firstBypassed = player.play (c.blockSize, true);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << "bypassed";
        const auto bypassed = player.play (14400, true, c.keysUpWhileBypassed ? keys (pressed, false) : juce::MidiBuffer());
        const auto after = player.play (24000, false);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << "after the bypass";
        const auto keysUpLate = player.play (4800, false, c.keysUpWhileBypassed ? juce::MidiBuffer() : keys (pressed, false));
        const auto nextNote = player.play (14400, false, keys ({ 40 }, true));

        // the fade: no click above the sound's own steady measure
        const auto steady = clickMetric (slice (before, 24000, 24000), rate);
        Samples transition = slice (before, before.size() - 2400, 2400);
        transition.insert (transition.end(), firstBypassed.begin(), firstBypassed.end());
        transition.insert (transition.end(), bypassed.begin(), bypassed.begin() + 2400);
        EXPECT_LT (toDb (clickMetric (transition, rate)) - toDb (steady), 3.0f);
        EXPECT_GT (rms (slice (before, 24000, 24000)), 0.01f) << "the note must sound before the bypass";

        // silent once faded (10 ms), and nothing hangs when the bypass ends
        const auto fadedBy = (size_t) (480 + c.blockSize);
        EXPECT_EQ (peak (slice (bypassed, fadedBy, bypassed.size() - fadedBy)), 0.0f);
        EXPECT_EQ (peak (after), 0.0f) << "a note went on sounding after the bypass";
        EXPECT_EQ (peak (keysUpLate), 0.0f);
        EXPECT_GT (peak (slice (nextNote, 0, 4800)), 0.05f) << "the next note after the bypass must play";
    }
    EXPECT_EQ (watch.count(), 0) << watch.first();
}

TEST (Vst3Conformance, EveryFactoryProgramSoundsWithinTheFirst16th)
{
    // Staccato 16th notes (80 % of the step) at 120 bpm, transport stopped, each program chosen
    // through the host's program interface: the first note must be heard before the second starts.
    constexpr int blockSize = 512;
    constexpr int sixteenth = 6000;
    constexpr int held = sixteenth * 4 / 5;
    auto plugin = loadInstrument (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, blockSize);
    ASSERT_EQ (plugin->getNumPrograms(), 128);

    Player player (*plugin, blockSize);
    juce::StringArray silent;
    for (int program = 0; program < plugin->getNumPrograms(); ++program)
    {
        plugin->setCurrentProgram (program);
        settle (*plugin);
        juce::MidiBuffer allSoundOff;
        allSoundOff.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        player.play (blockSize, false, allSoundOff); // the last program's tail gone

        // notes start on block boundaries: 6000 samples is not a whole number of blocks, so the
        // phrase is played sample-exact by splitting at the note events
        juce::MidiBuffer phrase;
        phrase.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
        phrase.addEvent (juce::MidiMessage::noteOff (1, 45), held);
        Samples first;
        for (int start = 0; start < sixteenth; start += blockSize)
        {
            juce::MidiBuffer midi;
            midi.addEvents (phrase, start, blockSize, -start);
            const auto out = player.play (blockSize, false, midi);
            first.insert (first.end(), out.begin(), out.end());
        }
        first.resize (sixteenth);
        const auto level = toDb (peak (first));
        if (level < -60.0f) // clearly heard, quiet pads and slow attacks included
            silent.add (plugin->getProgramName (program) + " (" + juce::String (level, 1) + " dB)");
        player.play (sixteenth * 2, false);
    }
    EXPECT_TRUE (silent.isEmpty()) << silent.joinIntoString (", ");
}

} // namespace vst3_conformance_tests
