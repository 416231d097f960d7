// The measuring tools themselves, on signals whose answers are known, so a failing engine test
// can be trusted to blame the engine.
#include "support/AudioMeasure.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using namespace veskand::test;

namespace
{
// The phase is computed afresh from the index in double precision, so no rounding error builds up
// along the signal.
Samples sine (double hz, double rate, int n, float amplitude = 0.5f)
{
    Samples x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    return x;
}
} // namespace

TEST (Measurement, PitchOfKnownTones)
{
    for (double hz : { 41.2, 110.0, 440.0, 1234.5 })
    {
        const auto x = sine (hz, 48000.0, 48000);
        // At 440 Hz, 0.01 cents is about 0.0025 Hz and 2 cents about 0.5 Hz, so the zero-crossing
        // reading is held far tighter than the estimator.
        EXPECT_NEAR (centsBetween (zeroCrossingHz (x, 48000.0), hz), 0.0, 0.01) << hz;
        EXPECT_NEAR (centsBetween (estimatePitchHz (x, 48000.0), hz), 0.0, 2.0) << hz;
    }
}

TEST (Measurement, LevelsAndDistortion)
{
    const auto x = sine (1000.0, 48000.0, 1 << 15);
    EXPECT_NEAR (peak (x), 0.5f, 1.0e-3f);
    EXPECT_NEAR (rms (x), 0.5f / std::sqrt (2.0f), 1.0e-3f);
    EXPECT_NEAR (dc (x), 0.0f, 1.0e-3f); // a part period is left over
    EXPECT_LT (thdDb (x, 48000.0, 1000.0), -100.0f);

    auto clipped = x;
    // Cutting the 0.5 peaks at 0.3 on both sides adds strong odd harmonics.
    for (auto& v : clipped)
        v = juce::jlimit (-0.3f, 0.3f, v);
    EXPECT_GT (thdDb (clipped, 48000.0, 1000.0), -20.0f);
}

TEST (Measurement, AliasEnergyAndClicks)
{
    auto x = sine (1000.0, 48000.0, 1 << 15);
    EXPECT_LT (nonHarmonicEnergyDb (x, 48000.0, 1000.0), -80.0f); // the window's own leakage floor
    // 1333 Hz is no multiple of 1000 Hz, and 0.05 against 0.5 is a tenth of the amplitude, hence
    // the -20 dB expected below.
    const auto inharmonic = sine (1333.0, 48000.0, 1 << 15, 0.05f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += inharmonic[i];
    EXPECT_NEAR (nonHarmonicEnergyDb (x, 48000.0, 1000.0), -20.0f, 0.5f);

    auto smooth = sine (100.0, 48000.0, 4800);
    // Must be measured before the sample is altered. The sine's own largest step is about 0.0065,
    // so the added 0.3 stands out some 46 times over.
    const auto steady = clickMetric (smooth, 48000.0);
    smooth[2400] += 0.3f;
    EXPECT_GT (clickMetric (smooth, 48000.0), steady * 10.0f);
}

TEST (Measurement, RealtimeGuardCountsThisThreadOnly)
{
    if (! RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "sanitizer build";
    RealtimeGuard guard;
    auto* p = new int (3);
    delete p;
    std::mutex m;
    m.lock();
    m.unlock();
    std::thread other ([] { std::vector<int> v (100); });
    // Joined before the counts are read, so the other thread's work is finished by then.
    other.join();
    // A lower bound, because creating the std::thread may itself allocate on this thread.
    EXPECT_GE (guard.counts().allocations, 1);
    EXPECT_EQ (guard.counts().locks, 1);
}

TEST (Measurement, ToneAmplitudePicksOneComponent)
{
    // 9600 samples are 0.1 s, which holds whole cycles of 1000, 2000 and 3100 Hz, so the tones
    // don't leak into each other's readings.
    auto x = makeSine (1000.0, 96000.0, 9600, 0.5f);
    const auto other = makeSine (3100.0, 96000.0, 9600, 0.1f);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += other[i];
    EXPECT_NEAR (toneAmplitude (x, 96000.0, 1000.0), 0.5f, 1.0e-3f);
    EXPECT_NEAR (toneAmplitude (x, 96000.0, 3100.0), 0.1f, 1.0e-3f);
    EXPECT_LT (toneAmplitude (x, 96000.0, 2000.0), 1.0e-3f);
}
