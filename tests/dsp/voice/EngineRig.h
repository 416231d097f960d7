#pragma once

// A real engine over the instrument's real parameter tree, without the processor around it:
// tests set parameters by id and value, push notes and render blocks they can measure.
#include "dsp/voice/SynthEngine.h"
#include "processor/ParameterLayout.h"
#include "support/AudioMeasure.h"
#include "support/BareProcessor.h"

#include <array>

namespace veskand::test
{
// Holds the instrument's parameter tree; a tree needs an audio processor to belong to.
struct ParameterHost : public BareProcessor
{
    ParameterHost() : BareProcessor (veskand::params::createParameterLayout()) {}
};

struct FixedMacros : public veskand::dsp::MacroValueSource
{
    std::array<float, 4> values {};
    float getMacroValue (int index) const override { return values[(size_t) index]; }
};

class EngineRig
{
public:
    explicit EngineRig (double rate = 48000.0, int block = 512);

    // Sets a parameter to a plain value (choice index, dB, Hz ...) as the host would.
    void set (const juce::String& id, float value);
    float get (const juce::String& id) const;

    // One matrix route: slot 1..8, target 1..8.
    void route (int slot, int source, int target, int destination, float depth, int mode = 0, int curve = 0);
    void macroRoute (int macro, int target, int destination, float depth);
    // No route sounds: the default velocity route and the macros' default routes are removed.
    void clearModulation();

    // A clean test tone: osc 1 alone as a plain cosine, filter off, nothing else sounding.
    void pureTone();

    void prepare();
    juce::AudioBuffer<float> render (int numSamples, int blockSize = -1, int channels = 2);
    Samples renderLeft (int numSamples, int blockSize = -1) { return channel (render (numSamples, blockSize), 0); }

    double rate;
    int block;
    ParameterHost host;
    FixedMacros macros;
    veskand::dsp::SynthEngine engine { host.state, macros };
};
} // namespace veskand::test
