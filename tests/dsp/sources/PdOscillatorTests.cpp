// The phase-distortion oscillator heard on its own: wave shapes, loudness, aliasing after the
// voice's 2:1 downsampling, hard sync and the crossfades that keep restarts and switches quiet.
#include "dsp/sources/PdOscillator.h"
#include "support/AudioMeasure.h"
#include "support/WideVectors.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace pd_oscillator_tests
{

using namespace veskand::dsp;
using namespace veskand::test;

namespace
{
constexpr double hostRate = 48000.0;
constexpr double oversampledRate = 2.0 * hostRate;
const char* const waveNames[] = { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" };

// An oscillator with its DCW envelope held at full level, so the DCW is the depth.
void prepareHeld (PdOscillator& osc, int wave, float dcwDepth, float hz)
{
    osc.prepare (oversampledRate);
    osc.dcwEnvelope.setParameters ({ 0.0f, 0.0f, 1.0f, 0.0f });
    osc.dcwEnvelope.noteOn();
    osc.setWave (wave);
    osc.reset();
    osc.dcwEnvelope.noteOn();
    osc.setDcwDepth (dcwDepth);
    osc.setFrequency (hz);
}

Samples render (PdOscillator& osc, int n)
{
    Samples x ((size_t) n);
    for (auto& v : x)
        v = osc.tick();
    return x;
}

// The voice's way back to the host rate: one 2:1 polyphase IIR half-band stage.
Samples downsample (const Samples& oversampled)
{
    const int n = (int) oversampled.size() / 2;
    juce::dsp::Oversampling<float> oversampler (1, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing ((size_t) n);
    juce::AudioBuffer<float> base (1, n);
    base.clear();
    juce::dsp::AudioBlock<float> baseBlock (base);
    auto up = oversampler.processSamplesUp (baseBlock);
    for (int i = 0; i < 2 * n; ++i)
        up.setSample (0, i, oversampled[(size_t) i]);
    oversampler.processSamplesDown (baseBlock);
    return channel (base, 0);
}

Samples slice (const Samples& x, int from, int count) { return Samples (x.begin() + from, x.begin() + from + count); }
} // namespace

TEST (PdWaves, AtDcwZeroTheCosineWavesAreExactCosines)
{
    for (int k = 0; k < 64; ++k)
    {
        const float p = (float) k / 64.0f;
        const float cosine = std::cos (juce::MathConstants<float>::twoPi * p);
        for (int wave : { 0, 1, 2, 4 })
            EXPECT_NEAR (pdWaveSample (wave, p, 0.0f, 16.0f), cosine, 1.0e-5f) << waveNames[wave] << " at " << p;
        EXPECT_NEAR (pdWaveSample (3, p, 0.0f, 16.0f), std::cos (2.0f * juce::MathConstants<float>::twoPi * p), 1.0e-5f) << p;
    }
}

TEST (PdWaves, AtFullDcwEachWaveHasItsShape)
{
    // points worked out by hand from each wave's description
    struct Point { int wave; float phase; float value; };
    const Point points[] = {
        { 0, 0.0f, 1.0f }, { 0, 0.005f, 0.0f }, { 0, 0.01f, -1.0f }, { 0, 0.505f, 0.0f },        // saw: fast fall, slow rise
        { 1, 0.25f, 1.0f }, { 1, 0.75f, -1.0f },                                                  // square
        { 2, 0.5f, 1.0f }, { 2, 0.995f, -1.0f },                                                  // pulse: one fast cycle at the end
        { 3, 0.005f, -1.0f }, { 3, 0.01f, 1.0f }, { 3, 0.505f, -1.0f },                           // sinepulse
        { 4, 0.25f, 0.0f }, { 4, 0.5f, -1.0f }, { 4, 0.75f, 1.0f },                               // halfsine: half a cosine, then flat
        { 5, 0.0f, 1.0f }, { 5, 1.0f / 32.0f, -0.9375f },                                         // ressaw: 16 cycles in a falling window
        { 6, 0.5f, 1.0f }, { 6, 1.0f / 32.0f, -1.0f },                                            // restriangle
        { 7, 1.0f / 64.0f, 1.0f }, { 7, 0.75f + 1.0f / 64.0f, 0.46875f },                         // restrapezoid
        { 8, 0.25f, 1.0f }, { 8, 0.75f, -1.0f },                                                  // pwm
        { 9, 0.0f, 1.0f }, { 9, 0.5f, 0.0f }, { 9, 1.0f / 32.0f, -0.9375f },                      // respulse
    };
    for (const auto& point : points)
        EXPECT_NEAR (pdWaveSample (point.wave, point.phase, 1.0f, 16.0f), point.value, 2.0e-3f)
            << waveNames[point.wave] << " at phase " << point.phase;

    for (int wave : { -1, 10, 1000 })
        EXPECT_EQ (pdWaveSample (wave, 0.3f, 0.5f, 16.0f), 0.0f) << wave;
}

TEST (PdWaves, GainTableMakesWavesEquallyLoud)
{
    const auto& gains = waveGainTable();
    EXPECT_NEAR (gains[0], 1.0f, 1.0e-4f);
    for (int wave : { 1, 2, 8 })
        EXPECT_NEAR (gains[(size_t) wave], 0.707f, 0.03f) << waveNames[wave];

    // rendered slowly enough that the pitch limit leaves the DCW near 1
    PdOscillator reference;
    prepareHeld (reference, 0, 1.0f, 20.0f);
    const auto sawLevel = rms (render (reference, 96000));
    for (int wave = 1; wave < numPdWaves; ++wave)
    {
        PdOscillator osc;
        prepareHeld (osc, wave, 1.0f, 20.0f);
        EXPECT_NEAR (toDb (rms (render (osc, 96000)) / sawLevel), 0.0f, 0.5f) << waveNames[wave];
    }
}

TEST (PdOscillator, DcwZeroAndHighPitchesArePureCosines)
{
    struct Case { int wave; float depth; float hz; };
    const Case cases[] = {
        { 0, 0.0f, 220.0f }, { 1, 0.0f, 220.0f }, { 2, 0.0f, 220.0f }, { 4, 0.0f, 220.0f },
        { 0, 1.0f, 1600.0f }, { 1, 1.0f, 1700.0f }, // at 1/60 of the oversampled rate the DCW is gone
    };
    for (const auto& c : cases)
    {
        PdOscillator osc;
        prepareHeld (osc, c.wave, c.depth, c.hz);
        const auto x = render (osc, 1 << 16);
        EXPECT_LT (thdDb (x, oversampledRate, c.hz), -80.0f) << waveNames[c.wave] << " depth " << c.depth << " at " << c.hz;
    }
}

TEST (PdOscillator, RendersTheSameShapesAsTheDisplays)
{
    for (int wave = 0; wave < numPdWaves; ++wave)
    {
        if (wave == 8)
            continue; // "pwm" is rendered band-limited
        PdOscillator osc;
        prepareHeld (osc, wave, 0.5f, 60.0f);
        const float dcw = std::min (0.5f, 1.0f - 60.0f * 60.0f / (float) oversampledRate);
        for (int i = 0; i < 2000; ++i)
        {
            const float p = osc.getPhase();
            EXPECT_NEAR (osc.tick(), pdWaveSample (wave, p, dcw, 16.0f) * waveGainTable()[(size_t) wave], 1.0e-4f) << waveNames[wave];
        }
    }
}

TEST (PdOscillator, AliasingStaysFortyDecibelsUnderTheHarmonics)
{
    // 1, 2 and 3 kHz divide the oversampled rate, so their aliases fall on harmonics; the
    // neighbouring pitches show them
    struct Case { int wave; float pulseWidth; };
    const Case cases[] = { { 0, 0.5f }, { 1, 0.5f }, { 8, 0.5f }, { 8, 0.2f } };
    for (const auto& c : cases)
        for (float hz : { 1000.0f, 2000.0f, 3000.0f, 1009.0f, 2011.0f, 2993.0f })
        {
            PdOscillator osc;
            prepareHeld (osc, c.wave, 1.0f, hz);
            osc.setPulseWidth (c.pulseWidth);
            const auto x = downsample (render (osc, 1 << 18));
            EXPECT_LT (nonHarmonicEnergyDb (slice (x, 4096, 1 << 16), hostRate, hz), -40.0f)
                << waveNames[c.wave] << " width " << c.pulseWidth << " at " << hz;
        }
}

TEST (PdOscillator, PwmIsCentredAndIgnoresMorph)
{
    for (float width : { 0.5f, 0.2f, 0.9f })
    {
        PdOscillator osc;
        prepareHeld (osc, 8, 1.0f, 93.75f); // exactly 1024 samples a cycle
        osc.setPulseWidth (width);
        const auto plain = render (osc, 1024 * 8);
        EXPECT_NEAR (dc (plain), 0.0f, 1.0e-3f) << width;

        PdOscillator morphed;
        prepareHeld (morphed, 8, 1.0f, 93.75f);
        morphed.setPulseWidth (width);
        morphed.setMorph (1.0f);
        EXPECT_EQ (render (morphed, 1024 * 8), plain) << width;
    }
}

TEST (PdOscillator, MorphBlendsTowardsTheNextWave)
{
    const WaveSettings respulseHalfway { 9, waveGainTable()[9], 0.5f, 0.5f };
    PdOscillator osc;
    for (float p : { 0.1f, 0.3f, 0.7f })
    {
        const float expected = 0.5f * pdWaveSample (9, p, 0.4f, 16.0f) * waveGainTable()[9]
                             + 0.5f * pdWaveSample (0, p, 0.4f, 16.0f) * waveGainTable()[0];
        EXPECT_NEAR (osc.morphSample (p, 0.4f, respulseHalfway, false), expected, 1.0e-5f) << p;
    }
}

// Osc 2 (the slave) restarts its cycle whenever osc 1 (the master) wraps, as the voice ticks them.
struct SyncedPair
{
    PdOscillator master, slave;

    SyncedPair (int wave, float dcwDepth, float masterHz, float slaveHz)
    {
        prepareHeld (master, 0, 0.0f, masterHz);
        prepareHeld (slave, wave, dcwDepth, slaveHz);
        slave.setSyncPartner (&master);
        master.setSyncPartner (&slave);
        slave.setHardSync (true);
    }

    Samples render (int n)
    {
        Samples x ((size_t) n);
        for (auto& v : x)
        {
            master.tick();
            v = slave.tick();
        }
        return x;
    }
};

TEST (PdOscillator, HardSyncRestartsAtTheMastersWrap)
{
    // the master wraps a quarter of the way into a sample
    SyncedPair pair (0, 0.0f, 96000.0f / 100.25f, 3000.0f);
    for (int i = 0; i < 101; ++i)
        pair.render (1);
    ASSERT_TRUE (pair.master.hasWrapped());
    EXPECT_NEAR (pair.master.getWrapFraction(), 0.25f, 1.0e-3f);
    EXPECT_NEAR (pair.slave.getPhase(), 0.75f * pair.slave.getIncrement(), 1.0e-5f);
}

TEST (PdOscillator, HardSyncStaysInRangeWithoutSpikes)
{
    struct Case { int wave; float depth; float masterHz; float slaveHz; };
    const Case cases[] = {
        { 0, 0.0f, 110.0f, 287.0f }, { 0, 0.0f, 440.0f, 1013.0f }, { 0, 0.0f, 1003.0f, 2730.0f },
        { 0, 1.0f, 110.0f, 411.0f }, { 8, 1.0f, 220.0f, 537.0f }, { 1, 1.0f, 130.0f, 333.0f },
    };
    for (const auto& c : cases)
    {
        SyncedPair pair (c.wave, c.depth, c.masterHz, c.slaveHz);
        const auto synced = pair.render (1 << 16);

        PdOscillator free;
        prepareHeld (free, c.wave, c.depth, c.slaveHz);
        const auto unsynced = render (free, 1 << 16);

        const auto label = ::testing::Message() << waveNames[c.wave] << " " << c.slaveHz << " synced to " << c.masterHz;
        EXPECT_LT (peak (synced), 1.2f * peak (unsynced)) << label;
        if (c.wave == 0)
        {
            EXPECT_LT (peak (synced), 1.2f) << label;
        }
        // the sync steps are band-limited: nothing sticks out of the steady spectrum
        EXPECT_LT (nonHarmonicEnergyDb (downsample (synced), hostRate, c.masterHz), -40.0f) << label;
    }
}

TEST (PdOscillator, RestartsAndSwitchesDoNotClick)
{
    // each event happens at sample 20000; its neighbourhood is compared with the steady signal
    // before and after it
    struct Case
    {
        const char* name;
        int wave;
        float depth;
        std::function<void (PdOscillator&)> event;
    };
    const Case cases[] = {
        { "restart of a saw", 0, 1.0f, [] (PdOscillator& o) { o.restart (0.45f); } },
        { "restart of pwm", 8, 1.0f, [] (PdOscillator& o) { o.restart (0.0f); } },
        { "restart at half a cycle", 3, 0.6f, [] (PdOscillator& o) { o.restart (0.5f); } },
        { "saw to pwm", 0, 1.0f, [] (PdOscillator& o) { o.setWave (8); } },
        { "pulse to ressaw", 2, 0.8f, [] (PdOscillator& o) { o.setWave (5); } },
        { "two changes in a row", 0, 1.0f, [] (PdOscillator& o) { o.setWave (4); o.tick(); o.setWave (9); } },
    };
    for (const auto& c : cases)
    {
        PdOscillator osc;
        prepareHeld (osc, c.wave, c.depth, 110.0f);
        const auto before = render (osc, 20000);
        c.event (osc);
        const auto after = render (osc, 20000);
        const auto steady = std::max (clickMetric (slice (before, 10000, 10000), oversampledRate),
                                      clickMetric (slice (after, 10000, 10000), oversampledRate));
        auto around = slice (before, 18000, 2000);
        around.insert (around.end(), after.begin(), after.begin() + 4000);
        EXPECT_LT (toDb (clickMetric (around, oversampledRate) / steady), 3.0f) << c.name;
    }
}

TEST (PdOscillator, SwitchingSyncOnDoesNotClick)
{
    SyncedPair pair (0, 0.5f, 110.0f, 263.0f);
    pair.slave.setHardSync (false);
    const auto free = pair.render (20000);
    pair.slave.setHardSync (true);
    const auto synced = pair.render (20000);
    const auto steady = clickMetric (slice (synced, 5000, 15000), oversampledRate);
    auto around = slice (free, 18000, 2000);
    around.insert (around.end(), synced.begin(), synced.begin() + 5000);
    EXPECT_LT (toDb (clickMetric (around, oversampledRate) / steady), 3.0f);
}

TEST (PdOscillator, WithoutARateItStandsStill)
{
    PdOscillator osc;
    prepareHeld (osc, 0, 1.0f, 440.0f);
    osc.prepare (0.0);
    const auto x = render (osc, 100);
    for (auto v : x)
        EXPECT_EQ (v, x.front());
    EXPECT_TRUE (allFinite (x));

    PdOscillator broken;
    prepareHeld (broken, 0, 1.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (allFinite (render (broken, 100)));
}

// The run renderer takes four samples at a time where tick() takes one; both must give the same
// bits for every wave, with the pitch, DCW, pulse width and morph moving every host sample, a
// moving DCW envelope, a wave change, a restart crossfade from one wave into another that ends
// inside a run, and runs whose length is odd; at a rate whose crossfade is an odd number of
// samples long too. The pitch sweeps from 55 Hz past half the rate twice, so that pulse edges
// fall in neighbouring samples and two in one sample as well as far apart.
TEST (PdOscillator, RenderingARunMatchesTickingSampleBySample)
{
    // every form of the shapes: eight lanes where the CPU has them, and four
    for (const bool fourLanes : { false, true })
    {
        const FourLanesOnly lanes (fourLanes);
        SCOPED_TRACE (fourLanes ? "four lanes" : "the widest lanes this CPU has");
        constexpr int hosts = 461;
        std::vector<float> hz (hosts), depth (hosts), width (hosts), morph (hosts);
        for (int h = 0; h < hosts; ++h)
        {
            hz[(size_t) h] = 55.0f * std::exp2 ((float) (h % 230) / 23.0f);
            depth[(size_t) h] = 0.5f + 0.5f * std::sin ((float) h * 0.05f);
            width[(size_t) h] = h < 150 ? 0.5f : 0.3f + 0.001f * (float) (h % 300);
            morph[(size_t) h] = h < 100 ? 0.0f : 0.002f * (float) ((h - 100) % 400);
        }
        const PdOscillatorInputs inputs { hz.data(), depth.data(), width.data(), morph.data() };

        for (const double rate : { oversampledRate, 88200.0 })
            for (int wave = 0; wave < numPdWaves; ++wave)
            {
                PdOscillator rendered, ticked;
                for (auto* osc : { &rendered, &ticked })
                {
                    osc->prepare (rate);
                    osc->dcwEnvelope.setParameters ({ 0.002f, 0.004f, 0.4f, 0.01f });
                    osc->setWave (wave);
                    osc->reset();
                    osc->dcwEnvelope.noteOn();
                }

                std::vector<float> fromRender (2 * hosts), fromTicks (2 * hosts);
                const auto step = [&] (int begin, int end)
                {
                    rendered.render (fromRender.data(), begin, end, inputs);
                    for (int h = begin; h < end; ++h)
                    {
                        ticked.setFrequency (hz[(size_t) h]);
                        ticked.setDcwDepth (depth[(size_t) h]);
                        ticked.setPulseWidth (width[(size_t) h]);
                        ticked.setMorph (morph[(size_t) h]);
                        fromTicks[(size_t) (2 * h)] = ticked.tick();
                        fromTicks[(size_t) (2 * h + 1)] = ticked.tick();
                    }
                };
                step (0, 77);
                for (auto* osc : { &rendered, &ticked })
                    osc->setWave ((wave + 3) % numPdWaves);
                step (77, 160);
                // the restart crossfade runs from the wave playing into the first one
                for (auto* osc : { &rendered, &ticked })
                {
                    osc->restart (0.25f);
                    osc->setWave (wave);
                    osc->dcwEnvelope.noteOff();
                }
                step (160, 233);
                step (233, hosts);

                for (size_t k = 0; k < fromRender.size(); ++k)
                    ASSERT_EQ (fromRender[k], fromTicks[k]) << waveNames[wave] << " at " << rate << " Hz, sample " << k;
            }
    }
}

// The synced pair's renderer steps the phases one by one, or between resets a stretch at a time,
// and shapes the plain samples four at a time; it must give the bits of ticking the two in turn,
// for every wave of the synced one and every direction of sync, with both pitches and the DCW
// moving, a silent stretch, a wave change and a restart inside the run, and calls of odd lengths.
// The pitches rise slowly, or sweep the partner up to half the rate, so that resets fall in every
// other sample, and the synced one beyond it, so that it wraps and resets within one sample.
TEST (PdOscillator, RenderingASyncedPairMatchesTickingSampleBySample)
{
    // every form of the shapes: eight lanes where the CPU has them, and four
    for (const bool fourLanes : { false, true })
    {
        const FourLanesOnly lanes (fourLanes);
        SCOPED_TRACE (fourLanes ? "four lanes" : "the widest lanes this CPU has");
        constexpr int hosts = 301;
        struct Pitches
        {
            const char* name;
            float (*master) (int h);
            float (*ratio) (int h);
        };
        const Pitches pitchCases[] = {
            { "rising", [] (int h) { return 55.0f * std::exp2 ((float) h / 97.0f); }, [] (int h) { return 2.7f + 0.01f * (float) h; } },
            { "sweeping", [] (int h) { return 55.0f * std::exp2 ((float) (h % 150) / 14.0f); }, [] (int h) { return 1.5f + 0.5f * std::sin ((float) h * 0.3f); } },
        };

        for (const auto& pitches : pitchCases)
        {
            std::vector<float> masterHz (hosts), slaveHz (hosts), depth (hosts), width (hosts), morph (hosts), gains (hosts), silentGains (hosts);
            for (int h = 0; h < hosts; ++h)
            {
                masterHz[(size_t) h] = pitches.master (h);
                slaveHz[(size_t) h] = masterHz[(size_t) h] * pitches.ratio (h);
                depth[(size_t) h] = 0.5f + 0.5f * std::sin ((float) h * 0.05f);
                width[(size_t) h] = h < 150 ? 0.5f : 0.3f + 0.001f * (float) h;
                morph[(size_t) h] = h < 100 ? 0.0f : 0.002f * (float) (h - 100);
                gains[(size_t) h] = 1.0f;
                silentGains[(size_t) h] = (h >= 40 && h < 61) || h == 200 ? 0.0f : 0.5f;
            }

            struct Case
            {
                const char* name;
                bool firstSynced, secondSynced;
            };
            const Case cases[] = {
                { "second synced to first", false, true },
                { "first synced to second", true, false },
                { "each synced to the other", true, true },
            };

            for (const auto& c : cases)
                for (int wave = 0; wave < numPdWaves; ++wave)
                {
                    PdOscillator rendered[2], ticked[2];
                    for (auto* pair : { rendered, ticked })
                    {
                        for (int m = 0; m < 2; ++m)
                        {
                            auto& osc = pair[m];
                            osc.prepare (oversampledRate);
                            osc.dcwEnvelope.setParameters ({ 0.002f, 0.004f, 0.4f, 0.01f });
                            osc.setWave (m == 0 ? 8 : wave);
                            osc.reset();
                            osc.dcwEnvelope.noteOn();
                            osc.setSyncPartner (&pair[1 - m]);
                        }
                        pair[0].setHardSync (c.firstSynced);
                        pair[1].setHardSync (c.secondSynced);
                    }
                    // the one its partner syncs to sounds throughout; the other falls silent for a while
                    const auto& firstGains = c.secondSynced ? gains : silentGains;
                    const auto& secondGains = c.secondSynced ? silentGains : gains;

                    std::vector<float> fromRender[2], fromTicks[2];
                    for (int m = 0; m < 2; ++m)
                    {
                        fromRender[m].assign (2 * hosts, 0.0f);
                        fromTicks[m].assign (2 * hosts, 0.0f);
                    }
                    const auto step = [&] (int begin, int end)
                    {
                        const auto at = (size_t) begin;
                        const PdOscillatorInputs firstInputs { masterHz.data() + at, depth.data() + at, width.data() + at, morph.data() + at };
                        const PdOscillatorInputs secondInputs { slaveHz.data() + at, depth.data() + at, width.data() + at, morph.data() + at };
                        PdOscillator::renderSyncedPair ({ &rendered[0], firstInputs, firstGains.data() + at, c.secondSynced, fromRender[0].data() + 2 * at },
                                                        { &rendered[1], secondInputs, secondGains.data() + at, c.firstSynced, fromRender[1].data() + 2 * at },
                                                        end - begin);
                        for (int h = begin; h < end; ++h)
                        {
                            const auto i = (size_t) h;
                            const bool runs[2] { firstGains[i] != 0.0f || c.secondSynced, secondGains[i] != 0.0f || c.firstSynced };
                            for (int m = 0; m < 2; ++m)
                            {
                                ticked[m].setFrequency (m == 0 ? masterHz[i] : slaveHz[i]);
                                ticked[m].setDcwDepth (depth[i]);
                                ticked[m].setPulseWidth (width[i]);
                                ticked[m].setMorph (morph[i]);
                            }
                            for (int k = 2 * h; k < 2 * h + 2; ++k)
                                for (int m = 0; m < 2; ++m)
                                {
                                    if (runs[m])
                                        fromTicks[m][(size_t) k] = ticked[m].tick();
                                    else
                                        ticked[m].dcwEnvelope.getNextSample();
                                }
                        }
                    };
                    step (0, 77);
                    for (auto* pair : { rendered, ticked })
                        pair[1].setWave ((wave + 3) % numPdWaves);
                    step (77, 160);
                    for (auto* pair : { rendered, ticked })
                    {
                        pair[1].restart (0.25f);
                        pair[1].dcwEnvelope.noteOff();
                    }
                    step (160, 245);
                    step (245, hosts);

                    for (int m = 0; m < 2; ++m)
                        for (size_t k = 0; k < fromRender[m].size(); ++k)
                        {
                            uint32_t a, b;
                            std::memcpy (&a, &fromRender[m][k], sizeof a);
                            std::memcpy (&b, &fromTicks[m][k], sizeof b);
                            ASSERT_EQ (a, b) << pitches.name << ", " << c.name << ", " << waveNames[wave] << ", oscillator " << m + 1 << " at sample " << k;
                        }
                }
        }
    }
}

} // namespace pd_oscillator_tests
