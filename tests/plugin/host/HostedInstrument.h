#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

// The built Veskand.vst3 loaded through JUCE's VST3 hosting as a DAW loads it, and the few things
// every host test does with it: find its parameters, let settings travel, play blocks, and notice a
// JUCE assertion that fires inside the plug-in.
namespace veskand::test
{
std::unique_ptr<juce::AudioPluginInstance> loadInstrument (double sampleRate, int blockSize);

void pumpMessages (int milliseconds);

// Lets settings reach the instrument through both of the host's paths (the controller on the
// message thread and the parameter queue of the next blocks).
void settle (juce::AudioPluginInstance& plugin);

// The instrument's own state document as the host stores it inside the component's state.
std::unique_ptr<juce::XmlElement> instrumentState (juce::AudioPluginInstance& plugin);

// A host's saved state with the instrument's own document inside it replaced, the VST3 client's
// trailer kept.
juce::MemoryBlock withInstrumentState (const juce::MemoryBlock& hostState, const juce::XmlElement& document);

// The bytes a host's saved state keeps for the plug-in's component (the instrument's own state and
// the VST3 client's trailer), and the host's state with those bytes replaced.
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState);
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component);

// Plays one block through the plug-in's processor directly, as a VST3 host's audio thread does, and
// returns what the processor reported of its own parameter changes in it, by the host parameter's
// id. A host passes these on to the plug-in's controller and shows them; JUCE's hosting class
// passes them on to the controller only, so tests that read what a host shows fold them in.
std::map<juce::String, float> changesReportedByNextBlock (juce::AudioPluginInstance& plugin);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

// The instrument's own parameters apart from the ones the VST3 client adds (bypass, program and
// the controller stand-ins).
struct HostParameters
{
    explicit HostParameters (juce::AudioPluginInstance& plugin);

    juce::Array<juce::AudioProcessorParameter*> own, controllers;
    juce::AudioProcessorParameter* bypass = nullptr;
};

// The normalised values of the instrument's own parameters, in the host's order.
std::vector<float> valuesOf (const HostParameters& parameters);

// What the host saves of the plug-in now.
juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin);

// Counts the JUCE assertions that the plug-in logs while it lives. The plug-in's JUCE is built to
// log failed assertions rather than stop, and writes them to the standard error stream; this reads
// that stream (passing everything on) until it is asked for the count. The host's own JUCE, a
// separate copy in this program, logs to a logger of its own meanwhile, so its assertions are
// shown but not counted.
class AssertionWatch
{
public:
    AssertionWatch();
    ~AssertionWatch();

    // Stops watching; the number of assertions logged and the first one.
    int count();
    std::string first();

private:
    void stop();

    int readEnd = -1, savedError = -1;
    std::thread reader;
    std::string logged;
    std::unique_ptr<juce::Logger> hostLog;
    juce::Logger* previousHostLog = nullptr;
};
} // namespace veskand::test
