// Cost of the effects per 512-sample block at 48 kHz: the master rack with every effect on, the
// rack with everything off (what an idle rack costs), and the voice's per-channel effect chain.
#include "dsp/filters/DcBlocker.h"
#include "dsp/effects/MasterFx.h"
#include "dsp/effects/ModFxLine.h"
#include "dsp/effects/MonoLow.h"
#include "dsp/effects/PostEq.h"
#include "processor/VeskandAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The sine's phase comes from the running sample index, so consecutive blocks join without a jump:
// block 1 starts at index 512, right after block 0's 511. Each channel is shifted by one radian,
// so left and right differ.
void fillBlock (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.031f * (float) (block * blockSize + i) + (float) ch));
}

void masterRack (benchmark::State& state, bool everythingOn)
{
    // Declared before the processor so that it is destroyed after it; JUCE stays up for the
    // processor's whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::ScopedNoDenormals noDenormals;
    VeskandAudioProcessor processor;
    veskand::dsp::MasterFx fx;
    fx.bindParameters (processor.apvts);
    // Stores straight into the parameters' atomics in plain units, without notifying a host. An id
    // the processor doesn't have would give a null pointer here.
    for (const char* id : { "delayEnable", "reverbEnable", "crushEnable", "crushDither", "limiterEnable", "delayPingPong" })
        processor.apvts.getRawParameterValue (id)->store (everythingOn ? 1.0f : 0.0f);
    processor.apvts.getRawParameterValue ("crushJitter")->store (everythingOn ? 0.5f : 0.0f);
    fx.prepare (rate);

    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;
    for (auto _ : state)
    {
        fillBlock (buffer, block++);
        // Inside the timed loop, so the parameter update counts towards the block's cost, as does
        // refilling the buffer.
        fx.updateParameters();
        fx.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Items are sample frames, not samples per channel: items per second divided by 48000 gives
    // the multiple of real time.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_MasterRackEverythingOn (benchmark::State& state) { masterRack (state, true); }
void BM_MasterRackEverythingOff (benchmark::State& state) { masterRack (state, false); }

void BM_VoiceEffectChain (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto mode = (int) state.range (0);
    veskand::dsp::ModFxLine modFx[2];
    veskand::dsp::PostEq eq[2];
    veskand::dsp::DcBlocker outputBlock[2], sideFilter;
    for (int ch = 0; ch < 2; ++ch)
    {
        modFx[ch].prepare (rate);
        // Both channels get the same input and otherwise the same settings, so this quarter-cycle
        // offset is what makes left and right differ.
        modFx[ch].setLfoOffset (ch == 0 ? 0.0f : juce::MathConstants<float>::halfPi);
        modFx[ch].setMode (mode);
        modFx[ch].setFeedback (0.6f);
        modFx[ch].setEnabled (true);
        eq[ch].prepare (rate);
        eq[ch].setTiltDb (4.0f);
        eq[ch].setNotchDepth (0.7f);
        eq[ch].setEnabled (true);
        outputBlock[ch].prepare (rate, 10.0f);
    }
    sideFilter.prepare (rate, 120.0f);

    float out = 0.0f;
    int n = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const auto x = 0.5f * std::sin (0.031f * (float) n);
            float lr[2];
            // Runs from the inside out: modulation effect, then EQ, then DC blocker.
            for (int ch = 0; ch < 2; ++ch)
                lr[ch] = outputBlock[ch].process (eq[ch].process (modFx[ch].process (x)));
            const auto ms = veskand::dsp::applyMonoLow (sideFilter, lr[0], lr[1], 1.0f, 120.0f);
            // Summing mid and side makes both results count, so the compiler can't drop the chain;
            // one DoNotOptimize per block is then enough.
            out += ms.mid + ms.side;
        }
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (BM_MasterRackEverythingOn);
BENCHMARK (BM_MasterRackEverythingOff);
BENCHMARK (BM_VoiceEffectChain)->Arg (veskand::dsp::ModFxLine::chorus)->Arg (veskand::dsp::ModFxLine::flanger)->Arg (veskand::dsp::ModFxLine::phaser);
