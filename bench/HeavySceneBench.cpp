// The instrument's heaviest scene through its own audio callback: a held note with every voice
// stage, all eight matrix slots routed, and the whole master rack on, 512 samples at 48 kHz.
#include "processor/VeskandAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void set (VeskandAudioProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void BM_HeavyScene (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VeskandAudioProcessor processor;

    const std::pair<const char*, float> scene[] = {
        // voice: both oscillators, sub and noise into drive, filter, feedback and multiband drive
        { "osc1DcwDepth", 0.7f }, { "osc2Level", -3.0f }, { "osc2Detune", 12.0f }, { "osc2DcwDepth", 0.5f },
        { "subLevel", -6.0f }, { "noiseLevel", -30.0f }, { "noiseRouting", 0.5f }, { "oscDrift", 0.3f },
        { "drive", 12.0f }, { "filterCutoff", 1200.0f }, { "filterReso", 0.6f }, { "filterEnvAmount", 24.0f },
        { "feedbackAmount", 0.4f }, { "mbdEnable", 1.0f }, { "mbdLowAmount", 6.0f }, { "mbdMidAmount", 9.0f },
        { "mbdHighAmount", 4.0f }, { "stereoWidth", 0.6f }, { "reeseSpread", 0.4f }, { "lfo1Depth", 0.5f },
        // voice effects
        { "modFxEnable", 1.0f }, { "modFxMode", 2.0f }, { "modFxFeedback", 0.5f }, { "postEqEnable", 1.0f },
        { "postEqTilt", 4.0f }, { "postEqNotchDepth", 0.6f }, { "monoLowEnabled", 1.0f },
        // the whole master rack
        { "delayEnable", 1.0f }, { "delayPingPong", 1.0f }, { "delayFeedback", 0.7f }, { "reverbEnable", 1.0f },
        { "reverbDecay", 0.9f }, { "crushEnable", 1.0f }, { "crushBits", 10.0f }, { "crushJitter", 0.5f },
        { "crushDither", 1.0f }, { "limiterEnable", 1.0f },
    };
    for (const auto& [id, value] : scene)
        set (processor, id, value);

    // every matrix slot driven by the LFO into a different destination
    for (int i = 1; i <= 8; ++i)
    {
        set (processor, "mod" + juce::String (i) + "Source", 5.0f);
        for (int j = 1; j <= 2; ++j)
        {
            set (processor, "mod" + juce::String (i) + "Target" + juce::String (j) + "Dest", (float) (i * 2 + j));
            set (processor, "mod" + juce::String (i) + "Target" + juce::String (j) + "Depth", 0.3f);
        }
    }

    constexpr int blockSize = 512;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    processor.releaseResources();
}
} // namespace

BENCHMARK (BM_HeavyScene)->Unit (benchmark::kMicrosecond);
