/*
 * Supplies a processor that handles no audio and exists to own a value tree state with three
 * parameters: level, cutoff and bypass. Code under test binds to them through parameter() or
 * state. The two pump functions run the message loop by hand, so that asynchronous callbacks and
 * timers get a chance to fire, and must be called on the message thread.
 */
#pragma once

// A bare processor with a small parameter tree, for widgets and listeners that bind to parameters.

#include <juce_audio_processors/juce_audio_processors.h>

namespace varrin::test
{
class TreeProcessor : public juce::AudioProcessor
{
public:
    TreeProcessor() : state (*this, nullptr, "PARAMS", makeLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The range is 0 to 1, so normalised and real values coincide and the default reads as
        // 0.25 either way. Cutoff differs: its linear range turns 1000 into about 0.049.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "level",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "cutoff",
                                                                 juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "bypass", false));
        return layout;
    }

    // The result is dereferenced unchecked, so the id must be one of those in makeLayout.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }

    const juce::String getName() const override { return "tree"; }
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

// Pumps the message loop until the predicate holds or the time runs out.
template <typename Predicate>
bool pumpUntil (Predicate done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The predicate is tested before pumping, so a condition that already holds dispatches nothing
    // here.
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Asks once more, so a change during the last slice still counts; the predicate must therefore
    // tolerate repeated calls.
    return done();
}

inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace varrin::test
