// How much faster than real time the instrument renders a 16th-note bass line at 120 BPM, 48 kHz,
// 512-sample blocks, through the whole audio callback (voice, matrix, master rack, meter). The
// "realtime" counter is seconds of audio per CPU second. Scenes: a minimal patch, the init sound,
// the init sound with the wheels moving every 10 ms, the init sound after a neighbour left the
// upper halves of the AVX registers dirty, a typical modulated bass, and a heavy patch with every
// block on and every matrix slot moving something.
#include "bench/BassLineScenes.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Playing
{
    void (*scene) (VeskandAudioProcessor&) = nullptr;
    bool accents = false;
    bool wheels = false;
    bool dirtyUpperState = false;
};

// What another plug-in's AVX code leaves behind on a shared audio thread when it returns without
// clearing the upper register halves. The assembler takes the instruction whatever the compiler
// targets; it only runs on a CPU that has AVX.
void dirtyTheUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile ("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
#endif
}

bool cpuHasAvx()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports ("avx");
#else
    return false;
#endif
}

void playBassLine (benchmark::State& state, Playing playing)
{
    if (playing.dirtyUpperState && ! cpuHasAvx())
    {
        state.SkipWithError ("this CPU has no AVX");
        return;
    }

    VeskandAudioProcessor p;
    if (playing.scene != nullptr)
        playing.scene (p);
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    veskand::scenes::BassLine line (sampleRate, playing.accents);
    veskand::scenes::WheelGestures wheels (sampleRate);

    for (auto _ : state)
    {
        line.fillBlock (midi, blockSize);
        if (playing.wheels)
            wheels.addToBlock (midi, blockSize);
        if (playing.dirtyUpperState)
            dirtyTheUpperVectorState();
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

void minimal (benchmark::State& state) { playBassLine (state, { veskand::scenes::minimalScene }); }
void initSound (benchmark::State& state) { playBassLine (state, {}); }
void initWithWheels (benchmark::State& state) { playBassLine (state, { nullptr, false, true }); }
void initAfterDirtyUpperState (benchmark::State& state) { playBassLine (state, { nullptr, false, false, true }); }
void modulated (benchmark::State& state) { playBassLine (state, { veskand::scenes::modulatedScene, true }); }
void heavy (benchmark::State& state) { playBassLine (state, { veskand::scenes::heavyScene }); }
} // namespace

BENCHMARK (minimal)->Name ("BassLine/minimal")->MinTime (2.0);
BENCHMARK (initSound)->Name ("BassLine/init")->MinTime (2.0);
BENCHMARK (initWithWheels)->Name ("BassLine/init+wheels")->MinTime (2.0);
BENCHMARK (initAfterDirtyUpperState)->Name ("BassLine/init+dirty-avx")->MinTime (2.0);
BENCHMARK (modulated)->Name ("BassLine/modulated")->MinTime (2.0);
BENCHMARK (heavy)->Name ("BassLine/heavy")->MinTime (2.0);
BENCHMARK (idle)->Name ("Idle/init")->MinTime (2.0);
