#pragma once

// A processor that does nothing but own a parameter tree, so widgets can bind to real parameters
// outside the instrument: the widget tests, the gallery and the engine tests build their trees on it.

#include <juce_audio_processors/juce_audio_processors.h>

namespace veskand::test
{
class BareProcessor : public juce::AudioProcessor
{
public:
    explicit BareProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "PARAMS", std::move (layout))
    {
    }

    const juce::String getName() const override { return "controls"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};
} // namespace veskand::test
