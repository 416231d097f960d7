// The DC blocker and the mono-low stage built on it, on rendered signals.
#include "dsp/filters/DcBlocker.h"
#include "dsp/effects/MonoLow.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

using namespace veskand::test;
using veskand::dsp::DcBlocker;

TEST (DcBlocker, RemovesDcAndPassesTheBass)
{
    struct Case
    {
        double rate;
        float cutoff;
    };
    // the voice's three uses: 15 Hz at twice the rate, 10 Hz and 120 Hz at the rate
    for (const auto& c : { Case { 88200.0, 15.0f }, Case { 44100.0, 10.0f }, Case { 48000.0, 120.0f } })
    {
        DcBlocker blocker;
        blocker.prepare (c.rate, c.cutoff);

        // Two seconds are rendered and the second one is measured. By then the start-up transient
        // has decayed: at 10 Hz the time constant is about 16 ms.
        const auto n = (int) (2.0 * c.rate);
        // Eight times the cutoff gives 120, 80 and 960 Hz, whole cycles in the measured second, so
        // the tone adds nothing to the mean. A one-pole high-pass loses 10 log10 (1 + 1/64) = 0.07
        // dB there, inside the 0.2 dB allowed.
        auto in = makeSine (8.0 * c.cutoff, c.rate, n, 0.4f);
        for (auto& v : in)
            v += 0.5f;
        Samples out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = blocker.process (in[i]);

        const Samples lastSecond (out.end() - (int) c.rate, out.end());
        EXPECT_NEAR (dc (lastSecond), 0.0f, 2.0e-3f) << c.cutoff << " Hz";
        EXPECT_NEAR (toDb (rms (lastSecond) / (0.4f / std::sqrt (2.0f))), 0.0f, 0.2f) << c.cutoff << " Hz";
    }
}

// A rate of zero must give exact zeros, neither NaN nor the input passed through.
TEST (DcBlocker, WithoutASampleRateItIsSilent)
{
    DcBlocker blocker;
    blocker.prepare (0.0, 10.0f);
    for (float x : { 1.0f, -0.5f, 0.25f })
        EXPECT_EQ (blocker.process (x), 0.0f);
}

TEST (MonoLow, SideLowsAreRemovedAndMidIsUntouched)
{
    // The side signal passes a one-pole high-pass at the mono-low frequency: none of its DC
    // survives, it falls 6 dB per octave below, and above it passes.
    constexpr double rate = 48000.0;
    constexpr float frequency = 120.0f;
    // Returns the side tone's gain in dB and checks mid and side DC on the way. Each call has its
    // own filter, so no state carries over.
    const auto sideGainDb = [&] (double hz, float amount, float sideOffset)
    {
        DcBlocker sideFilter;
        sideFilter.prepare (rate, 120.0f);
        const auto n = (int) (3.0 * rate);
        const auto mid = makeSine (55.0, rate, n, 0.3f);
        const auto side = makeSine (hz, rate, n, 0.2f);
        Samples outSide, outMid;
        for (int i = 0; i < n; ++i)
        {
            const auto s = side[(size_t) i] + sideOffset;
            // Left is mid + s and right is mid - s, so half their sum and half their difference
            // give the two back at their original scale.
            const auto ms = veskand::dsp::applyMonoLow (sideFilter, mid[(size_t) i] + s, mid[(size_t) i] - s, amount, frequency);
            if (i >= 2 * (int) rate)
            {
                outSide.push_back (ms.side);
                outMid.push_back (ms.mid);
            }
        }
        const Samples expectedMid (mid.end() - (int) rate, mid.end());
        float worstMidError = 0.0f;
        for (size_t i = 0; i < outMid.size(); ++i)
            worstMidError = std::max (worstMidError, std::abs (outMid[i] - expectedMid[i]));
        EXPECT_LT (worstMidError, 1.0e-6f) << "mid changed at " << hz;
        if (sideOffset != 0.0f)
        {
            // The calls below pass an amount of 0, which keeps the whole offset, or 1, which
            // removes it.
            EXPECT_NEAR (dc (outSide), amount < 1.0f ? sideOffset : 0.0f, 1.0e-3f) << "side DC at " << hz;
        }
        // The offset must go before the rms is taken: a remaining 0.3 would read as about 7.4 dB
        // of gain on the 0.2 tone.
        const auto offset = dc (outSide);
        for (auto& v : outSide)
            v -= offset;
        return toDb (rms (outSide) / (0.2f / std::sqrt (2.0f)));
    };

    // With r = hz / 120 the expected gain is 20 log10 (r / sqrt (1 + r * r)): r = 1/8 gives -18.1
    // dB, 1/4 gives -12.3 and 1 gives -3.0.
    EXPECT_NEAR (sideGainDb (15.0, 1.0f, 0.3f), -18.1f, 0.3f);
    EXPECT_NEAR (sideGainDb (30.0, 1.0f, 0.0f), -12.3f, 0.3f);
    EXPECT_NEAR (sideGainDb (120.0, 1.0f, 0.0f), -3.0f, 0.2f);
    EXPECT_NEAR (sideGainDb (2000.0, 1.0f, 0.0f), 0.0f, 0.1f);
    EXPECT_NEAR (sideGainDb (30.0, 0.0f, 0.3f), 0.0f, 0.01f); // switched off
}
