// The exp2 run's steps against the library's own exp2, bit for bit: every float the bend's ratio
// can take, a sample of all the others, and the values the library treats apart.
#include "dsp/maths/LibraryExp2.h"

#include "support/LibraryRunChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace exp2_run_tests
{
using namespace library_run_checks;

float libraryExp2 (float x) { return std::exp2 (x); }

Mismatch compare (const Stretch& s) { return library_run_checks::compare (s, veskand::dsp::exp2RunWith, libraryExp2); }
Mismatch compare (const std::vector<float>& x) { return library_run_checks::compare (x, veskand::dsp::exp2RunWith, libraryExp2); }

// The bend's ratio is exp2 of (bend + pitch offset) / 12, at most 2 + 96 semitones either way:
// |x| below 8.2. (On this machine the steps with and without fused multiply-adds were also found
// to give the same floats for every |x| below 160, so which build the library picks cannot show
// in the bits; the second program run of this test, with FMA and AVX2 hidden from the library,
// holds the steps without them to the library's build without them.)
TEST (LibraryExp2, GivesTheLibrarysBitsOverTheBendsRangeAndASampleOfTheRest)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Stretch stretches[] = {
        { "every float in [2^-9, 8.25]", 0x1p-9f, 8.25f, 1 },
        { "every float in [-8.25, -2^-9]", -0x1p-9f, -8.25f, 1 },
        { "every 61st below 2^-9, subnormals included", 0.0f, 0x1p-9f, 61 },
        { "every 61st above -2^-9", -0.0f, -0x1p-9f, 61 },
        { "every 61st from 8.25 to infinity (the library's own steps from 128 on)", 8.25f, inf, 61 },
        { "every 61st from -8.25 to -infinity (-150 and below underflow)", -8.25f, -inf, 61 },
    };
    for (const auto& s : stretches)
    {
        const auto m = compare (s);
        EXPECT_EQ (m.count, 0) << s.name << ", first at " << m.firstAt;
    }

    const std::vector<float> edges = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                                       std::nextafter (128.0f, 0.0f), 128.0f, -128.0f, std::nextafter (-128.0f, 0.0f), -149.5f,
                                       -150.0f, -151.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f };
    const auto m = compare (edges);
    EXPECT_EQ (m.count, 0) << "edges, first at " << m.firstAt;
}

// exp2Run takes those steps (the check at start-up found them to be the library's).
TEST (LibraryExp2, TakesTheStepsOfTheBuildTheLibraryPicks)
{
    EXPECT_EQ (veskand::dsp::exp2RunSteps(), stepsOfTheLibrarysBuild());
}
} // namespace exp2_run_tests
