// The voice's tilt and notch, measured from impulse responses and rendered tones.
#include "dsp/effects/PostEq.h"
#include "support/AudioMeasure.h"
#include "support/PairRuns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace veskand::test;
using veskand::dsp::PostEq;

namespace
{
constexpr int order = 14;

PostEq makeEq (double rate, float tiltDb, float notchHz, float notchDepth)
{
    PostEq eq;
    eq.prepare (rate);
    eq.setTiltDb (tiltDb);
    eq.setNotchHz (notchHz);
    eq.setNotchDepth (notchDepth);
    eq.setEnabled (true);
    for (int i = 0; i < (int) (0.01 * rate); ++i) // past the switch-on crossfade
        eq.process (0.0f);
    return eq;
}

Samples responseDb (PostEq& eq)
{
    Samples impulse (1 << order, 0.0f);
    impulse[0] = 1.0f;
    for (auto& v : impulse)
        v = eq.process (v);
    return frequencyResponseDb (impulse, order);
}

Samples run (PostEq& eq, const Samples& in)
{
    Samples out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = eq.process (in[i]);
    return out;
}
} // namespace

TEST (PostEq, TiltLiftsOneEndAsMuchAsItCutsTheOther)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (float tilt : { 3.0f, 6.0f, 12.0f })
        {
            auto up = makeEq (rate, tilt, 800.0f, 0.0f);
            auto down = makeEq (rate, -tilt, 800.0f, 0.0f);
            const auto upDb = responseDb (up);
            const auto downDb = responseDb (down);

            const auto at = [rate] (const Samples& r, double hz) { return responseDbAt (r, rate, order, hz); };
            EXPECT_NEAR (at (upDb, 10.0), -tilt, 0.3) << tilt << " dB at " << rate;
            EXPECT_NEAR (at (upDb, 0.49 * rate), tilt, 0.3) << tilt << " dB at " << rate;

            // the opposite tilt mirrors the response at every frequency
            for (double hz : { 30.0, 200.0, 700.0, 2500.0, 8000.0, 18000.0 })
                EXPECT_NEAR (at (upDb, hz), -at (downDb, hz), 0.05) << tilt << " dB, " << hz << " Hz at " << rate;
        }
    }
}

TEST (PostEq, NotchSitsAtItsFrequency)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        float requestedHz;
        double expectedHz;
        float depth;
    };
    const Case cases[] = {
        { 200.0f, 200.0, 1.0f },   { 800.0f, 800.0, 1.0f },     { 3000.0f, 3000.0, 0.5f },
        { 8000.0f, 8000.0, 1.0f }, { 20.0f, 50.0, 1.0f },       { 20000.0f, 12000.0, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto eq = makeEq (rate, 0.0f, c.requestedHz, c.depth);
        const auto r = responseDb (eq);
        const auto deepest = std::min_element (r.begin() + 1, r.end()) - r.begin();
        const auto deepestHz = deepest * rate / (1 << order);

        EXPECT_NEAR (deepestHz / c.expectedHz, 1.0, 0.02) << c.requestedHz << " Hz";
        EXPECT_NEAR (responseDbAt (r, rate, order, c.expectedHz), -18.0f * c.depth, 0.3f) << c.requestedHz << " Hz";
        EXPECT_NEAR (responseDbAt (r, rate, order, c.expectedHz * 4.0), 0.0f, 1.0f) << "an octave pair away";
    }
}

TEST (PostEq, FlatSettingsLeaveTheSignalUntouched)
{
    for (float tilt : { 0.0f, 0.01f, -0.01f })
    {
        auto eq = makeEq (44100.0, tilt, 800.0f, 0.0f);
        const auto in = makeNoise (4096);
        EXPECT_EQ (run (eq, in), in) << tilt;
    }
}

TEST (PostEq, SwitchedOffAndOnStartsFromRest)
{
    // One EQ has filtered a loud tone before being switched off and on; a fresh one has not.
    // From the moment of switching on they must sound the same.
    auto used = makeEq (44100.0, 9.0f, 300.0f, 1.0f);
    run (used, makeSine (60.0, 44100.0, 4410, 0.9f));
    used.setEnabled (false);
    run (used, Samples (441, 0.0f)); // past the crossfade
    used.setEnabled (true);

    PostEq fresh;
    fresh.prepare (44100.0);
    fresh.setTiltDb (9.0f);
    fresh.setNotchHz (300.0f);
    fresh.setNotchDepth (1.0f);
    fresh.setEnabled (true);

    const auto in = makeNoise (2048);
    EXPECT_EQ (run (used, in), run (fresh, in));
}

TEST (PostEq, IdleOnlyOnceSwitchedOffAndFadedOut)
{
    // The voice leaves out an idle equaliser's calls: it must give its input back whenever it
    // says it is idle, and not say so while it still fades.
    auto eq = makeEq (44100.0, 9.0f, 300.0f, 1.0f);
    EXPECT_FALSE (eq.isIdle());
    run (eq, makeNoise (512));
    eq.setEnabled (false);
    EXPECT_FALSE (eq.isIdle());
    int fading = 0;
    while (! eq.isIdle() && fading < 44100)
    {
        eq.process (0.1f);
        ++fading;
    }
    ASSERT_TRUE (eq.isIdle());
    EXPECT_GT (fading, 0);
    const auto in = makeNoise (512);
    EXPECT_EQ (run (eq, in), in);
    eq.setEnabled (true);
    EXPECT_FALSE (eq.isIdle());
}

TEST (PostEq, SwitchingInTheMiddleOfANoteDoesNotClick)
{
    constexpr double rate = 44100.0;
    auto eq = makeEq (rate, 12.0f, 500.0f, 1.0f);
    const auto in = makeSine (97.0, rate, (int) rate, 0.5f); // the tilt cuts it by 12 dB

    Samples out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (i == 11025)
            eq.setEnabled (false);
        if (i == 22050)
            eq.setEnabled (true);
        out[i] = eq.process (in[i]);
    }

    const auto window = [&out] (int from, int length) { return Samples (out.begin() + from, out.begin() + from + length); };
    for (int at : { 11025, 22050 })
    {
        const auto around = clickMetric (window (at - 1000, 2000), rate);
        const auto steady = std::max (clickMetric (window (at - 5000, 3000), rate), clickMetric (window (at + 2000, 3000), rate));
        EXPECT_LT (around, 2.0f * steady) << "switch at " << at;
    }
}

// The voice runs its two equalisers over a whole chunk at a time. However the chunks fall and
// whatever is handed in between them (tilt and notch on and off, on one side or both, the
// switch), the pair must give what one call of process per sample gives, to the bit.
TEST (PostEq, APairRunOverChunksGivesWhatEachSampleWouldGive)
{
    const std::function<void (PostEq&, int)> none = [] (PostEq&, int) {};
    const std::vector<PairChunk<PostEq>> chunks = {
        { 1000, none }, // fading in, then at rest
        { 513, [] (PostEq& eq, int) { eq.setTiltDb (-4.0f); } },
        { 64, [] (PostEq& eq, int) { eq.setNotchDepth (0.0f); } },
        { 200, [] (PostEq& eq, int) { eq.setTiltDb (0.0f); } },
        { 1, [] (PostEq& eq, int) { eq.setNotchDepth (0.7f); } },
        { 300, [] (PostEq& eq, int) { eq.setNotchHz (2500.0f); } },
        { 300, [] (PostEq& eq, int side) { if (side == 1) eq.setTiltDb (5.0f); } },
        { 300, [] (PostEq& eq, int side) { if (side == 0) eq.setTiltDb (5.0f); } },
        { 400, [] (PostEq& eq, int) { eq.setEnabled (false); } },
        { 700, [] (PostEq& eq, int) { eq.setEnabled (true); } },
    };

    PostEq stepped[2], chunked[2];
    for (auto* pair : { stepped, chunked })
    {
        for (auto* eq : { &pair[0], &pair[1] })
        {
            eq->prepare (48000.0);
            eq->setTiltDb (3.0f);
            eq->setNotchHz (900.0f);
            eq->setNotchDepth (0.5f);
            eq->setEnabled (true);
        }
    }

    expectPairRunsGiveSteps (stepped, chunked, chunks, PostEq::processPair,
                             [] (PostEq&, PostEq&, int, int) {});
}
