// The fast maths against the library, each over the range the engine uses it in: the largest
// error found must stay within the bound the header states.
#include "dsp/maths/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace fm = veskand::dsp::fastmath;

namespace
{
// the scalar one of the functions the engine also has for lanes of values
using Scalar = float (*) (float) noexcept;

// One function over one range: worstError samples it from low to high, and the largest error found
// is held to the bound.
struct Case
{
    const char* name;
    std::function<float (float)> fast;
    // Works in double, so the library's own rounding, around 1e-16 of the value, is negligible
    // beside bounds near 1e-7.
    std::function<double (double)> exact;
    double low, high;
    double bound;
    // Relative error suits results that span many magnitudes, as exp does. Log around 1 is held to
    // an absolute error instead, since its result passes through zero there.
    bool relative;
};

// The largest error over a dense grid of the range, plus its ends.
double worstError (const Case& c, double& worstAt)
{
    // Gives 400001 points, both ends included. From 0 to 1 they lie 2.5e-6 apart, from -87 to 88
    // about 4.4e-4.
    constexpr int steps = 400000;
    double worst = 0.0;
    worstAt = c.low;
    for (int i = 0; i <= steps; ++i)
    {
        // The product is formed in double before the division, so no integer division occurs. The
        // point is rounded to float first and both functions then get that same value; otherwise
        // the rounding of x would count as an error of the approximation.
        const auto x = (float) (c.low + (c.high - c.low) * i / steps);
        const auto exact = c.exact ((double) x);
        // The floor of 1e-300 avoids 0 / 0 where the exact value is 0. At x = 0, log1p must return
        // exactly 0: that gives 0 / 1e-300 = 0, while a result of 1e-10 would give 1e290.
        const auto error = std::abs ((double) c.fast (x) - exact) / (c.relative ? std::max (std::abs (exact), 1.0e-300) : 1.0);
        if (! (error <= worst)) // a NaN is the worst of all
        {
            worst = error;
            worstAt = x;
        }
    }
    return worst;
}

const double twoPi = 2.0 * 3.14159265358979323846;
// fastTan takes float4 as well as float; this wrapper fixes the float form, so the table can store
// it.
float tanOfFloat (float x) { return fm::fastTan (x); }
} // namespace

TEST (FastMath, EachApproximationStaysWithinItsStatedError)
{
    // Some ranges lie inside others to get a finer grid: exp from -1 to 1 is sampled every 5e-6,
    // about 90 times as densely as over its whole range. The scaled tanh has its bound multiplied
    // by the same 3.5 as its result.
    const Case cases[] = {
        { "exp", Scalar (fm::fastExp), [] (double x) { return std::exp (x); }, -87.0, 88.0, 2.0e-7, true },
        { "exp near 0", Scalar (fm::fastExp), [] (double x) { return std::exp (x); }, -1.0, 1.0, 2.0e-7, true },
        { "exp2", fm::fastExp2, [] (double x) { return std::exp2 (x); }, -126.0, 127.0, 2.0e-7, true },
        { "exp2 of semitones", fm::fastExp2, [] (double x) { return std::exp2 (x); }, -8.0, 8.0, 2.0e-7, true },
        { "log around 1", fm::fastLog, [] (double x) { return std::log (x); }, 0.5, 2.0, 1.0e-7, false },
        { "log", fm::fastLog, [] (double x) { return std::log (x); }, 2.0, 1.0e6, 1.0e-7, true },
        { "log of small values", fm::fastLog, [] (double x) { return std::log (x); }, 1.0e-6, 0.5, 1.0e-7, true },
        { "log1p", fm::fastLog1p, [] (double x) { return std::log1p (x); }, 0.0, 1.0, 2.0e-7, true },
        { "log1p of tiny values", fm::fastLog1p, [] (double x) { return std::log1p (x); }, 0.0, 1.0e-5, 2.0e-7, true },
        { "log1p of large values", fm::fastLog1p, [] (double x) { return std::log1p (x); }, 1.0, 1.0e6, 2.0e-7, true },
        { "tanh", fm::fastTanh, [] (double x) { return std::tanh (x); }, -12.0, 12.0, 4.0e-7, false },
        { "tanh near 0", fm::fastTanh, [] (double x) { return std::tanh (x); }, -0.01, 0.01, 4.0e-7, false },
        { "tanh by Horner's rule", fm::fastTanhByHorner, [] (double x) { return std::tanh (x); }, -12.0, 12.0, 4.0e-7, false },
        { "tanh scaled by a feedback gain", [] (float x) { return fm::fastTanhScaled (x, 3.5f); }, [] (double x) { return 3.5 * std::tanh (x); }, -12.0, 12.0, 3.5 * 4.0e-7, false },
        { "cos of a phase", Scalar (fm::cos2pi), [] (double p) { return std::cos (twoPi * p); }, 0.0, 1.0, 2.0e-7, false },
        { "cos of a far phase", Scalar (fm::cos2pi), [] (double p) { return std::cos (twoPi * p); }, -1000.0, 1000.0, 2.0e-7, false },
        { "sin of a phase", Scalar (fm::sin2pi), [] (double p) { return std::sin (twoPi * p); }, 0.0, 1.0, 2.0e-7, false },
        { "tan of a prewarp", tanOfFloat, [] (double x) { return std::tan (x); }, 0.0, 1.4138, 6.0e-7, true },
        { "tan of an allpass coefficient", tanOfFloat, [] (double x) { return std::tan (x); }, -0.6284, 0.7854, 6.0e-7, true },
        { "sin of an offset phase", Scalar (fm::sin2pi), [] (double p) { return std::sin (twoPi * p); }, 0.0, 2.0, 2.0e-7, false },
    };

    for (const auto& c : cases)
    {
        double at = 0.0;
        const auto worst = worstError (c, at);
        // An expectation, not an assertion, so one row over its bound does not hide the rows after
        // it.
        EXPECT_LE (worst, c.bound) << c.name << ": " << (c.relative ? "relative" : "absolute") << " error " << worst << " at " << at;
    }
}

TEST (FastMath, LimitsAndSpecialPoints)
{
    struct Point { const char* name; float got, expected; };
    // The saturating rows expect the value at the end of exp's tested range, 88 or -87, for
    // arguments far beyond it.
    const Point points[] = {
        { "exp of a large argument saturates", fm::fastExp (200.0f), std::exp (88.0f) },
        { "exp of a very negative argument stays a normal number", fm::fastExp (-200.0f), std::exp (-87.0f) },
        { "exp (0)", fm::fastExp (0.0f), 1.0f },
        { "exp2 of an integer is exact", fm::fastExp2 (7.0f), 128.0f },
        { "log (1)", fm::fastLog (1.0f), 0.0f },
        { "log1p (0)", fm::fastLog1p (0.0f), 0.0f },
        { "tanh (0)", fm::fastTanh (0.0f), 0.0f },
        { "tanh far out", fm::fastTanh (1.0e6f), 1.0f },
        { "tanh far out, negative", fm::fastTanh (-1.0e6f), -1.0f },
        { "cos (0)", fm::cos2pi (0.0f), 1.0f },
        { "cos half a turn", fm::cos2pi (0.5f), -1.0f },
        { "sin a quarter turn", fm::sin2pi (0.25f), 1.0f },
    };
    // The tolerance is absolute up to a magnitude of 1 and relative above it: 2e-7 for tanh,
    // 2.56e-5 for the expected 128. The expected exp (88) is finite, so an overflow to infinity
    // fails.
    for (const auto& p : points)
        EXPECT_NEAR (p.got, p.expected, 2.0e-7 * std::max (1.0f, std::abs (p.expected))) << p.name;
}

// The four-lane form gives every lane what the float form gives it, so laned blocks keep their
// scalar results.
TEST (FastMath, TheLanedTangentMatchesTheFloatOneInEveryLane)
{
    // The repeated float additions drift a little from exact hundredths, which does no harm: both
    // forms get the same x.
    for (float x = -1.4f; x <= 1.4f; x += 0.01f)
    {
        // The lanes get different arguments, so a swapped lane or one copied to all four shows up.
        // The largest, about 1.403, stays inside the tangent's tested range, which ends at 1.4138.
        const auto lanes = fm::fastTan (veskand::dsp::float4 (x, -x, 0.5f * x, x + 0.003f));
        // Equality without a tolerance: being close is not enough for laned blocks to keep the
        // scalar results.
        EXPECT_EQ (lanes[0], fm::fastTan (x));
        EXPECT_EQ (lanes[1], fm::fastTan (-x));
        EXPECT_EQ (lanes[2], fm::fastTan (0.5f * x));
        EXPECT_EQ (lanes[3], fm::fastTan (x + 0.003f));
    }
}
