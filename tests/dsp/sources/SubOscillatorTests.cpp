// The sub oscillator: its two modes, and crossfades that keep restarts and switches quiet.
#include "dsp/sources/SubOscillator.h"
#include "support/AudioMeasure.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

namespace sub_oscillator_tests
{

using namespace veskand::dsp;
using namespace veskand::test;

namespace
{
constexpr double oversampledRate = 96000.0;

SubOscillator prepared (int mode, int wave, float dcw, float hz)
{
    SubOscillator sub;
    sub.setMode (mode);
    sub.setWave (wave);
    sub.prepare (oversampledRate);
    sub.setDcw (dcw);
    sub.setFrequency (hz);
    return sub;
}

Samples render (SubOscillator& sub, int n)
{
    Samples x ((size_t) n);
    for (auto& v : x)
        v = sub.next();
    return x;
}

Samples slice (const Samples& x, int from, int count) { return Samples (x.begin() + from, x.begin() + from + count); }
} // namespace

TEST (SubOscillator, SineModeIgnoresTheWaveAndPdModePlaysIt)
{
    // sine: the wave, DCW and gain are not heard
    auto sine = prepared (SubOscillator::sineMode, 5, 1.0f, 55.0f);
    const auto s = render (sine, 1 << 16);
    EXPECT_LT (thdDb (s, oversampledRate, 55.0), -90.0f);
    EXPECT_NEAR (peak (s), 1.0f, 1.0e-3f);
    EXPECT_NEAR (s[0], 0.0f, 1.0e-6f); // a sine, starting at zero

    // pd with a saw at DCW 0 is a plain cosine
    auto cosine = prepared (SubOscillator::pdMode, 0, 0.0f, 55.0f);
    const auto c = render (cosine, 1 << 16);
    EXPECT_LT (thdDb (c, oversampledRate, 55.0), -90.0f);
    EXPECT_NEAR (c[0], 1.0f, 1.0e-6f);

    // pd with a distorted wave plays the same shape as the main oscillators, at the table's gain
    auto pulse = prepared (SubOscillator::pdMode, 2, 0.7f, 100.0f);
    for (int i = 0; i < 960; ++i)
    {
        const float p = pulse.getPhase();
        EXPECT_NEAR (pulse.next(), pdWaveSample (2, p, 0.7f, 16.0f) * waveGainTable()[2], 1.0e-5f);
    }
}

TEST (SubOscillator, RestartsAndSwitchesDoNotClick)
{
    struct Case
    {
        const char* name;
        int mode, wave;
        std::function<void (SubOscillator&)> event;
    };
    const Case cases[] = {
        { "restart of a sine", SubOscillator::sineMode, 0, [] (SubOscillator& s) { s.restart(); } },
        { "restart of a halfsine", SubOscillator::pdMode, 4, [] (SubOscillator& s) { s.restart(); } },
        { "sine to pd halfsine", SubOscillator::sineMode, 4, [] (SubOscillator& s) { s.setMode (SubOscillator::pdMode); } },
        { "pd pulse to ressaw", SubOscillator::pdMode, 2, [] (SubOscillator& s) { s.setWave (5); } },
        { "two changes in a row", SubOscillator::pdMode, 0, [] (SubOscillator& s) { s.setWave (3); s.next(); s.setMode (SubOscillator::sineMode); } },
    };
    for (const auto& c : cases)
    {
        auto sub = prepared (c.mode, c.wave, 0.6f, 73.0f);
        const auto before = render (sub, 20000); // the phase is near 0.2 here, far from a restart
        c.event (sub);
        const auto after = render (sub, 20000);
        const auto steady = std::max (clickMetric (slice (before, 5000, 15000), oversampledRate),
                                      clickMetric (slice (after, 5000, 15000), oversampledRate));
        auto around = slice (before, 18000, 2000);
        around.insert (around.end(), after.begin(), after.begin() + 4000);
        EXPECT_LT (toDb (clickMetric (around, oversampledRate) / steady), 3.0f) << c.name;
    }
}

TEST (SubOscillator, ASwitchLandsAfterTheCrossfade)
{
    auto sub = prepared (SubOscillator::sineMode, 0, 0.0f, 73.0f);
    sub.setMode (SubOscillator::pdMode);
    sub.next();
    sub.setWave (9); // asked for during the crossfade from sine to pd
    EXPECT_EQ (sub.getWave(), 0);
    render (sub, 480); // 5 ms
    sub.next();
    EXPECT_EQ (sub.getWave(), 9);
    EXPECT_EQ (sub.getMode(), SubOscillator::pdMode);
}

TEST (SubOscillator, WithoutARateItStandsStill)
{
    auto sub = prepared (SubOscillator::sineMode, 0, 0.0f, 55.0f);
    sub.prepare (0.0);
    sub.setFrequency (55.0f);
    const auto x = render (sub, 100);
    EXPECT_EQ (peak (x), 0.0f);

    auto broken = prepared (SubOscillator::pdMode, 0, 1.0f, std::numeric_limits<float>::infinity());
    EXPECT_TRUE (allFinite (render (broken, 100)));
}

// The run renderer against next(), sample for sample, in both modes, through a mode switch and
// restart crossfades in either mode (at a rate whose crossfade is an odd number of samples long
// too), with the pitch and DCW moving every host sample, at the end sweeping past half the rate.
TEST (SubOscillator, RenderingARunMatchesSampleBySample)
{
    // every form of the shapes: eight lanes where the CPU has them, and four
    for (const bool fourLanes : { false, true })
    {
        const FourLanesOnly lanes (fourLanes);
        SCOPED_TRACE (fourLanes ? "four lanes" : "the widest lanes this CPU has");
        constexpr int hosts = 257;
        std::vector<float> hz (hosts), dcw (hosts);
        for (int h = 0; h < hosts; ++h)
        {
            hz[(size_t) h] = h < 220 ? 30.0f + 0.7f * (float) h : 200.0f * std::exp2 ((float) (h - 220) / 4.0f);
            dcw[(size_t) h] = 0.002f * (float) h;
        }

        for (const double rate : { oversampledRate, 88200.0 })
            for (int wave : { 0, 5 })
            {
                SubOscillator rendered, stepped;
                for (auto* s : { &rendered, &stepped })
                {
                    s->prepare (rate);
                    s->setWave (wave);
                    s->reset();
                }
                std::vector<float> fromRender (2 * hosts), fromNext (2 * hosts);
                const auto play = [&] (int begin, int end)
                {
                    rendered.render (fromRender.data(), begin, end, hz.data(), dcw.data());
                    for (int h = begin; h < end; ++h)
                    {
                        stepped.setFrequency (hz[(size_t) h]);
                        stepped.setDcw (dcw[(size_t) h]);
                        fromNext[(size_t) (2 * h)] = stepped.next();
                        fromNext[(size_t) (2 * h + 1)] = stepped.next();
                    }
                };
                play (0, 40);
                for (auto* s : { &rendered, &stepped })
                    s->restart();
                play (40, 90);
                for (auto* s : { &rendered, &stepped })
                    s->setMode (SubOscillator::pdMode);
                play (90, 200);
                for (auto* s : { &rendered, &stepped })
                    s->restart();
                play (200, hosts);

                for (size_t k = 0; k < fromRender.size(); ++k)
                    ASSERT_EQ (fromRender[k], fromNext[k]) << "wave " << wave << " at " << rate << " Hz, sample " << k;
            }
    }
}

} // namespace sub_oscillator_tests
