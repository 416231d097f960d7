// Repeated sums taken a binade at a time against the same sums added one step at a time: every
// jumped run must land on the very bits the plain additions reach.
#include "dsp/maths/RepeatedSum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using veskand::dsp::RepeatedSum;

namespace
{
// Walks from x by step over numSteps steps, jumping where the run allows and adding one step
// where it does not, and checks each landing point against the plain sums.
template <typename Float>
void holdAgainstPlainSums (Float x, Float step, int numSteps, Float floor, const char* what)
{
    Float plain = x, jumped = x;
    int done = 0;
    while (done < numSteps)
    {
        const auto run = RepeatedSum<Float>::from (jumped, step, numSteps - done, floor);
        ASSERT_LE (run.count, numSteps - done) << what;
        if (run.count == 0)
        {
            jumped += step;
            plain += step;
            ++done;
        }
        else
        {
            // every point inside the run, not only its end
            std::vector<Float> written ((size_t) run.count);
            run.write (written.data(), run.count);
            for (int k = 1; k <= run.count; ++k)
            {
                plain += step;
                ASSERT_EQ (run.after (k), plain) << what << ": x " << x << ", step " << step << ", after " << done + k;
                ASSERT_EQ (written[(size_t) k - 1], plain) << what;
                if (step < Float (0) && floor > Float (0))
                    ASSERT_GT (run.after (k), floor) << what;
            }
            jumped = run.after (run.count);
            done += run.count;
        }
        ASSERT_EQ (jumped, plain) << what << " after " << done;
        if (step > Float (0) && jumped >= Float (1))
            return; // the callers wrap or stop there
        if (step < Float (0) && jumped <= floor)
            return;
    }
}
} // namespace

TEST (RepeatedSum, RunsLandOnThePlainSumsBits)
{
    struct Case
    {
        const char* what;
        double x, step;
        int steps;
        double floor;
    };
    // 2^-16 + 2^-25 lies exactly halfway between two multiples of the ulp of [0.5, 1) in float
    const Case cases[] = {
        { "LFO phase from a wrap", 3.0e-6, 1.0 / 48000.0, 60000, 0.0 },
        { "LFO phase, fast", 0.01, 370.0 / 48000.0, 5000, 0.0 },
        { "LFO phase, slow", 0.0, 0.05 / 96000.0, 200000, 0.0 },
        { "halfway steps", 0.5, 1.0 / 65536.0 + 1.0 / 33554432.0, 40000, 0.0 },
        { "decay to a sustain", 1.0 - 1.0e-9, -0.7 / 9600.0, 12000, 0.3 },
        { "release to silence", 0.81, -0.81 / 30000.0, 40000, 0.0 },
        { "attack", 1.0e-7, 1.0 / 240.0, 300, 0.0 },
        { "no visible step", 0.75, 1.0e-12, 1000, 0.0 },
    };
    for (const auto& c : cases)
    {
        holdAgainstPlainSums<double> (c.x, c.step, c.steps, c.floor, c.what);
        holdAgainstPlainSums<float> ((float) c.x, (float) c.step, c.steps, (float) c.floor, c.what);
    }

    // and a spread of random starts and steps, both ways
    std::mt19937 random (29);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int i = 0; i < 300; ++i)
    {
        const auto x = unit (random);
        const auto step = std::pow (10.0, -1.0 - 6.0 * unit (random)) * (i % 2 == 0 ? 1.0 : -1.0);
        const auto floor = i % 3 == 0 ? 0.0 : 0.5 * x;
        holdAgainstPlainSums<double> (x, step, 3000, floor, "random");
        holdAgainstPlainSums<float> ((float) x, (float) step, 3000, (float) floor, "random");
    }
}

TEST (RepeatedSum, LeavesWhatItCannotJumpToTheCaller)
{
    // zero, a subnormal, an infinite or NaN start or step, and a step larger than the binade
    EXPECT_EQ (RepeatedSum<float>::from (0.0f, 1.0e-3f, 100).count, 0);
    EXPECT_EQ (RepeatedSum<float>::from (1.0e-40f, 1.0e-3f, 100).count, 0);
    EXPECT_EQ (RepeatedSum<float>::from (std::numeric_limits<float>::infinity(), 1.0f, 100).count, 0);
    EXPECT_EQ (RepeatedSum<double>::from (0.5, std::nan (""), 100).count, 0);
    EXPECT_EQ (RepeatedSum<double>::from (0.5, 0.75, 100).count, 0);
    // halfway between two multiples of the ulp: the rounding then depends on x's last bit
    EXPECT_EQ (RepeatedSum<float>::from (0.5f, 1.0f / 65536.0f + 1.0f / 33554432.0f, 100).count, 0);
    EXPECT_EQ (RepeatedSum<float>::from (0.5f, 1.0e-3f, 0).count, 0);
}
