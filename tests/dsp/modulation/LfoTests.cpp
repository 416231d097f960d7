// The LFO: free and tempo-synced rates, the rate knob's sync steps, its four shapes and the
// sample-and-hold draws.
#include "dsp/modulation/Lfo.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace lfo_tests
{

using namespace veskand::dsp;
using namespace veskand::test;

namespace
{
constexpr double rate = 48000.0;

// The rate knob as the host sees it: 0.05..20 Hz, skewed so that its middle is the geometric mean.
juce::NormalisableRange<float> rateKnob()
{
    const float middle = (std::sqrt (0.05f * 20.0f) - 0.05f) / (20.0f - 0.05f);
    return { 0.05f, 20.0f, 0.0f, std::log (0.5f) / std::log (middle) };
}

Lfo prepared (int shape, bool synced = false, float hz = 1.0f, float phaseDegrees = 0.0f)
{
    Lfo lfo;
    lfo.setRateRange (rateKnob());
    lfo.updateRate (hz, hz, phaseDegrees, shape, synced);
    lfo.prepare (rate);
    return lfo;
}

Samples render (Lfo& lfo, int n)
{
    Samples x ((size_t) n);
    for (auto& v : x)
        v = lfo.tick();
    return x;
}
} // namespace

TEST (Lfo, SyncedRatesFollowTheTempo)
{
    // at 120 BPM; the knob's ten steps are spread evenly over its travel
    const float expectedHz[] = { 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f };
    for (int row = 0; row < 10; ++row)
    {
        auto lfo = prepared (Lfo::sine);
        lfo.setTempo (120.0f);
        const float knob = rateKnob().convertFrom0to1 ((float) row / 9.0f);
        lfo.updateRate (knob, knob, 0.0f, Lfo::sine, true);
        EXPECT_NEAR (lfo.getIncrement() * rate, expectedHz[row], 1.0e-3f) << LfoSyncDivisions[(size_t) row].label;
    }

    auto lfo = prepared (Lfo::sine);
    lfo.updateRate (20.0f, 20.0f, 0.0f, Lfo::sine, true);
    lfo.setTempo (90.0f);
    EXPECT_NEAR (zeroCrossingHz (render (lfo, 48000 * 4), rate), 12.0, 0.01) << "1/32 at 90 BPM";
    lfo.setTempo (0.0f); // no tempo: 120
    EXPECT_NEAR (lfo.getIncrement() * rate, 16.0f, 1.0e-3f);
    lfo.setTempo (std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (lfo.getIncrement() * rate, 16.0f, 1.0e-3f);
}

TEST (Lfo, FreeRatesIgnoreTheTempo)
{
    for (float hz : { 0.3f, 3.7f, 19.0f })
    {
        auto lfo = prepared (Lfo::sine, false, hz);
        lfo.setTempo (200.0f);
        EXPECT_NEAR (zeroCrossingHz (render (lfo, 48000 * 10), rate), hz, hz * 1.0e-3) << hz;
    }

    // modulation may push the rate past the knob's range, within 0.001..200 Hz
    auto lfo = prepared (Lfo::sine);
    lfo.updateRate (500.0f, 20.0f, 0.0f, Lfo::sine, false);
    EXPECT_NEAR (lfo.getIncrement() * rate, 200.0f, 1.0e-2f);
    lfo.updateRate (0.0f, 0.05f, 0.0f, Lfo::sine, false);
    EXPECT_NEAR (lfo.getIncrement() * rate, 0.001f, 1.0e-5f);
}

TEST (Lfo, ShapesStartWhereTheyShould)
{
    struct Case { int shape; float phaseDegrees; float first; float quarter; };
    const Case cases[] = {
        { Lfo::sine, 0.0f, 0.0f, 1.0f },
        { Lfo::sine, 90.0f, 1.0f, 0.0f },
        { Lfo::triangle, 0.0f, -1.0f, 0.0f },
        { Lfo::square, 0.0f, 1.0f, 1.0f },
        { Lfo::square, -180.0f, -1.0f, -1.0f },
    };
    for (const auto& c : cases)
    {
        auto lfo = prepared (c.shape, false, 1.0f, c.phaseDegrees);
        const auto x = render (lfo, 48000);
        EXPECT_NEAR (x[0], c.first, 1.0e-4f) << c.shape << " at " << c.phaseDegrees;
        EXPECT_NEAR (x[12000], c.quarter, 1.0e-3f) << c.shape << " at " << c.phaseDegrees;
    }
}

TEST (Lfo, SampleAndHoldDrawsOncePerCycle)
{
    auto lfo = prepared (Lfo::sampleAndHold, false, 4.0f);
    const auto x = render (lfo, 48000 * 2 + 6000); // eight and a half cycles
    int changes = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i] != x[i - 1])
            ++changes;
    EXPECT_EQ (changes, 8);
    for (auto v : x)
        EXPECT_LE (std::abs (v), 1.0f);

    // a new value straight away when the shape becomes sample-and-hold, and again after a detour
    auto shapes = prepared (Lfo::sine);
    shapes.updateRate (1.0f, 1.0f, 0.0f, Lfo::sampleAndHold, false);
    const float first = shapes.getHeldValue();
    EXPECT_NE (first, 0.0f);
    shapes.updateRate (1.0f, 1.0f, 0.0f, Lfo::sampleAndHold, false);
    EXPECT_EQ (shapes.getHeldValue(), first);
    shapes.updateRate (1.0f, 1.0f, 0.0f, Lfo::triangle, false);
    shapes.updateRate (1.0f, 1.0f, 0.0f, Lfo::sampleAndHold, false);
    EXPECT_NE (shapes.getHeldValue(), first);
}

TEST (Lfo, PrepareRestartsTheSequenceAndRestartDrawsAFreshValue)
{
    auto a = prepared (Lfo::sampleAndHold, false, 50.0f);
    auto b = prepared (Lfo::sampleAndHold, false, 50.0f);
    render (b, 5000);
    b.prepare (rate);
    EXPECT_EQ (render (a, 10000), render (b, 10000));

    a.restart();
    EXPECT_EQ (a.getPhase(), 0.0f);
    EXPECT_NE (a.getHeldValue(), 0.0f);

    auto sine = prepared (Lfo::sine);
    render (sine, 1000);
    sine.restart();
    EXPECT_EQ (sine.getPhase(), 0.0f);
    EXPECT_EQ (sine.getHeldValue(), 0.0f);
}

TEST (Lfo, ResetStartsTheSampleAndHoldSequenceOver)
{
    // A reset voice must replay what it played after prepare, or a restored session (which resets
    // on its first block) comes back with other held values than the saved one had.
    auto lfo = prepared (Lfo::sampleAndHold, false, 50.0f);
    lfo.reset();
    const auto afterPrepare = render (lfo, 10000);
    lfo.restart(); // a retriggered note draws on from the sequence
    lfo.reset();
    EXPECT_EQ (render (lfo, 10000), afterPrepare);
}

TEST (Lfo, RunsMatchTickingSampleBySample)
{
    for (int shape = 0; shape < 4; ++shape)
    {
        // fast enough that the sample-and-hold draws several times within the runs
        auto byRuns = prepared (shape, false, 370.0f, 45.0f);
        auto bySamples = prepared (shape, false, 370.0f, 45.0f);
        constexpr float gain = 0.37f;
        for (int runLength = 1; runLength < 200; runLength += 37)
        {
            std::vector<float> run ((size_t) runLength);
            byRuns.render (run.data(), runLength, gain);
            for (int i = 0; i < runLength; ++i)
                ASSERT_EQ (run[(size_t) i], bySamples.tick() * gain) << "shape " << shape << ", run of " << runLength;

            // a run nobody hears moves on as the same number of advances
            byRuns.advance (runLength);
            for (int i = 0; i < runLength; ++i)
                bySamples.advance();
            ASSERT_EQ (byRuns.getPhase(), bySamples.getPhase());
            ASSERT_EQ (byRuns.getHeldValue(), bySamples.getHeldValue());
        }
    }
}

// Runs at rates from crawling to the fastest, with phase offsets from -180 to 180 degrees (and two
// far outside, on either side of where the sine's runs stop taking their floors four at a time),
// give the bits of ticking one sample at a time, across the wraps and the runs' own stretches.
TEST (Lfo, RunsMatchTickingBitForBitAtEveryRateAndOffset)
{
    struct Case
    {
        float hz, phaseDegrees;
    };
    const Case cases[] = { { 0.05f, 0.0f }, { 2.0f, -180.0f }, { 7.3f, 180.0f }, { 19.0f, -45.0f }, { 200.0f, 90.0f }, { 1.0f, -90.0f },
                           { 3.0f, -3.7e8f }, { 3.0f, 4.0e8f } };
    for (int shape : { Lfo::sine, Lfo::triangle, Lfo::square })
        for (const auto& c : cases)
        {
            auto byRuns = prepared (shape, false, c.hz, c.phaseDegrees);
            auto bySamples = prepared (shape, false, c.hz, c.phaseDegrees);
            constexpr float gain = 0.61f;
            for (int runLength : { 1, 3, 64, 65, 130, 511, 4096 })
            {
                std::vector<float> run ((size_t) runLength);
                byRuns.render (run.data(), runLength, gain);
                for (int i = 0; i < runLength; ++i)
                    ASSERT_EQ (std::bit_cast<uint32_t> (run[(size_t) i]), std::bit_cast<uint32_t> (bySamples.tick() * gain))
                        << "shape " << shape << ", " << c.hz << " Hz, " << c.phaseDegrees << " degrees, sample " << i << " of " << runLength;
            }
            ASSERT_EQ (byRuns.getPhase(), bySamples.getPhase());
        }
}

// Long stretches nobody hears, at rates from crawling to fast, land on the same phase and held
// value as advancing sample by sample (one rate's step lies exactly halfway between two of the
// phase's neighbours near the top of the cycle).
TEST (Lfo, LongSilentStretchesMatchAdvancingSampleBySample)
{
    struct Case
    {
        double sampleRate;
        float hz;
        int shape;
    };
    const Case cases[] = { { 48000.0, 0.05f, Lfo::sine },      { 44100.0, 1.0f, Lfo::sampleAndHold }, { 96000.0, 7.3f, Lfo::triangle },
                           { 48000.0, 200.0f, Lfo::square },   { 65536.0, 1.001953125f, Lfo::sine },  { 192000.0, 0.001f, Lfo::sine } };
    for (const auto& c : cases)
    {
        Lfo byStretches, bySamples;
        for (auto* lfo : { &byStretches, &bySamples })
        {
            lfo->setRateRange (rateKnob());
            lfo->updateRate (c.hz, c.hz, 0.0f, c.shape, false);
            lfo->prepare (c.sampleRate);
        }
        for (int stretch = 1; stretch < 40000; stretch = stretch * 3 + 1)
        {
            byStretches.advance (stretch);
            for (int i = 0; i < stretch; ++i)
                bySamples.advance();
            ASSERT_EQ (byStretches.getPhase(), bySamples.getPhase()) << c.hz << " Hz at " << c.sampleRate << ", stretch of " << stretch;
            ASSERT_EQ (byStretches.getHeldValue(), bySamples.getHeldValue()) << c.hz << " Hz";
            ASSERT_EQ (byStretches.tick(), bySamples.tick()) << c.hz << " Hz";
        }
    }
}

} // namespace lfo_tests
