// The sine run's steps against the library's own sine, bit for bit: every float the LFO's sine
// can take, a sample of all the others, and the values where the library changes its steps.
#include "dsp/maths/LibrarySine.h"

#include "support/LibraryRunChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sine_run_tests
{
using namespace library_run_checks;

float librarySine (float x) { return std::sin (x); }

Mismatch compare (const Stretch& s) { return library_run_checks::compare (s, veskand::dsp::sineRunWith, librarySine); }
Mismatch compare (const std::vector<float>& x) { return library_run_checks::compare (x, veskand::dsp::sineRunWith, librarySine); }

// The LFO takes the sine of 2 pi p for a phase p in [0, 1): every float from 0 to 2 pi (the
// product rounded up included). (On this machine the steps with and without fused multiply-adds
// were also found to give the same floats over all these stretches, so which build the library
// picks cannot show in the bits; the second program run of this test, with FMA and AVX2 hidden
// from the library, holds the steps without them to the library's build without them.)
TEST (LibrarySine, GivesTheLibrarysBitsOverTheLfosRangeAndASampleOfTheRest)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float twoPi = 6.283185307f;
    const Stretch stretches[] = {
        { "every float in [0, 2 pi]", 0.0f, twoPi, 1 },
        { "every 61st in [-2 pi, -0]", -0.0f, -twoPi, 61 },
        { "every 61st from 2 pi to infinity (the library's own steps from 120 on)", twoPi, inf, 61 },
        { "every 61st from -2 pi to -infinity", -twoPi, -inf, 61 },
    };
    for (const auto& s : stretches)
    {
        const auto m = compare (s);
        EXPECT_EQ (m.count, 0) << s.name << ", first at " << m.firstAt;
    }

    const auto below = [] (float x) { return std::nextafter (x, 0.0f); };
    const std::vector<float> edges = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(),
                                       0x1p-12f, below (0x1p-12f), -0x1p-12f, 0.75f, below (0.75f), -0.75f, 120.0f, below (120.0f),
                                       -120.0f, below (-120.0f), inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f };
    const auto m = compare (edges);
    EXPECT_EQ (m.count, 0) << "edges, first at " << m.firstAt;
}

// sineRun takes those steps (the check at start-up found them to be the library's).
TEST (LibrarySine, TakesTheStepsOfTheBuildTheLibraryPicks)
{
    EXPECT_EQ (veskand::dsp::sineRunSteps(), stepsOfTheLibrarysBuild());
}
} // namespace sine_run_tests
