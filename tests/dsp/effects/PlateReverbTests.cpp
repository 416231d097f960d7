// The plate reverb on rendered audio: its lines at every rate, its predelay, tails that always
// die away, and a switch that neither clicks nor replays an old tail.
#include "dsp/effects/PlateReverb.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

namespace plate_reverb_tests
{

using namespace veskand::test;
using veskand::dsp::PlateReverb;

namespace
{
struct Stereo
{
    Samples left, right;
};

PlateReverb makeReverb (double rate, float decay, float damping, float bandwidth, float mix = 1.0f, float predelaySeconds = 0.0f)
{
    PlateReverb reverb;
    reverb.setEnabled (true);
    reverb.setDecay (decay);
    reverb.setDamping (damping);
    reverb.setBandwidth (bandwidth);
    reverb.setMix (mix);
    reverb.setPredelaySeconds (predelaySeconds);
    reverb.prepare (rate);
    return reverb;
}

Stereo run (PlateReverb& reverb, const Samples& left, const Samples& right)
{
    Stereo out { left, right };
    for (size_t i = 0; i < left.size(); ++i)
        reverb.process (out.left[i], out.right[i]);
    return out;
}

Stereo run (PlateReverb& reverb, const Samples& mono) { return run (reverb, mono, mono); }

// RMS in dB of consecutive windows of both channels (silence and denormal dust count as -200).
std::vector<float> windowLevelsDb (const Stereo& s, int from, int window)
{
    std::vector<float> levels;
    for (int start = from; start + window <= (int) s.left.size(); start += window)
    {
        const Samples l (s.left.begin() + start, s.left.begin() + start + window);
        const Samples r (s.right.begin() + start, s.right.begin() + start + window);
        levels.push_back (std::max (-200.0f, toDb (std::sqrt (0.5f * (rms (l) * rms (l) + rms (r) * rms (r))))));
    }
    return levels;
}

int firstNonZero (const Samples& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}
} // namespace

TEST (PlateReverb, LinesAreTheTableScaledToTheRate)
{
    const int diffusers[] = { 142, 107, 379, 277 };
    const int allpasses[] = { 672, 908 };
    const int delay1s[] = { 4453, 4217 };
    const int modulated[] = { 1800, 2656 };
    const int delay2s[] = { 3720, 3163 };

    for (double rate : { 29761.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        PlateReverb reverb;
        reverb.prepare (rate);
        const auto expected = [rate] (int at29761) { return std::max (1, (int) std::lround (at29761 * rate / 29761.0)); };
        const auto holds = [] (const veskand::dsp::ReverbLine& line, int headroom)
        {
            return juce::isPowerOfTwo (line.length()) && line.length() >= line.delay + headroom;
        };

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (reverb.getInputDiffusers()[(size_t) k].delay, expected (diffusers[k])) << rate << " diffuser " << k;
            EXPECT_TRUE (holds (reverb.getInputDiffusers()[(size_t) k], 4)) << rate;
        }
        for (int h = 0; h < 2; ++h)
        {
            const auto& tank = reverb.getTanks()[(size_t) h];
            EXPECT_EQ (tank.allpass.delay, expected (allpasses[h])) << rate << " half " << h;
            EXPECT_EQ (tank.delay1.delay, expected (delay1s[h])) << rate << " half " << h;
            EXPECT_EQ (tank.modulatedAllpass.delay, expected (modulated[h])) << rate << " half " << h;
            EXPECT_EQ (tank.delay2.delay, expected (delay2s[h])) << rate << " half " << h;
            EXPECT_TRUE (holds (tank.allpass, 4) && holds (tank.delay1, 4) && holds (tank.delay2, 4)) << rate;
            // room for the modulation's excursion of 8 samples at 29761 Hz
            EXPECT_TRUE (holds (tank.modulatedAllpass, std::max (32, (int) std::ceil (8.0 * rate / 29761.0) + 1))) << rate;
        }
    }

    PlateReverb at44k;
    at44k.prepare (44100.0);
    EXPECT_EQ (at44k.getInputDiffusers()[0].delay, 210);
}

TEST (PlateReverb, PredelayShiftsTheWholeResponse)
{
    constexpr double rate = 44100.0;
    Samples impulse ((size_t) rate, 0.0f);
    impulse[0] = 1.0f;

    auto direct = makeReverb (rate, 0.6f, 0.4f, 0.7f);
    const auto reference = run (direct, impulse);
    const auto onset = firstNonZero (reference.left);
    ASSERT_GT (onset, 0);

    struct Case
    {
        float seconds;
        int samples;
    };
    for (const auto& c : { Case { 0.05f, 2205 }, Case { 0.2f, 8820 }, Case { 0.5f, 8820 } })
    {
        auto delayed = makeReverb (rate, 0.6f, 0.4f, 0.7f, 1.0f, c.seconds);
        EXPECT_EQ (delayed.getPredelaySamples(), c.samples);
        const auto shifted = run (delayed, impulse);
        EXPECT_EQ (firstNonZero (shifted.left), onset + c.samples) << c.seconds << " s";
        // up to where the modulated allpasses join in: their LFO runs on its own clock
        for (int i = 0; i < 6000; i += 7)
            ASSERT_NEAR (shifted.right[(size_t) (i + c.samples)], reference.right[(size_t) i], 1.0e-6f) << c.seconds << " s at " << i;
    }
}

TEST (PlateReverb, TailDiesAwayAtEverySetting)
{
    constexpr double rate = 44100.0;
    const auto burst = makeNoise ((int) (0.2 * rate), 0.7f);

    for (float decay : { 0.0f, 0.5f, 0.8f, 0.95f })
    {
        for (float damping : { 0.0f, 0.4f, 1.0f })
        {
            for (float bandwidth : { 0.0f, 1.0f })
            {
                auto reverb = makeReverb (rate, decay, damping, bandwidth);
                Samples in ((size_t) (12.0 * rate), 0.0f);
                std::copy (burst.begin(), burst.end(), in.begin());
                const auto out = run (reverb, in);
                ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));

                // half-second windows from the end of the burst: never louder than the one before,
                // and at least 2 dB quieter per second over the whole tail
                const auto levels = windowLevelsDb (out, (int) (0.2 * rate), (int) (0.5 * rate));
                for (size_t k = 1; k < levels.size(); ++k)
                    EXPECT_LE (levels[k], levels[k - 1] + 0.1f) << "decay " << decay << " damping " << damping << " bandwidth " << bandwidth << " window " << k;
                EXPECT_LT (levels.back(), levels.front() - 2.0f * 11.0f) << "decay " << decay << " damping " << damping << " bandwidth " << bandwidth;
            }
        }
    }
}

TEST (PlateReverb, SustainedInputAtFullDecaySettlesInsteadOfGrowing)
{
    constexpr double rate = 48000.0;
    auto reverb = makeReverb (rate, 0.95f, 0.0f, 1.0f);
    const auto out = run (reverb, makeNoise ((int) (20.0 * rate), 1.0f, 7), makeNoise ((int) (20.0 * rate), 1.0f, 11));
    ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));

    const auto levels = windowLevelsDb (out, 0, (int) (2.0 * rate));
    const auto settled = levels[5]; // after 10 s, well past the reverb time
    for (size_t k = 6; k < levels.size(); ++k)
        EXPECT_NEAR (levels[k], settled, 0.5f) << "window " << k;
    EXPECT_LT (std::max (peak (out.left), peak (out.right)), 8.0f);
}

TEST (PlateReverb, MixZeroLeavesTheDrySignalUntouched)
{
    auto reverb = makeReverb (44100.0, 0.8f, 0.2f, 0.9f, 0.0f);
    const auto in = makeNoise (44100, 0.5f, 3);
    const auto out = run (reverb, in, makeSine (220.0, 44100.0, 44100));
    EXPECT_EQ (out.left, in);
    EXPECT_EQ (out.right, makeSine (220.0, 44100.0, 44100));
}

TEST (PlateReverb, SwitchedOffItForgetsItsTail)
{
    // Filled with a loud burst, switched off before the tail is gone and on again: an old tail
    // must not come back; the reverb answers only what it hears after the switch.
    constexpr double rate = 44100.0;
    auto reverb = makeReverb (rate, 0.95f, 0.0f, 1.0f);
    run (reverb, makeNoise ((int) (0.5 * rate), 0.8f));
    reverb.setEnabled (false);
    run (reverb, Samples ((size_t) (0.05 * rate), 0.0f));
    reverb.setEnabled (true);

    const auto after = run (reverb, Samples ((size_t) rate, 0.0f));
    EXPECT_EQ (peak (after.left), 0.0f);
    EXPECT_EQ (peak (after.right), 0.0f);
}

TEST (PlateReverb, SwitchingInTheMiddleOfANoteDoesNotClick)
{
    constexpr double rate = 44100.0;
    auto reverb = makeReverb (rate, 0.5f, 0.5f, 0.5f, 0.8f);
    reverb.setEnabled (false);
    const auto in = makeSine (97.0, rate, (int) (1.5 * rate), 0.5f);

    Stereo out { in, in };
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (i == 22050)
            reverb.setEnabled (true);
        if (i == 44100)
            reverb.setEnabled (false);
        reverb.process (out.left[i], out.right[i]);
    }

    // the wet part is smooth, but the dry part is what a switch would cut: compare around each
    // switch with the steady sound on both sides
    const auto window = [&out] (int from, int length) { return Samples (out.left.begin() + from, out.left.begin() + from + length); };
    for (int at : { 22050, 44100 })
    {
        const auto around = clickMetric (window (at - 1000, 2000), rate);
        const auto steady = std::max (clickMetric (window (at - 5000, 3000), rate), clickMetric (window (at + 2000, 3000), rate));
        EXPECT_LT (around, 2.0f * steady) << "switch at " << at;
    }
}

TEST (PlateReverb, RunsGiveTheSamplesOfOneAtATime)
{
    // Over a run of samples each stage of the reverb runs the whole run in turn; that must give
    // what one sample at a time gives, to the bit, at every rate (down to rates whose lines are
    // too short for a run), with the predelay at zero, settings moving between runs and the
    // switch fading in and out.
    struct Case
    {
        const char* name;
        double rate;
        float predelaySeconds;
    };
    const Case cases[] = {
        { "44.1 kHz", 44100.0, 0.0f }, { "48 kHz with predelay", 48000.0, 0.03f },
        { "96 kHz", 96000.0, 0.001f }, { "3 kHz", 3000.0, 0.0f }, { "500 Hz, lines shorter than a run", 500.0, 0.0f },
    };
    const int runLengths[] = { 1, 2, 64, 5, 130, 63, 65, 17, 512 };
    for (const auto& c : cases)
    {
        auto one = makeReverb (c.rate, 0.9f, 0.3f, 0.8f, 0.7f, c.predelaySeconds);
        auto runs = makeReverb (c.rate, 0.9f, 0.3f, 0.8f, 0.7f, c.predelaySeconds);
        const auto left = makeNoise ((int) (0.6 * c.rate), 0.5f);
        const auto right = makeSine (97.0, c.rate, (int) left.size(), 0.4f);
        Stereo expected { left, right }, got { left, right };
        size_t start = 0;
        for (int r = 0; start < left.size(); ++r)
        {
            const auto n = std::min ((size_t) runLengths[r % 9], left.size() - start);
            for (auto* reverb : { &one, &runs })
            {
                reverb->setMix (0.3f + 0.05f * (float) (r % 10));
                reverb->setDecay (0.5f + 0.04f * (float) (r % 7));
                reverb->setDamping (0.1f * (float) (r % 5));
                reverb->setBandwidth (0.9f - 0.1f * (float) (r % 4));
                reverb->setEnabled (r % 40 < 30);
            }
            for (size_t i = start; i < start + n; ++i)
                one.process (expected.left[i], expected.right[i]);
            runs.process (got.left.data() + start, got.right.data() + start, (int) n);
            start += n;
        }
        EXPECT_EQ (got.left, expected.left) << c.name;
        EXPECT_EQ (got.right, expected.right) << c.name;
    }
}

} // namespace plate_reverb_tests
