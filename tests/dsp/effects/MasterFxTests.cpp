// The master rack driven through the instrument's own parameter tree, block by block as the
// engine drives it: echoes, limiter, crusher, the mono fold, ramps, switches and hostile values.
#include "dsp/effects/MasterFx.h"
#include "processor/VeskandAudioProcessor.h"
#include "support/AudioMeasure.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <functional>

namespace master_fx_tests
{

using namespace veskand::test;
using veskand::dsp::MasterFx;

namespace
{
struct Stereo
{
    Samples left, right;
};

// A rack bound to a fresh processor's parameters, with the output gain at 0 dB and the limiter
// off unless a test says otherwise, so that what comes out is the effect under test.
class Rack
{
public:
    explicit Rack (double sampleRate = 44100.0) : rate (sampleRate)
    {
        fx.bindParameters (processor.apvts);
        set ("outputGain", 0.0f);
        set ("limiterEnable", 0.0f);
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void prepare() { fx.prepare (rate); }

    // Renders in blocks as the engine does (update, then process); `beforeBlock` may change
    // parameters at a block's first sample.
    Stereo render (const Samples& left, const Samples& right, std::function<void (int sample)> beforeBlock = {}, int numChannels = 2)
    {
        const auto n = (int) left.size();
        Stereo out { Samples ((size_t) n), Samples ((size_t) n) };
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        for (int start = 0; start < n; start += blockSize)
        {
            const auto count = std::min (blockSize, n - start);
            buffer.setSize (numChannels, count, false, false, true);
            for (int i = 0; i < count; ++i)
            {
                buffer.setSample (0, i, left[(size_t) (start + i)]);
                if (numChannels > 1)
                    buffer.setSample (1, i, right[(size_t) (start + i)]);
            }
            if (beforeBlock)
                beforeBlock (start);
            fx.updateParameters();
            fx.process (buffer);
            for (int i = 0; i < count; ++i)
            {
                out.left[(size_t) (start + i)] = buffer.getSample (0, i);
                out.right[(size_t) (start + i)] = buffer.getSample (numChannels > 1 ? 1 : 0, i);
            }
        }
        return out;
    }

    Stereo render (const Samples& mono, std::function<void (int)> beforeBlock = {}) { return render (mono, mono, std::move (beforeBlock)); }

    double rate;
    int blockSize = 512;
    VeskandAudioProcessor processor;
    MasterFx fx;
};

Samples impulseAtStart (int n, float height = 1.0f)
{
    Samples x ((size_t) n, 0.0f);
    x[0] = height;
    return x;
}

int loudestIn (const Samples& x, int from, int to)
{
    return (int) (std::max_element (x.begin() + from, x.begin() + to,
                                    [] (float a, float b) { return std::abs (a) < std::abs (b); })
                  - x.begin());
}

// The worst click in a window around `at` must stay at the level of the steady sound on both sides.
void expectNoClickAround (const Samples& x, int at, double rate, const std::string& what)
{
    const auto window = [&x] (int from, int length) { return Samples (x.begin() + from, x.begin() + from + length); };
    const auto around = clickMetric (window (at - 1000, 2000), rate);
    const auto steady = std::max (clickMetric (window (at - 5000, 3000), rate), clickMetric (window (at + 2000, 3000), rate));
    EXPECT_LT (around, 2.0f * steady) << what << " at sample " << at;
}
} // namespace

TEST (MasterFx, PingPongSendsAnImpulseRightThenLeftAtTheSetTime)
{
    struct Case
    {
        double rate;
        float ms;
        float feedback;
        bool pingPong;
    };
    const Case cases[] = {
        { 44100.0, 250.0f, 0.5f, true },  { 48000.0, 333.3f, 0.95f, true }, { 96000.0, 20.0f, 0.6f, true },
        { 96000.0, 1.0f, 0.6f, true },
        { 44100.0, 1500.0f, 0.4f, true }, { 44100.0, 250.0f, 0.5f, false },
    };

    for (const auto& c : cases)
    {
        Rack rack (c.rate);
        rack.set ("delayEnable", 1.0f);
        rack.set ("delayPingPong", c.pingPong ? 1.0f : 0.0f);
        rack.set ("delayTimeMs", c.ms);
        rack.set ("delayFeedback", c.feedback);
        rack.set ("delayMix", 1.0f);
        rack.prepare();

        const auto d = c.rate * c.ms * 0.001;
        const auto n = (int) std::ceil (4.5 * d) + 64;
        const auto out = rack.render (impulseAtStart (n), Samples ((size_t) n, 0.0f));
        const auto label = std::to_string (c.rate) + " Hz, " + std::to_string (c.ms) + " ms";

        float previous = 2.0f;
        for (int echo = 1; echo <= 4; ++echo)
        {
            // ping-pong: odd echoes on the right, even ones on the left; stereo: all on the left
            const auto onRight = c.pingPong && echo % 2 == 1;
            const auto& heard = onRight ? out.right : out.left;
            const auto& other = onRight ? out.left : out.right;
            const auto expected = echo * d;
            const auto from = (int) (expected - 0.5 * d) + 1, to = (int) (expected + 0.5 * d);

            const auto at = loudestIn (heard, from, to);
            const auto height = std::abs (heard[(size_t) at]);
            EXPECT_LT (height, previous) << label << ", echo " << echo << " does not decay";
            previous = height;

            // Later echoes have passed the feedback's tone filter more than once and spread.
            if (echo > 2)
                continue;
            EXPECT_NEAR (at, expected, 1.0) << label << ", echo " << echo;
            EXPECT_LT (std::abs (other[(size_t) loudestIn (other, from, to)]), 1.0e-3f * height) << label << ", echo " << echo << " on the wrong side";
        }
    }
}

TEST (MasterFx, DelayTimeStartsAtItsSetting)
{
    // Right after prepare, and when switched on again after the time was changed while it was off,
    // the first echo already sits at the set time instead of gliding there.
    Rack rack;
    rack.set ("delayEnable", 1.0f);
    rack.set ("delayTimeMs", 5.0f);
    rack.set ("delayFeedback", 0.0f);
    rack.set ("delayMix", 1.0f);
    rack.prepare();
    const auto n = (int) (1.2 * rack.rate);

    // A glide would already have read the impulse back at a far shorter delay.
    const auto first = rack.render (impulseAtStart (n));
    EXPECT_NEAR (loudestIn (first.left, 0, n), 0.005 * rack.rate, 1.0) << "after prepare";

    rack.set ("delayTimeMs", 700.0f);
    rack.render (Samples ((size_t) n, 0.0f));
    rack.set ("delayEnable", 0.0f);
    rack.render (Samples ((size_t) n, 0.0f));
    rack.set ("delayTimeMs", 300.0f);
    rack.set ("delayEnable", 1.0f);
    rack.render (Samples (2048, 0.0f)); // let the switch fade in
    const auto again = rack.render (impulseAtStart (n));
    EXPECT_NEAR (loudestIn (again.left, 1, n), 0.3 * rack.rate, 1.0) << "after switching on again";
}

TEST (MasterFx, DelayLineReadsARunAsItReadsEachSample)
{
    // A settled delay reads its stretch four samples at a time: each read must be the one-by-one
    // read to the bit, the run crossing the line's end and the position falling below zero.
    veskand::dsp::FractionalDelayLine line;
    line.prepare (44100.0, 64);
    for (int i = 0; i < 64 + 57; ++i)
        line.write (std::sin (0.37f * (float) i) + 0.001f * (float) i); // stops 7 short of the end

    struct Case
    {
        float delay;
        const char* what;
    };
    const Case cases[] = { { 3.0f, "whole" },          { 20.25f, "fractional" }, { 61.7f, "back across the start" },
                           { 63.0f, "at the length" }, { 500.0f, "clamped" },    { 0.5f, "under one sample" },
                           { 0.0f, "none" },           { -2.0f, "negative" } };
    constexpr int count = 19;
    for (const auto& c : cases)
    {
        float run[count];
        line.readRun (c.delay, count, run);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (run[i], line.readAhead (c.delay, i)) << c.what << ", sample " << i;
    }
}

TEST (MasterFx, SwitchedOffEchoesAndTailsDoNotComeBack)
{
    for (const char* effect : { "delayEnable", "reverbEnable" })
    {
        Rack rack;
        rack.set (effect, 1.0f);
        rack.set ("delayTimeMs", 400.0f);
        rack.set ("delayFeedback", 0.95f);
        rack.set ("reverbDecay", 0.95f);
        rack.set ("reverbPredelayMs", 100.0f);
        rack.prepare();

        // a burst, then the effect goes off before its echo or tail is heard and on again
        rack.render (makeNoise (4410, 0.8f));
        rack.set (effect, 0.0f);
        rack.render (Samples (2048, 0.0f));
        rack.set (effect, 1.0f);
        const auto after = rack.render (Samples ((size_t) (3.0 * rack.rate), 0.0f));
        EXPECT_EQ (peak (after.left), 0.0f) << effect;
        EXPECT_EQ (peak (after.right), 0.0f) << effect;
    }
}

TEST (MasterFx, LimiterKeepsEverySampleUnderTheCeiling)
{
    for (float ceilingDb : { 0.0f, -0.3f, -6.0f, -12.0f })
    {
        for (float releaseMs : { 10.0f, 80.0f, 500.0f })
        {
            Rack rack (48000.0);
            rack.set ("limiterEnable", 1.0f);
            rack.set ("limiterCeilingDb", ceilingDb);
            rack.set ("limiterReleaseMs", releaseMs);
            rack.set ("outputGain", 6.0f);
            rack.set ("delayEnable", 1.0f);
            rack.set ("delayPingPong", 1.0f);
            rack.set ("reverbEnable", 1.0f);
            rack.prepare();

            auto loud = makeNoise (48000, 3.0f, 5);
            const auto sine = makeSine (60.0, 48000.0, 48000, 2.0f);
            for (size_t i = 0; i < loud.size(); ++i)
                loud[i] = i % 7000 < 3500 ? loud[i] : sine[i];
            const auto out = rack.render (loud, sine);

            const auto ceiling = std::pow (10.0f, ceilingDb / 20.0f);
            EXPECT_LE (std::max (peak (out.left), peak (out.right)), ceiling) << ceilingDb << " dB, " << releaseMs << " ms";
        }
    }
}

TEST (MasterFx, LimiterCatchesASinglePeakAndReleasesAtItsRate)
{
    constexpr double rate = 48000.0;
    Rack rack (rate);
    rack.set ("limiterEnable", 1.0f);
    rack.set ("limiterCeilingDb", -6.0f);
    rack.set ("limiterReleaseMs", 50.0f);
    rack.prepare();

    Samples in ((size_t) rate, 0.25f);
    in[1000] = 2.0f;
    const auto out = rack.render (in);
    const auto ceiling = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_FLOAT_EQ (out.left[1000], ceiling);
    EXPECT_FLOAT_EQ (out.left[999], 0.25f);

    // the gain drops to ceiling / 2 and climbs back with a 50 ms time constant
    const auto gainAt = [&] (int i) { return out.left[(size_t) i] / 0.25f; };
    const auto g0 = ceiling / 2.0f;
    const auto after50ms = gainAt (1000 + (int) (0.05 * rate));
    EXPECT_NEAR ((after50ms - g0) / (1.0f - g0), 1.0f - std::exp (-1.0f), 0.01f);
    EXPECT_GT (gainAt (1001), g0);
}

TEST (MasterFx, CrusherOutputsWholeStepsAtItsRate)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        float bits;
        float rateHz;
        float jitter;
        bool dither;
    };
    const Case cases[] = { { 4.0f, 22050.0f, 0.0f, false }, { 8.0f, 3000.0f, 1.0f, true },  { 12.0f, 96000.0f, 0.0f, true },
                           { 16.0f, 500.0f, 0.5f, false },  { 6.5f, 8000.0f, 0.0f, false }, { 10.0f, 100.0f, 1.0f, true } };

    for (const auto& c : cases)
    {
        Rack rack (rate);
        rack.set ("crushEnable", 1.0f);
        rack.set ("crushBits", c.bits);
        rack.set ("crushRateHz", c.rateHz);
        rack.set ("crushJitter", c.jitter);
        rack.set ("crushDither", c.dither ? 1.0f : 0.0f);
        rack.set ("crushMix", 1.0f);
        rack.prepare();

        auto in = makeSine (110.0, rate, (int) rate, 0.7f);
        const auto noise = makeNoise ((int) rate, 0.2f);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] += noise[i];
        const auto out = rack.render (in, noise);

        const auto step = 1.0 / std::pow (2.0, c.bits - 1.0);
        double worst = 0.0;
        int changes = 0;
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            const auto steps = out.left[i] / step;
            worst = std::max (worst, std::abs (steps - std::round (steps)));
            changes += i > 0 && out.left[i] != out.left[i - 1] ? 1 : 0;
        }
        const auto label = std::to_string (c.bits) + " bits, " + std::to_string (c.rateHz) + " Hz";
        EXPECT_LT (worst, 1.0e-3) << label;
        EXPECT_LE (changes, std::min (rate, c.rateHz * 1.05)) << label << ": held values change too often";
        EXPECT_GT (changes, std::min (rate, (double) c.rateHz) * 0.5) << label << ": held values do not follow the input";
    }
}

TEST (MasterFx, CrusherRepeatsItselfAfterEverySwitch)
{
    constexpr double rate = 44100.0;
    Rack rack (rate);
    rack.set ("crushEnable", 1.0f);
    rack.set ("crushBits", 5.0f);
    rack.set ("crushRateHz", 4000.0f);
    rack.set ("crushJitter", 1.0f);
    rack.set ("crushDither", 1.0f);
    rack.set ("crushMix", 1.0f);
    rack.prepare();

    const auto in = makeNoise (8192, 0.6f, 9);
    const auto first = rack.render (in);

    rack.set ("crushEnable", 0.0f);
    rack.render (makeNoise (4096, 0.6f, 10));
    rack.set ("crushEnable", 1.0f);
    const auto second = rack.render (in);

    // the first run started settled, the second fades in over 5 ms; after that they agree
    const auto fade = (int) (0.005 * rate) + 1;
    EXPECT_EQ (Samples (first.left.begin() + fade, first.left.end()), Samples (second.left.begin() + fade, second.left.end()));
}

TEST (MasterFx, OneChannelBusHearsTheMeanOfBothSides)
{
    // Reverb taps and ping-pong echoes make the two sides differ; a one-channel bus gets their
    // mean at every sample, so a dry sound keeps its level and an echo never jumps by 3 dB.
    Rack stereoRack, monoRack;
    for (auto* rack : { &stereoRack, &monoRack })
    {
        rack->set ("delayEnable", 1.0f);
        rack->set ("delayPingPong", 1.0f);
        rack->set ("delayTimeMs", 120.0f);
        rack->set ("reverbEnable", 1.0f);
        rack->set ("reverbMix", 0.4f);
        rack->prepare();
    }

    auto in = makeSine (220.0, 44100.0, 22050, 0.4f);
    std::fill (in.begin() + 4410, in.end(), 0.0f);
    const auto stereo = stereoRack.render (in, in);
    const auto mono = monoRack.render (in, in, {}, 1);

    float worst = 0.0f;
    for (size_t i = 0; i < in.size(); ++i)
        worst = std::max (worst, std::abs (mono.left[i] - 0.5f * (stereo.left[i] + stereo.right[i])));
    EXPECT_LT (worst, 1.0e-6f);
    EXPECT_GT (peak (Samples (stereo.left.begin() + 5000, stereo.left.end())), 0.01f); // there was something to fold

    Rack dryRack;
    dryRack.prepare();
    EXPECT_EQ (dryRack.render (in, in, {}, 1).left, in);
}

TEST (MasterFx, LevelsRampInsteadOfSteppingBetweenBlocks)
{
    // A constant input makes any gain step visible as one large jump between neighbouring samples;
    // ramped over 5 ms the largest jump is about 1/240 of the change.
    struct Case
    {
        const char* id;
        float from, to;
        float input;
        std::vector<std::pair<const char*, float>> setup;
    };
    const Case cases[] = {
        { "outputGain", 0.0f, -20.0f, 0.25f, {} },
        { "limiterCeilingDb", 0.0f, -12.0f, 0.9f, { { "limiterEnable", 1.0f } } },
        { "delayMix", 0.0f, 1.0f, 0.25f, { { "delayEnable", 1.0f }, { "delayTimeMs", 1500.0f } } },
        { "reverbMix", 0.0f, 1.0f, 0.25f, { { "reverbEnable", 1.0f }, { "reverbPredelayMs", 200.0f } } },
        { "crushMix", 0.0f, 1.0f, 0.3f, { { "crushEnable", 1.0f }, { "crushBits", 4.0f } } },
    };

    for (const auto& c : cases)
    {
        Rack rack;
        for (const auto& [id, value] : c.setup)
            rack.set (id, value);
        rack.set (c.id, c.from);
        rack.prepare();

        const auto out = rack.render (Samples (4096, c.input), [&] (int start) {
            if (start == 2048)
                rack.set (c.id, c.to);
        });
        const auto change = std::abs (out.left[4095] - out.left[2047]);
        ASSERT_GT (change, 0.02f) << c.id << " changed nothing";
        EXPECT_LT (largestStep (out.left), change / 100.0f) << c.id;
    }
}

TEST (MasterFx, SwitchingEffectsInTheMiddleOfANoteDoesNotClick)
{
    constexpr double rate = 44100.0;
    for (const char* effect : { "delayEnable", "reverbEnable", "crushEnable", "limiterEnable" })
    {
        Rack rack (rate);
        rack.set ("delayTimeMs", 90.0f);
        rack.set ("delayMix", 0.5f);
        rack.set ("crushBits", 8.0f);
        rack.set ("crushMix", 1.0f);
        rack.set ("limiterCeilingDb", -6.0f);
        rack.prepare();

        const auto in = makeSine (97.0, rate, (int) (1.5 * rate), 0.8f); // the limiter works on it
        const auto out = rack.render (in, [&] (int start) {
            if (start == 512 * 40)
                rack.set (effect, 1.0f);
            if (start == 512 * 90)
                rack.set (effect, 0.0f);
        });

        expectNoClickAround (out.left, 512 * 40, rate, std::string (effect) + " on");
        expectNoClickAround (out.left, 512 * 90, rate, std::string (effect) + " off");
        // the first echo of a sound already playing starts without a step too
        if (std::string (effect) == "delayEnable")
            expectNoClickAround (out.left, 512 * 40 + (int) (0.09 * rate), rate, "first echo");
    }
}

TEST (MasterFx, HostileValuesNeverReachTheOutput)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const char* ids[] = { "delayEnable", "delayPingPong", "delayTimeMs", "delayFeedback", "delayTone", "delayMix",
                          "reverbEnable", "reverbPredelayMs", "reverbBandwidth", "reverbDecay", "reverbDamping", "reverbMix",
                          "crushEnable", "crushBits", "crushRateHz", "crushJitter", "crushDither", "crushMix",
                          "outputGain", "limiterEnable", "limiterCeilingDb", "limiterReleaseMs" };

    for (float hostile : { nan, inf, -inf, 1.0e30f, -1.0e30f })
    {
        Rack rack;
        rack.set ("delayEnable", 1.0f);
        rack.set ("reverbEnable", 1.0f);
        rack.set ("crushEnable", 1.0f);
        for (const auto* id : ids)
            rack.processor.apvts.getRawParameterValue (id)->store (hostile);
        rack.prepare();

        auto in = makeNoise (44100, 1.0f);
        in[100] = nan;
        in[200] = inf;
        const auto out = rack.render (in);
        EXPECT_TRUE (allFinite (out.left) && allFinite (out.right)) << hostile;
        EXPECT_LE (std::max (peak (out.left), peak (out.right)), 1.0f) << hostile;
    }

    // nothing to do for a buffer without channels or samples
    Rack rack;
    rack.prepare();
    juce::AudioBuffer<float> empty;
    rack.fx.process (empty);
    juce::AudioBuffer<float> noSamples (2, 0);
    rack.fx.process (noSamples);
}

TEST (MasterFx, UnboundRackPlaysItsDefaults)
{
    // output gain -6 dB, limiter on at -0.3 dB, every effect off
    MasterFx fx;
    fx.prepare (44100.0);
    fx.updateParameters();
    juce::AudioBuffer<float> buffer (2, 512);
    const auto in = makeSine (100.0, 44100.0, 512, 1.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, in[(size_t) i]);
    fx.process (buffer);

    const auto gain = std::pow (10.0f, -6.0f / 20.0f);
    const auto ceiling = std::pow (10.0f, -0.3f / 20.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), juce::jlimit (-ceiling, ceiling, in[(size_t) i] * gain), 1.0e-6f) << i;
}

TEST (MasterFx, ProcessingNeitherAllocatesNorLocks)
{
    if (! RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "sanitizer build";

    Rack rack;
    for (const char* id : { "delayEnable", "reverbEnable", "crushEnable", "limiterEnable", "crushDither" })
        rack.set (id, 1.0f);
    rack.prepare();
    juce::AudioBuffer<float> buffer (2, 512);

    RealtimeGuard guard;
    for (int block = 0; block < 50; ++block)
    {
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, std::sin (0.05f * (float) (block * 512 + i)));
        if (block == 20)
            for (const char* id : { "delayEnable", "reverbEnable", "crushEnable" })
                rack.processor.apvts.getRawParameterValue (id)->store (0.0f);
        rack.fx.updateParameters();
        rack.fx.process (buffer);
    }
    EXPECT_EQ (guard.counts().allocations, 0);
    EXPECT_EQ (guard.counts().locks, 0);
}

TEST (MasterFx, ARackUsedBeforePrepareStaysSafe)
{
    // A host may run a block before the rate is known: the empty lines read silence, nothing breaks.
    VeskandAudioProcessor processor;
    MasterFx fx;
    fx.bindParameters (processor.apvts);
    for (const char* id : { "delayEnable", "reverbEnable", "crushEnable" })
        processor.apvts.getRawParameterValue (id)->store (1.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    const auto in = makeNoise (256, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, in[(size_t) i]);
    fx.updateParameters();
    fx.process (buffer);
    EXPECT_TRUE (allFinite (channel (buffer, 0)) && allFinite (channel (buffer, 1)));
    EXPECT_LE (peak (channel (buffer, 0)), 1.0f);
}

} // namespace master_fx_tests
