// The processor as a host creates, describes, prepares and edits it.
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

// Reaches the processor's private members that tests need to observe.
class VeskandProcessorTestAccess
{
public:
    static double sequencerSampleRate (VeskandAudioProcessor& p) { return p.sequencer.sampleRate; }
    // Sets the flag directly, so a test can edit a parameter as if a load were under way without
    // loading anything.
    static void setLoading (VeskandAudioProcessor& p, bool loading) { p.loadingState = loading; }
};

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// A layout with one output bus and no inputs, the same bus counts as the processor's own.
Layout outputOnly (const juce::AudioChannelSet& set)
{
    Layout layout;
    layout.outputBuses.add (set);
    return layout;
}
} // namespace

TEST (ProcessorLifecycle, DescribesItselfToTheHost)
{
    VeskandAudioProcessor p;
    EXPECT_EQ (p.getName(), "Veskand");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 8.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorLifecycle, AcceptsMonoOrStereoOutputOnly)
{
    VeskandAudioProcessor p;
    EXPECT_TRUE (p.checkBusesLayoutSupported (outputOnly (juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (outputOnly (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (outputOnly (juce::AudioChannelSet::create5point1())));
    // A layout without any bus is refused too: the main output can't be switched off by leaving it
    // out.
    EXPECT_FALSE (p.checkBusesLayoutSupported (Layout {}));

    auto withInput = outputOnly (juce::AudioChannelSet::stereo());
    withInput.inputBuses.add (juce::AudioChannelSet::create5point1());
    // Calls the processor's own rule directly. checkBusesLayoutSupported first compares the bus
    // counts and would refuse the extra input before reaching it. The rule looks at the output and
    // accepts this layout.
    EXPECT_TRUE (p.isBusesLayoutSupported (withInput));
}

TEST (ProcessorLifecycle, PrepareWithZeroRateKeepsTheSequencerClockPositive)
{
    VeskandAudioProcessor p;
    p.prepareToPlay (0.0, 512);
    EXPECT_DOUBLE_EQ (VeskandProcessorTestAccess::sequencerSampleRate (p), 1.0);
    p.prepareToPlay (48000.0, 512);
    EXPECT_DOUBLE_EQ (VeskandProcessorTestAccess::sequencerSampleRate (p), 48000.0);
}

// A latency that changes in prepareToPlay is announced to the host later, from whatever thread the
// plug-in client then calls its message thread (on Linux, one of its own until an editor is
// attached), which hosts refuse: the latency is known at construction and preparing keeps it.
TEST (ProcessorLifecycle, ReportsItsLatencyFromTheStartAndPreparingNeverChangesIt)
{
    struct LatencyChanges : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Counts latency changes only, since this callback also reports other kinds of change.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { count += details.latencyChanged ? 1 : 0; }
        int count = 0;
    };

    VeskandAudioProcessor p;
    const auto latency = p.getLatencySamples();
    EXPECT_GT (latency, 0) << "the oversampling delay";
    LatencyChanges changes;
    p.addListener (&changes);
    // Rates and block sizes vary together, down to a block of a single sample, so a latency that
    // depended on either would show.
    for (const auto& [rate, block] : { std::pair { 44100.0, 512 }, { 48000.0, 32 }, { 96000.0, 4096 }, { 22050.0, 1 } })
    {
        p.prepareToPlay (rate, block);
        EXPECT_EQ (p.getLatencySamples(), latency) << rate << " Hz, blocks of " << block;
    }
    // The listener is declared after the processor and destroyed first, so it has to be removed
    // before the test ends.
    p.removeListener (&changes);
    EXPECT_EQ (changes.count, 0);
}

TEST (ProcessorLifecycle, DirtyFlagFollowsEditsButNotLoads)
{
    VeskandAudioProcessor p;
    EXPECT_FALSE (p.presetDirty.load());

    // The same kind of edit is made twice, first with the loading flag set and then without it.
    // Only the second may mark the sound.
    VeskandProcessorTestAccess::setLoading (p, true);
    p.apvts.getParameter ("drive")->setValueNotifyingHost (0.5f);
    VeskandProcessorTestAccess::setLoading (p, false);
    EXPECT_FALSE (p.presetDirty.load());

    p.apvts.getParameter ("filterCutoff")->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (p.presetDirty.load());
}

TEST (ProcessorLifecycle, EveryParameterMarksTheSoundEdited)
{
    VeskandAudioProcessor p;
    for (auto* parameter : p.getParameters())
    {
        p.presetDirty = false;
        const auto value = parameter->getValue();
        // Jumps to the far end of the range, so the new value always differs from the old one.
        // Writing the same value again could pass without any listener being called.
        parameter->setValueNotifyingHost (value > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (p.presetDirty.load()) << parameter->getName (64);
    }
}

// Creates both instances through createPluginFilter, the entry point hosts use. Edits to the first
// must not appear in the second, which would happen if any of this state were static.
TEST (ProcessorLifecycle, InstancesShareNothing)
{
    std::unique_ptr<juce::AudioProcessor> a (createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> b (createPluginFilter());
    auto& pa = dynamic_cast<VeskandAudioProcessor&> (*a);
    auto& pb = dynamic_cast<VeskandAudioProcessor&> (*b);
    pa.apvts.getParameter ("drive")->setValueNotifyingHost (1.0f);
    pa.setMacroValue (0, 0.8f, 3);
    EXPECT_FLOAT_EQ (pb.apvts.getParameter ("drive")->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (pb.getMacroValue (0), 0.0f);
    EXPECT_FALSE (pb.presetDirty.load());
}

TEST (ProcessorLifecycle, CreatesAnEditorOfTheDesignSize)
{
    VeskandAudioProcessor p;
    // The caller owns the editor. Declared after the processor, it is destroyed first, as JUCE
    // requires.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1332);
    EXPECT_EQ (editor->getHeight(), 878);
}
