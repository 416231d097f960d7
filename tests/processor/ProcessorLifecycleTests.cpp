// The processor as a host creates, describes, prepares and edits it.
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

// Reaches the processor's private members that tests need to observe.
class VeskandProcessorTestAccess
{
public:
    static double sequencerSampleRate (VeskandAudioProcessor& p) { return p.sequencer.sampleRate; }
    static void setLoading (VeskandAudioProcessor& p, bool loading) { p.loadingState = loading; }
};

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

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
    EXPECT_FALSE (p.checkBusesLayoutSupported (Layout {}));

    auto withInput = outputOnly (juce::AudioChannelSet::stereo());
    withInput.inputBuses.add (juce::AudioChannelSet::create5point1());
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

TEST (ProcessorLifecycle, DirtyFlagFollowsEditsButNotLoads)
{
    VeskandAudioProcessor p;
    EXPECT_FALSE (p.presetDirty.load());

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
        parameter->setValueNotifyingHost (value > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (p.presetDirty.load()) << parameter->getName (64);
    }
}
