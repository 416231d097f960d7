// The noise colours measured at the rate each lane is drawn at, the brown clamp, and the seeds.
#include "dsp/voice/EngineRig.h"
#include "dsp/sources/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace veskand::dsp;
using namespace veskand::test;

namespace
{
Samples render (NoiseGenerator& noise, int n, bool oversampled = false)
{
    Samples x ((size_t) n);
    for (auto& v : x)
        v = oversampled ? noise.nextOversampled() : noise.next();
    return x;
}

// One lane of a generator prepared for hostRate, drawn for the given seconds at its own rate.
struct Lane
{
    double hostRate;
    bool oversampled;
    double rate() const { return oversampled ? 2.0 * hostRate : hostRate; }
};

Samples noise (int colour, Lane lane, double seconds, uint32_t seed = NoiseGenerator::leftSeed)
{
    NoiseGenerator generator;
    generator.prepare (lane.hostRate, seed);
    generator.setColour (colour);
    return render (generator, (int) (lane.rate() * seconds), lane.oversampled);
}

const char* const colourNames[] = { "white", "pink", "brown" };
const Lane lanes[] = { { 44100.0, false }, { 48000.0, false }, { 44100.0, true }, { 48000.0, true }, { 96000.0, true } };

::testing::Message describe (int colour, Lane lane)
{
    return ::testing::Message() << colourNames[colour] << " drawn at " << lane.rate() << (lane.oversampled ? " (oversampled)" : "");
}
} // namespace

TEST (NoiseGenerator, ColoursHoldTheirSlopesAtEveryRate)
{
    struct Case { int colour; float slope; };
    const Case cases[] = { { NoiseGenerator::white, 0.0f }, { NoiseGenerator::pink, -3.01f }, { NoiseGenerator::brown, -6.02f } };
    for (const auto lane : lanes)
        for (const auto& c : cases)
        {
            const auto x = noise (c.colour, lane, 8.0);
            EXPECT_NEAR (spectralSlopeDbPerOctave (x, lane.rate(), 62.5, 16000.0), c.slope, 0.3f) << describe (c.colour, lane);
        }
}

TEST (NoiseGenerator, PinkAndBrownSoundTheSameAtEveryRate)
{
    const Lane reference { 44100.0, false };
    for (int colour : { NoiseGenerator::pink, NoiseGenerator::brown })
    {
        const auto r = noise (colour, reference, 12.0);
        for (const auto lane : lanes)
        {
            const auto x = noise (colour, lane, 12.0);
            // a bin's energy grows with the bin's width in Hz; per Hz the levels must agree
            const auto perHz = (float) (10.0 * std::log10 (lane.rate() / reference.rate()));
            for (double hz : { 250.0, 4000.0 })
                EXPECT_NEAR (averagedOctaveBandLevelDb (x, lane.rate(), hz) - perHz - averagedOctaveBandLevelDb (r, reference.rate(), hz), 0.0f, 0.75f)
                    << describe (colour, lane) << ", band " << hz;
        }
    }
}

TEST (NoiseGenerator, BrownLevelsOffBelowSixteenHertz)
{
    // a leaky integrator with its corner at 16 Hz: 10 log10 ((1 + 8^2) / (1 + 0.5^2)) = 17.2 dB
    // between the octaves around 8 Hz and 128 Hz
    for (const auto lane : lanes)
    {
        const auto x = noise (NoiseGenerator::brown, lane, 30.0);
        const int order = lane.rate() > 100000.0 ? 18 : 17;
        EXPECT_NEAR (averagedOctaveBandLevelDb (x, lane.rate(), 8.0, order) - averagedOctaveBandLevelDb (x, lane.rate(), 128.0, order), 17.2f, 1.5f)
            << describe (NoiseGenerator::brown, lane);
        EXPECT_LE (peak (x), 1.0f) << describe (NoiseGenerator::brown, lane);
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

    // both lanes draw from the one sequence
    NoiseGenerator interleaved;
    interleaved.prepare (96000.0, NoiseGenerator::leftSeed);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ (i % 3 == 0 ? interleaved.next() : interleaved.nextOversampled(), l[i]) << i;

    NoiseGenerator zero;
    zero.prepare (48000.0, 0); // a zero state would stay zero for ever
    EXPECT_GT (rms (render (zero, 1000)), 0.1f);
}

TEST (NoiseGenerator, ColourSwitchesAndUnknownColours)
{
    for (int colour : { -1, 3, 42 })
        EXPECT_EQ (peak (noise (colour, { 48000.0, false }, 0.1)), 0.0f) << colour;

    // the sequence runs on underneath, whatever the colour
    NoiseGenerator a, b;
    a.prepare (48000.0, NoiseGenerator::rightSeed);
    b.prepare (48000.0, NoiseGenerator::rightSeed);
    b.setColour (NoiseGenerator::brown);
    render (a, 100);
    render (b, 100);
    EXPECT_EQ (a.getState(), b.getState());
}

TEST (NoiseGenerator, ColoursSurviveTheVoiceWhereverTheyAreRouted)
{
    // The voice draws the noise routed before the drive section at twice the host rate and the
    // rest at the host rate; both must come out with the same colour and level.
    const double rate = 48000.0;
    auto render = [&] (int colour, float routing)
    {
        EngineRig rig (rate, 512);
        rig.pureTone();
        rig.set ("osc1Level", -90.0f);
        rig.set ("noiseLevel", 0.0f);
        rig.set ("noiseColour", (float) colour);
        rig.set ("noiseRouting", routing);
        rig.set ("monoLowEnabled", 0.0f);
        rig.prepare();
        rig.engine.noteOn (45, 1.0f, false);
        return rig.renderLeft ((int) rate * 8);
    };

    struct Case { int colour; float slope; };
    for (const auto c : { Case { NoiseGenerator::pink, -3.01f }, Case { NoiseGenerator::brown, -6.02f } })
    {
        const auto pre = render (c.colour, 0.0f);
        const auto post = render (c.colour, 1.0f);
        for (const auto& [x, path] : { std::pair { &pre, "before the section" }, std::pair { &post, "after the downsampling" } })
            EXPECT_NEAR (spectralSlopeDbPerOctave (*x, rate, 125.0, 16000.0), c.slope, 0.3f) << colourNames[c.colour] << " " << path;
        for (double hz : { 250.0, 1000.0, 4000.0 })
            EXPECT_NEAR (averagedOctaveBandLevelDb (pre, rate, hz), averagedOctaveBandLevelDb (post, rate, hz), 1.0f)
                << colourNames[c.colour] << ", band " << hz;
    }
}

TEST (NoiseGenerator, BothSidesDrawnTogetherMatchEachSideDrawnAlone)
{
    // The voice draws a held chunk's pink noise for both sides at once; each side must get the
    // samples, the colour filters' memory and the sequence its own draws would give, to the bit,
    // over a chunk that starts at its first host sample or later, and from filters that ran before.
    struct Case { double hostRate; int warmUp, from, to; };
    const Case cases[] = { { 44100.0, 0, 0, 64 }, { 48000.0, 3, 1, 512 }, { 96000.0, 1000, 5, 6 } };
    for (const auto& c : cases)
    {
        NoiseGenerator alone[2], together[2];
        for (auto* pair : { alone, together })
            for (int side = 0; side < 2; ++side)
            {
                pair[side].prepare (c.hostRate, side == 0 ? NoiseGenerator::leftSeed : NoiseGenerator::rightSeed);
                pair[side].setColour (NoiseGenerator::pink);
                render (pair[side], c.warmUp);
                render (pair[side], c.warmUp, true);
            }

        constexpr float post = 0.3f;
        const auto size = (size_t) c.to;
        std::vector<float> expectedPost[2], expectedPre[2], gotPost[2], gotPre[2];
        for (int side = 0; side < 2; ++side)
        {
            expectedPost[side].assign (size, -1.0f);
            expectedPre[side].assign (2 * size, -1.0f);
            gotPost[side] = expectedPost[side];
            gotPre[side] = expectedPre[side];
            for (int h = c.from; h < c.to; ++h)
            {
                expectedPost[side][(size_t) h] = alone[side].next() * post;
                expectedPre[side][(size_t) (2 * h)] = alone[side].nextOversampled();
                expectedPre[side][(size_t) (2 * h + 1)] = alone[side].nextOversampled();
            }
        }
        ASSERT_TRUE (NoiseGenerator::drawsSidesInLanes (together[0], together[1]));
        NoiseGenerator::drawSides (together[0], together[1], post, { gotPost[0].data(), gotPost[1].data() },
                                   { gotPre[0].data(), gotPre[1].data() }, c.from, c.to);

        for (int side = 0; side < 2; ++side)
        {
            const auto where = ::testing::Message() << "side " << side << " at " << c.hostRate << " Hz from " << c.from;
            EXPECT_EQ (0, std::memcmp (gotPost[side].data(), expectedPost[side].data(), size * sizeof (float))) << where;
            EXPECT_EQ (0, std::memcmp (gotPre[side].data(), expectedPre[side].data(), 2 * size * sizeof (float))) << where;
            EXPECT_EQ (together[side].getState(), alone[side].getState()) << where;
            // the memory it leaves: the next draws of both rates agree too
            const auto nextAlone = render (alone[side], 8), nextTogether = render (together[side], 8);
            const auto overAlone = render (alone[side], 8, true), overTogether = render (together[side], 8, true);
            EXPECT_EQ (0, std::memcmp (nextAlone.data(), nextTogether.data(), nextAlone.size() * sizeof (float))) << where;
            EXPECT_EQ (0, std::memcmp (overAlone.data(), overTogether.data(), overAlone.size() * sizeof (float))) << where;
        }
    }
}
