// Cost of the drive/filter section per second of audio at a 48 kHz host (96 kHz inside), with the
// cutoff and drive moving every host sample as a modulated patch moves them.
#include "dsp/shapers/DriveFilterSection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using veskand::dsp::DriveFilterSection;

constexpr double hostRate = 48000.0;

void runSection (benchmark::State& benchState, int driveMode, int filterModel, bool feedback, bool multiband, bool positionFades)
{
    DriveFilterSection section;
    section.prepare (2.0 * hostRate);
    section.snapAtNoteOn (driveMode, filterModel, 0);

    DriveFilterSection::Settings settings;
    settings.driveDb = 18.0f;
    settings.autoMakeup = true;
    settings.filterAmount = 1.0f;
    settings.resonance = 0.7f;
    settings.phaseStereo = 0.3f;
    settings.feedbackAmount = feedback ? 0.6f : 0.0f;
    DriveFilterSection::MultibandSettings bands;
    bands.enabled = multiband;
    bands.lowDb = bands.midDb = bands.highDb = 12.0f;
    bands.midModeChoice = 2; // one diode band: the dearest shaper

    float phase = 0.0f;
    int position = 0;
    for (auto _ : benchState)
    {
        for (int i = 0; i < (int) hostRate; ++i)
        {
            if (positionFades && i % 1024 == 0)
                section.latch (driveMode, filterModel, position ^= 1);
            const float sweep = 0.5f + 0.5f * std::sin (6.2831853f * (float) i / (float) hostRate);
            settings.cutoffHz = 200.0f * std::pow (30.0f, sweep);
            settings.driveDb = 12.0f + 6.0f * sweep;
            section.setParameters (settings);
            section.setMultibandParameters (bands);
            for (int j = 0; j < 2; ++j)
            {
                phase += 0.00114f;
                phase -= std::floor (phase);
                float left = 2.0f * phase - 1.0f, right = 1.0f - 2.0f * phase;
                section.process (left, right, 0.0f);
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        }
    }
}

// A section at the oversampled rate with the filter full in and nothing else: the settings the
// ladder benches start from.
DriveFilterSection::Settings prepareLadderOnly (DriveFilterSection& section, float resonance)
{
    section.prepare (2.0 * hostRate);
    section.snapAtNoteOn (0, 0, 0);
    DriveFilterSection::Settings settings;
    settings.filterAmount = 1.0f;
    settings.resonance = resonance;
    return settings;
}

// The minimal scene's section: one side (processMono), no drive, a resonant ladder whose cutoff
// moves every host sample.
void MonoLadder (benchmark::State& benchState, float resonance)
{
    DriveFilterSection section;
    auto settings = prepareLadderOnly (section, resonance);

    float phase = 0.0f;
    for (auto _ : benchState)
    {
        for (int i = 0; i < (int) hostRate; ++i)
        {
            const float sweep = 0.5f + 0.5f * std::sin (6.2831853f * (float) i / (float) hostRate);
            settings.cutoffHz = 200.0f * std::pow (30.0f, sweep);
            section.setParameters (settings);
            for (int j = 0; j < 2; ++j)
            {
                phase += 0.00114f;
                phase -= std::floor (phase);
                float sample = 2.0f * phase - 1.0f;
                section.processMono (sample, 0.0f);
                benchmark::DoNotOptimize (sample);
            }
        }
    }
}

// The section over runs of a chunk, as the voice hands them in: one side, clean drive, no
// feedback, the cutoff held (the init and minimal scenes' plainest runs).
void MonoLadderRuns (benchmark::State& benchState, float resonance)
{
    DriveFilterSection section;
    auto settings = prepareLadderOnly (section, resonance);
    settings.cutoffHz = 1200.0f;
    section.setParameters (settings);

    constexpr int runLength = 1024;
    std::vector<float> saw ((size_t) runLength), samples ((size_t) runLength), feedbackPost ((size_t) runLength, 0.0f);
    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = 2.0f * std::fmod (0.00114f * (float) i, 1.0f) - 1.0f;
    for (auto _ : benchState)
    {
        for (int c = 0; c < (int) hostRate / (runLength / 2); ++c)
        {
            std::copy (saw.begin(), saw.end(), samples.begin());
            section.processMono (samples.data(), feedbackPost.data(), runLength);
            benchmark::DoNotOptimize (samples.data());
        }
    }
}

void MonoLadderResonant (benchmark::State& s) { MonoLadder (s, 0.3f); }
void MonoLadderRunsResonant (benchmark::State& s) { MonoLadderRuns (s, 0.3f); }
void MonoLadderRunsOpen (benchmark::State& s) { MonoLadderRuns (s, 0.0f); }
void MonoLadderOpen (benchmark::State& s) { MonoLadder (s, 0.0f); }
void SoftLadder (benchmark::State& s) { runSection (s, 0, 0, false, false, false); }
void DiodeDiode (benchmark::State& s) { runSection (s, 1, 1, false, false, false); }
void FoldPhase (benchmark::State& s) { runSection (s, 2, 3, false, false, false); }
void HeavyScene (benchmark::State& s) { runSection (s, 1, 0, true, true, true); }
} // namespace

BENCHMARK (MonoLadderResonant)->Unit (benchmark::kMillisecond);
BENCHMARK (MonoLadderOpen)->Unit (benchmark::kMillisecond);
BENCHMARK (MonoLadderRunsResonant)->Unit (benchmark::kMillisecond);
BENCHMARK (MonoLadderRunsOpen)->Unit (benchmark::kMillisecond);
BENCHMARK (SoftLadder)->Unit (benchmark::kMillisecond);
BENCHMARK (DiodeDiode)->Unit (benchmark::kMillisecond);
BENCHMARK (FoldPhase)->Unit (benchmark::kMillisecond);
BENCHMARK (HeavyScene)->Unit (benchmark::kMillisecond);
