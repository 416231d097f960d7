// A controller learned to a parameter moves it like any other edit: the engine hears it at once,
// and the parameter tree, the host, the saved state and the dirty flag hear it within a timer tick.
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace midi_learn_tests
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// JUCE's prepareToPlay does not itself store the rate and block size that getSampleRate() and
// getBlockSize() return, so they are set first, as a host wrapper would.
void prepare (VeskandAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

// Runs one block on the calling thread with a single event on channel 1. The message loop does not
// turn meanwhile, so whatever has changed on return was done by processBlock and not by a timer.
void sendController (VeskandAudioProcessor& p, int controller, int value)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
    p.processBlock (buffer, midi);
}

// Runs the message loop (and with it the processor's 30 Hz timer) until done() or a timeout.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    // The condition is tested before the clock, so one that already holds returns true without
    // running the loop. Slices of 5 ms are short against the timer's period of about 33 ms, and
    // the default timeout leaves room for some 60 ticks.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Goes through the same binary state a host would store and returns the plain value, not the
// normalised one. A missing document, entry or attribute gives NaN, which equals nothing, so it
// cannot be mistaken for a parameter saved at 0.
float savedValue (VeskandAudioProcessor& p, const juce::String& id)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    const auto* param = xml->getChildByAttribute ("id", id);
    return param != nullptr ? (float) param->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN())
                            : std::numeric_limits<float>::quiet_NaN();
}

// Keeps only the latest notification, whichever parameter it came from, so the index has to be
// checked together with the value. The value is normalised, and both start at -1, which no real
// notification carries.
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        lastIndex = index;
        lastValue = value;
        ++count;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int lastIndex = -1;
    float lastValue = -1.0f;
    int count = 0;
};
} // namespace

TEST (MidiLearn, ALearnedControllerEditsTheParameterLikeAnyOtherEdit)
{
    struct Case
    {
        const char* id;
        int controller;
        int value;
        bool toMaximum;
    };
    // Only 0 and 127 are sent, because they land on the two ends of a range: 127 / 127 is exactly
    // 1. The expected result is then range.start or range.end for a parameter of any kind.
    const Case cases[] = {
        { "filterCutoff", 74, 0, false },
        { "filterCutoff", 74, 127, true },
        { "drive", 21, 127, true },
        { "osc1Wave", 22, 127, true },
        { "legato", 23, 127, true },
        { "lfoSyncBpm", 24, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- " + juce::String (c.value));
        VeskandAudioProcessor p;
        prepare (p);
        HostNotifications host;
        p.addListener (&host);

        auto* parameter = p.apvts.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();
        const auto target = c.toMaximum ? range.end : range.start;
        const auto targetNormalised = c.toMaximum ? 1.0f : 0.0f;
        // start from the other end, so the controller really moves the parameter
        parameter->setValueNotifyingHost (1.0f - targetNormalised);
        // Proves that the saved state holds the opposite end before the controller moves, so the
        // match further down cannot be a leftover.
        EXPECT_FLOAT_EQ (savedValue (p, c.id), parameter->convertFrom0to1 (1.0f - targetNormalised));
        // The set-up write above is an edit as well; with the flag cleared, it cannot satisfy the
        // later wait.
        p.presetDirty = false;

        p.armMidiLearn (c.id);
        ASSERT_TRUE (p.isMidiLearnArmed (c.id));
        // The same event is both learned and applied: it ends the arming and already moves the
        // parameter.
        sendController (p, c.controller, c.value);
        EXPECT_FALSE (p.isMidiLearnArmed (c.id)) << "the first controller consumed the arming";
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (c.id)->load(), target) << "the engine hears it in the same block";

        // The raw value has moved, but the parameter object catches up only once the message loop
        // runs. Comparing floats exactly works here because the target is 0 or 1.
        ASSERT_TRUE (pumpUntil ([&] { return parameter->getValue() == targetNormalised; })) << "the timer never reported";
        EXPECT_TRUE (pumpUntil ([&] { return p.presetDirty.load(); })) << "the preset is not marked edited";
        EXPECT_FLOAT_EQ (savedValue (p, c.id), target) << "the saved state misses the learned value";
        EXPECT_EQ (host.lastIndex, parameter->getParameterIndex());
        EXPECT_FLOAT_EQ (host.lastValue, targetNormalised);
        // Checked a second time because the timer's report passes through the parameter, and that
        // must not shift what the engine already heard.
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (c.id)->load(), target);

        // The listener is declared after the processor and destroyed before it, so it is taken off
        // while both are alive.
        p.removeListener (&host);
    }
}

TEST (MidiLearn, ControllersKeepTheirParameterUntilLearnedElsewhere)
{
    VeskandAudioProcessor p;
    prepare (p);
    // These hold plain values, so the numbers below are range ends: 0 and 24 for drive, 20 and
    // 20000 for the cutoff. The message loop never runs in this test, so each expectation rests on
    // processBlock alone.
    auto* drive = p.apvts.getRawParameterValue ("drive");
    auto* cutoff = p.apvts.getRawParameterValue ("filterCutoff");

    p.armMidiLearn ("drive");
    sendController (p, 20, 127);
    EXPECT_FLOAT_EQ (drive->load(), 24.0f);

    // a second controller may drive the same parameter; the first keeps its mapping
    p.armMidiLearn ("drive");
    sendController (p, 21, 0);
    EXPECT_FLOAT_EQ (drive->load(), 0.0f);
    // Nothing is armed by now, so only the mapping learned first can bring drive back up from 0.
    sendController (p, 20, 127);
    EXPECT_FLOAT_EQ (drive->load(), 24.0f);

    // relearning controller 20 moves it to another parameter and frees the first
    p.armMidiLearn ("filterCutoff");
    sendController (p, 20, 0);
    EXPECT_FLOAT_EQ (cutoff->load(), 20.0f);
    sendController (p, 20, 127);
    EXPECT_FLOAT_EQ (cutoff->load(), 20000.0f);
    EXPECT_FLOAT_EQ (drive->load(), 24.0f);
}

TEST (MidiLearn, ArmingFollowsTheEditorsRequests)
{
    VeskandAudioProcessor p;
    prepare (p);
    auto* drive = p.apvts.getRawParameterValue ("drive");
    const auto before = drive->load();

    p.armMidiLearn ("noSuchParameter");
    EXPECT_FALSE (p.isMidiLearnArmed ("noSuchParameter"));
    // No arming is pending, so this controller must not become attached to anything.
    sendController (p, 30, 127);
    EXPECT_FALSE (p.isMidiLearnArmed ("drive"));

    p.armMidiLearn ("drive");
    p.armMidiLearn ("noSuchParameter");
    EXPECT_FALSE (p.isMidiLearnArmed ("drive")) << "arming an unknown id disarms";

    p.armMidiLearn ("drive");
    p.cancelMidiLearn();
    EXPECT_FALSE (p.isMidiLearnArmed ("drive"));
    // Controller 30 has now been sent twice while disarmed. Had either event been learned to
    // drive, 127 would have taken it to the top of its range.
    sendController (p, 30, 127);
    EXPECT_FLOAT_EQ (drive->load(), before) << "nothing was learned while disarmed";

    p.armMidiLearn ("drive");
    p.armMidiLearn ("filterCutoff");
    EXPECT_FALSE (p.isMidiLearnArmed ("drive"));
    EXPECT_TRUE (p.isMidiLearnArmed ("filterCutoff")) << "the later arm replaces the earlier";
}

} // namespace midi_learn_tests
