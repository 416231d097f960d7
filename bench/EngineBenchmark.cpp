// How much faster than real time the instrument renders a 16th-note bass line at 120 BPM, 48 kHz,
// 512-sample blocks, through the whole audio callback (voice, matrix, master rack, meter). The
// "realtime" counter is seconds of audio per CPU second. Scenes: a minimal patch, the init sound,
// and a heavy patch with every block on and every matrix slot moving something.
#include "bench/BassLineScenes.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void playBassLine (benchmark::State& state, void (*scene) (VeskandAudioProcessor&))
{
    VeskandAudioProcessor p;
    if (scene != nullptr)
        scene (p);
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    veskand::scenes::BassLine line (sampleRate);

    for (auto _ : state)
    {
        line.fillBlock (midi, blockSize);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

// The init sound with no note: an idle voice and a rack with nothing switched on that rings.
void idle (benchmark::State& state)
{
    VeskandAudioProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void minimal (benchmark::State& state) { playBassLine (state, veskand::scenes::minimalScene); }
void initSound (benchmark::State& state) { playBassLine (state, nullptr); }
void heavy (benchmark::State& state) { playBassLine (state, veskand::scenes::heavyScene); }
} // namespace

BENCHMARK (minimal)->Name ("BassLine/minimal")->MinTime (2.0);
BENCHMARK (initSound)->Name ("BassLine/init")->MinTime (2.0);
BENCHMARK (heavy)->Name ("BassLine/heavy")->MinTime (2.0);
BENCHMARK (idle)->Name ("Idle/init")->MinTime (2.0);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
