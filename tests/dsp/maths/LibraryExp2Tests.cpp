// The exp2 run's steps against the library's own exp2, bit for bit: every float the bend's ratio
// can take, a sample of all the others, and the values the library treats apart.
#include "dsp/maths/LibraryExp2.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace exp2_run_tests
{
using veskand::dsp::Exp2Steps;

uint32_t bitsOf (float x) { return std::bit_cast<uint32_t> (x); }

// The build of exp2 the library picks: with fused multiply-adds where it sees FMA and AVX2 (the
// program run that sets GLIBC_TUNABLES hides them from it).
Exp2Steps stepsOfTheLibrarysBuild()
{
#if defined(__x86_64__) && defined(__GLIBC__)
    const auto* tunables = std::getenv ("GLIBC_TUNABLES");
    const bool hidden = tunables != nullptr && std::strstr (tunables, "-FMA") != nullptr;
    return ! hidden && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2") ? Exp2Steps::fused : Exp2Steps::plain;
#else
    return Exp2Steps::library;
#endif
}

// Every stride-th float from first to last (both of one sign).
struct Stretch
{
    const char* name;
    float first, last;
    uint32_t stride;
};

struct Mismatch
{
    long count = 0;
    float firstAt = 0.0f;
};

Mismatch compare (const std::vector<float>& x)
{
    const auto steps = stepsOfTheLibrarysBuild();
    std::vector<float> ours (x.size());
    Mismatch m;
    // the first values in runs of 1 to 11, so that a run ends on every lane; then the rest at once
    size_t at = 0;
    for (size_t run = 1; at + run < std::min<size_t> (x.size(), 1000); at += run, run = run % 11 + 1)
        veskand::dsp::exp2RunWith (steps, x.data() + at, ours.data() + at, (int) run);
    veskand::dsp::exp2RunWith (steps, x.data() + at, ours.data() + at, (int) (x.size() - at));
    for (size_t i = 0; i < x.size(); ++i)
        if (bitsOf (ours[i]) != bitsOf (std::exp2 (x[i])) && m.count++ == 0)
            m.firstAt = x[i];
    return m;
}

Mismatch compare (const Stretch& s)
{
    const auto a = bitsOf (s.first), b = bitsOf (s.last);
    const auto low = std::min (a, b), high = std::max (a, b);
    Mismatch total;
    std::vector<float> x (1 << 20);
    size_t n = 0;
    for (uint64_t bits = low; bits <= high; bits += s.stride)
    {
        x[n++] = std::bit_cast<float> ((uint32_t) bits);
        if (n == x.size() || bits + s.stride > high)
        {
            x.resize (n);
            const auto m = compare (x);
            if (total.count == 0)
                total.firstAt = m.firstAt;
            total.count += m.count;
            x.resize (1 << 20);
            n = 0;
        }
    }
    return total;
}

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
