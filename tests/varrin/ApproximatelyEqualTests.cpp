/*
 * Checks approximatelyEqual on float pairs such as close neighbours, zeros, NaN and infinity, then
 * once on doubles with an explicit tolerance.
 */
#include "varrin/theme/ApproximatelyEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (ApproximatelyEqual, ComparesMagnitudesWhateverTheSign)
{
    const auto eps = std::numeric_limits<float>::epsilon();
    struct Case
    {
        float a, b;
        bool equal;
    };
    // Half of min() is subnormal and still counts as equal to zero, whereas 1e-30 is tiny but
    // normal and does not.
    const Case cases[] = {
        { 1.0f, 1.0f + eps, true },
        { -1.0f, -1.0f - eps, true }, // JUCE 7's helper says no here
        { -100.0f, std::nextafter (-100.0f, -200.0f), true },
        { -1.0f, -1.001f, false },
        { 0.0f, -0.0f, true },
        { 0.0f, std::numeric_limits<float>::min() / 2.0f, true },
        { 0.0f, 1e-30f, false },
        { 1.0f, std::numeric_limits<float>::quiet_NaN(), false },
        { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (varrin::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;

    // The magnitudes differ by 0.0004, which is inside the given 0.001.
    EXPECT_TRUE (varrin::approximatelyEqual (-0.5, -0.5004, 0.001));
}
