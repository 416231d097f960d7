// A host's threads meet the instrument at once: the audio thread plays while the message thread
// saves, restores and edits, and the host's automation thread moves parameters. Under
// ThreadSanitizer (tools/sanitize.sh thread) these find any sharing that is not an atomic or the
// event queue; in every build they prove the audio stays finite and the last restore wins.
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace concurrent_host_access_tests
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 256;

// Plays blocks of varying size with notes, bends and learned controllers until told to stop.
class AudioThread
{
public:
    explicit AudioThread (VeskandAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return blockCount.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::Random random (17);
        for (int block = 0; running; ++block)
        {
            const auto size = 1 + random.nextInt (maxBlock);
            buffer.setSize (2, size, false, false, true);
            juce::MidiBuffer midi;
            const auto note = 36 + random.nextInt (36);
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), random.nextInt (size));
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, random.nextInt (128)), random.nextInt (size));
            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), random.nextInt (size));
            if (block % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), size - 1);
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int s = 0; s < size; ++s)
                    if (! std::isfinite (buffer.getSample (ch, s)))
                        finite = false;
            ++blockCount;
        }
    }

    VeskandAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blockCount { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

void prepare (VeskandAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    p.prepareToPlay (sampleRate, maxBlock);
}

juce::MemoryBlock stateWith (VeskandAudioProcessor& p, float normalised)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (normalised);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

// The first parameter whose value differs between the two, or an empty text.
juce::String firstDifference (VeskandAudioProcessor& expected, VeskandAudioProcessor& restored)
{
    const auto& a = expected.getParameters();
    const auto& b = restored.getParameters();
    for (int i = 0; i < a.size(); ++i)
        if (std::abs (a[i]->getValue() - b[i]->getValue()) > 1.0e-6f)
            return a[i]->getName (64) + ": " + juce::String (a[i]->getValue()) + " expected, " + juce::String (b[i]->getValue()) + " restored";
    return {};
}

// Keeps the message loop (timers, asynchronous updates) going between the test's own steps.
void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (1); }

// Lets each side run for a while, but never longer than the time a slow sanitizer build needs.
bool keepGoing (int iteration, juce::uint32 startMs, const AudioThread& audio)
{
    const auto elapsed = juce::Time::getMillisecondCounter() - startMs;
    return elapsed < 4000 && (iteration < 200 || audio.blocks() < 200);
}
} // namespace

TEST (ConcurrentHostAccess, StateRestoresWhileTheAudioThreadPlaysAndTheLastOneWins)
{
    // Two states that differ in every parameter, and a quiet instance that loads the second.
    VeskandAudioProcessor low, high, reference;
    const auto lowState = stateWith (low, 0.2f);
    const auto highState = stateWith (high, 0.8f);
    reference.setStateInformation (highState.getData(), (int) highState.getSize());

    VeskandAudioProcessor p;
    prepare (p);
    AudioThread audio (p);

    const auto start = juce::Time::getMillisecondCounter();
    for (int i = 0; keepGoing (i, start, audio); ++i)
    {
        const auto& state = (i % 2 == 0) ? lowState : highState;
        p.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        p.queueNoteOn (48 + i % 24, 0.8f);
        p.queueNoteOff (48 + i % 24);
        pumpMessages();
    }
    p.setStateInformation (highState.getData(), (int) highState.getSize());
    for (int i = 0; i < 20; ++i)
        pumpMessages();

    EXPECT_EQ (firstDifference (reference, p), juce::String());
    audio.stop();
    EXPECT_TRUE (audio.allFinite());
    EXPECT_GT (audio.blocks(), 0);
}

TEST (ConcurrentHostAccess, AutomationAndEditorEditsWhileTheAudioThreadPlays)
{
    VeskandAudioProcessor p;
    prepare (p);
    p.armMidiLearn ("filterCutoff");
    AudioThread audio (p);

    // the host's automation thread, edges of the range included
    std::atomic<bool> automating { true };
    std::thread automation ([&]
    {
        juce::Random random (5);
        const auto& parameters = p.getParameters();
        while (automating)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            const float values[] = { random.nextFloat(), 0.0f, 1.0f };
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (values[random.nextInt (3)]);
            parameter->endChangeGesture();
        }
    });

    juce::Random random (9);
    const auto start = juce::Time::getMillisecondCounter();
    for (int i = 0; keepGoing (i, start, audio); ++i)
    {
        p.setMacroValue (i % 4, random.nextFloat(), i % 3);
        p.setMacroName (i % 4, "M" + juce::String (i));
        p.setPatternStep (i % 128, 36 + i % 24, i % 5 == 0, i % 7 == 0, random.nextFloat());
        p.setPatternLength (1 + i % 128);
        p.setPatternPlaying (i % 40 < 20);
        p.setHoldEnabled (i % 13 == 0);
        p.queuePitchWheel (random.nextFloat() * 2.0f - 1.0f);
        p.queueModWheel (random.nextFloat());
        p.queuePressure (random.nextFloat());
        if (i % 50 == 0)
            p.armMidiLearn (i % 100 == 0 ? "osc1DcwDepth" : "filterResonance");
        if (i % 10 == 0)
        {
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
        }
        juce::ignoreUnused (p.isNoteHeld (i % 128), p.getCurrentStep(), p.getSequencedNote(),
                            p.engine.getOutputLevelDb(), p.cpuLoadPercent.load());
        pumpMessages();
    }

    automating = false;
    automation.join();
    audio.stop();
    EXPECT_TRUE (audio.allFinite());
    EXPECT_GT (audio.blocks(), 0);
}

TEST (ConcurrentHostAccess, HostThreadStateCallsMeetTheTreeTimerOnTheMessageThread)
{
    // As on Linux before an editor is attached: the host saves, restores and changes programs on
    // its own thread while the tree's timer writes the parameters' latest values into the state,
    // and so into the undo history, on the message thread.
    VeskandAudioProcessor low, high;
    const auto lowState = stateWith (low, 0.2f);
    const auto highState = stateWith (high, 0.8f);

    VeskandAudioProcessor p;
    prepare (p);
    AudioThread audio (p);
    std::atomic<bool> hosting { true };
    std::atomic<int> hostCalls { 0 };
    std::thread host ([&]
    {
        juce::Random random (23);
        while (hosting)
        {
            const auto pick = random.nextInt (3);
            if (pick == 0)
            {
                juce::MemoryBlock saved;
                p.getStateInformation (saved);
            }
            else if (pick == 1)
            {
                const auto& state = random.nextBool() ? lowState : highState;
                p.setStateInformation (state.getData(), (int) state.getSize());
            }
            else
            {
                p.setCurrentProgram (random.nextInt (p.getNumPrograms()));
            }
            ++hostCalls;
        }
    });

    // the editor's edits, each in its gesture, give the timer something to write every time
    juce::Random random (29);
    const auto& parameters = p.getParameters();
    const auto start = juce::Time::getMillisecondCounter();
    for (int i = 0; keepGoing (i, start, audio) || hostCalls.load() < 100; ++i)
    {
        for (int k = 0; k < 8; ++k)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
        }
        pumpMessages();
        if (juce::Time::getMillisecondCounter() - start > 20000)
            break;
    }
    hosting = false;
    host.join();

    VeskandAudioProcessor reference;
    reference.setStateInformation (lowState.getData(), (int) lowState.getSize());
    p.setStateInformation (lowState.getData(), (int) lowState.getSize());
    for (int i = 0; i < 20; ++i)
        pumpMessages();
    EXPECT_EQ (firstDifference (reference, p), juce::String());
    audio.stop();
    EXPECT_TRUE (audio.allFinite());
}

} // namespace concurrent_host_access_tests
