// The noise colours measured at the rate each generator runs at, the brown clamp, and the seeds.
#include "dsp/NoiseGenerator.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

using namespace veskand::dsp;
using namespace veskand::test;

namespace
{
Samples render (NoiseGenerator& noise, int n)
{
    Samples x ((size_t) n);
    for (auto& v : x)
        v = noise.next();
    return x;
}

Samples noise (int colour, double rate, double seconds, uint32_t seed = NoiseGenerator::leftSeed)
{
    NoiseGenerator generator;
    generator.prepare (rate, seed);
    generator.setColour (colour);
    return render (generator, (int) (rate * seconds));
}

const char* const colourNames[] = { "white", "pink", "brown" };
} // namespace

TEST (NoiseGenerator, ColoursHoldTheirSlopesAtEveryRate)
{
    // the voice draws noise at twice the host rate, so these are the rates that matter
    struct Case { int colour; float slope; };
    const Case cases[] = { { NoiseGenerator::white, 0.0f }, { NoiseGenerator::pink, -3.01f }, { NoiseGenerator::brown, -6.02f } };
    for (double rate : { 44100.0, 88200.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            const auto x = noise (c.colour, rate, 8.0);
            EXPECT_NEAR (spectralSlopeDbPerOctave (x, rate, 62.5, 16000.0), c.slope, 0.3f) << colourNames[c.colour] << " at " << rate;
        }
}

TEST (NoiseGenerator, PinkAndBrownSoundTheSameAtEveryRate)
{
    for (int colour : { NoiseGenerator::pink, NoiseGenerator::brown })
    {
        const auto reference = noise (colour, 44100.0, 12.0);
        for (double rate : { 96000.0, 192000.0 })
        {
            const auto x = noise (colour, rate, 12.0);
            // a bin's energy grows with the bin's width in Hz; per Hz the levels must agree
            const auto perHz = (float) (10.0 * std::log10 (rate / 44100.0));
            for (double hz : { 250.0, 4000.0 })
                EXPECT_NEAR (averagedOctaveBandLevelDb (x, rate, hz) - perHz - averagedOctaveBandLevelDb (reference, 44100.0, hz), 0.0f, 0.75f)
                    << colourNames[colour] << " at " << rate << ", band " << hz;
        }
    }
}

TEST (NoiseGenerator, BrownLevelsOffBelowSixteenHertz)
{
    // a leaky integrator with its corner at 16 Hz: 10 log10 ((1 + 8^2) / (1 + 0.5^2)) = 17.2 dB
    // between the octaves around 8 Hz and 128 Hz
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        const auto x = noise (NoiseGenerator::brown, rate, 40.0);
        const int order = rate > 100000.0 ? 18 : 17;
        EXPECT_NEAR (averagedOctaveBandLevelDb (x, rate, 8.0, order) - averagedOctaveBandLevelDb (x, rate, 128.0, order), 17.2f, 1.5f) << rate;
        EXPECT_LE (peak (x), 1.0f) << rate;
    }
}

TEST (NoiseGenerator, SeedsRepeatAndDecorrelate)
{
    NoiseGenerator left, again, right;
    left.prepare (96000.0, NoiseGenerator::leftSeed);
    again.prepare (96000.0, NoiseGenerator::leftSeed);
    right.prepare (96000.0, NoiseGenerator::rightSeed);
    render (again, 1000);
    again.prepare (96000.0, NoiseGenerator::leftSeed);

    const auto l = render (left, 1 << 16);
    const auto r = render (right, 1 << 16);
    EXPECT_EQ (render (again, 1 << 16), l);

    double lr = 0.0;
    for (size_t i = 0; i < l.size(); ++i)
        lr += (double) l[i] * r[i];
    EXPECT_LT (std::abs (lr / l.size()) / (rms (l) * rms (r)), 0.02);
    EXPECT_NEAR (dc (l), 0.0f, 0.01f);
    EXPECT_NEAR (rms (l), 1.0f / std::sqrt (3.0f), 0.01f); // uniform in -1..1

    NoiseGenerator zero;
    zero.prepare (48000.0, 0); // a zero state would stay zero for ever
    EXPECT_GT (rms (render (zero, 1000)), 0.1f);
}

TEST (NoiseGenerator, ColourSwitchesAndUnknownColours)
{
    for (int colour : { -1, 3, 42 })
        EXPECT_EQ (peak (noise (colour, 48000.0, 0.1)), 0.0f) << colour;

    // the sequence runs on underneath, whatever the colour
    NoiseGenerator a, b;
    a.prepare (48000.0, NoiseGenerator::rightSeed);
    b.prepare (48000.0, NoiseGenerator::rightSeed);
    b.setColour (NoiseGenerator::brown);
    render (a, 100);
    render (b, 100);
    EXPECT_EQ (a.getState(), b.getState());
}
