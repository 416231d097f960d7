/*
 * Drives an engine over a real parameter tree so that tests can play it in blocks. Values go in
 * through set, and the route helpers build parameter ids from slot and target numbers on top of
 * it. Construction binds the effects to the tree and prepares the engine, so a rig can play at
 * once; preparing again also resets it. Rendering runs the voice only, and a test that wants the
 * master stage calls the engine for it.
 */
#include "dsp/voice/EngineRig.h"

#include <gtest/gtest.h>

namespace veskand::test
{
EngineRig::EngineRig (double r, int b) : rate (r), block (b)
{
    engine.bindFxParameters (host.state);
    prepare();
}

void EngineRig::set (const juce::String& id, float value)
{
    auto* parameter = host.state.getParameter (id);
    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        return;
    }
    // The host interface takes 0 to 1, so the plain value is first converted through the
    // parameter's own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float EngineRig::get (const juce::String& id) const
{
    return host.state.getRawParameterValue (id)->load();
}

void EngineRig::route (int slot, int source, int target, int destination, float depth, int mode, int curve)
{
    // Source, mode and curve are shared by the slot's eight targets: a later call for another
    // target replaces them.
    const auto s = juce::String (slot);
    set ("mod" + s + "Source", (float) source);
    set ("matrix" + s + "Mode", (float) mode);
    set ("matrix" + s + "Curve", (float) curve);
    set ("mod" + s + "Target" + juce::String (target) + "Dest", (float) destination);
    set ("mod" + s + "Target" + juce::String (target) + "Depth", depth);
}

void EngineRig::macroRoute (int macro, int target, int destination, float depth)
{
    const auto prefix = "macro" + juce::String (macro) + "Target" + juce::String (target);
    set (prefix + "Dest", (float) destination);
    set (prefix + "Depth", depth);
}

void EngineRig::clearModulation()
{
    for (int i = 1; i <= 8; ++i)
    {
        set ("mod" + juce::String (i) + "Source", 0.0f);
        for (int j = 1; j <= 8; ++j)
            set ("mod" + juce::String (i) + "Target" + juce::String (j) + "Depth", 0.0f);
    }
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            macroRoute (k, j, 0, 0.0f);
}

void EngineRig::pureTone()
{
    clearModulation();
    set ("osc1DcwDepth", 0.0f);
    set ("osc1Level", 0.0f);
    set ("osc2Level", -90.0f);
    set ("subLevel", -120.0f);
    set ("noiseLevel", -90.0f);
    set ("filterEnabled", 0.0f);
    set ("ampSustain", 1.0f);
    set ("limiterEnable", 0.0f);
}

void EngineRig::prepare()
{
    engine.prepare (rate, block);
    engine.reset();
}

juce::AudioBuffer<float> EngineRig::render (int numSamples, int blockSize, int channels)
{
    if (blockSize <= 0)
        blockSize = block;

    juce::AudioBuffer<float> out (channels, numSamples);
    out.clear();
    juce::AudioBuffer<float> scratch (channels, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be shorter: 1200 samples in blocks of 512 give 512, 512 and 176.
        const auto n = std::min (blockSize, numSamples - start);
        scratch.clear();
        engine.render (scratch, 0, n);
        for (int ch = 0; ch < channels; ++ch)
            out.copyFrom (ch, start, scratch, ch, 0, n);
    }
    return out;
}
} // namespace veskand::test
