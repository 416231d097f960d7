// The sources' phase stepped eight or four samples at a time must keep the bits of stepping it one
// sample at a time: through wraps and every binade below 1, with steps that round to a tie, that change
// every sample, that are 0, tiny or half a cycle, from phases at 0, tiny or at 1.
#include "dsp/sources/PhaseSteps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace phase_steps_tests
{
using namespace veskand::dsp;

namespace
{
float stepOneByOne (float p, const float* steps, float* phases, int n)
{
    for (int k = 0; k < n; ++k)
    {
        phases[k] = p;
        p += steps[k];
        if (p >= 1.0f)
            p -= std::floor (p);
    }
    return p;
}
} // namespace

TEST (PhaseSteps, FourAtATimeKeepsTheBitsOfOneAtATime)
{
    constexpr float ulpBelowOne = 0x1p-24f;
    struct Case
    {
        const char* name;
        float start;
        std::function<float (int)> step;
    };
    const Case cases[] = {
        { "a bass note from 0", 0.0f, [] (int) { return 55.0f / 96000.0f; } },
        { "a high note", 0.3f, [] (int) { return 3951.0f / 88200.0f; } },
        { "a sweep changing every sample", 0.1f, [] (int k) { return 0.0004f * std::exp2 ((float) (k % 997) / 90.0f); } },
        { "pairs of samples sharing a step", 0.9f, [] (int k) { return 0.0007f + 1.0e-7f * (float) (k / 2); } },
        // p + s lies halfway between two floats: the tie rounds to the even one, which the
        // phase's own last bit decides
        { "ties above a half", 0.75f, [] (int) { return 3.0f * 0.5f * ulpBelowOne; } },
        { "ties above a quarter", 0.3f, [] (int) { return 5.0f * 0.25f * ulpBelowOne; } },
        { "ties now and then", 0.6f, [] (int k) { return k % 5 == 2 ? 0.5f * ulpBelowOne : 2.0f * ulpBelowOne; } },
        // from an odd last bit, which the even steps keep, so that the ties round up
        { "a tie late in every group of eight", std::nextafter (0.6f, 1.0f), [] (int k) { return k % 8 == 6 ? 0.5f * ulpBelowOne : 2.0f * ulpBelowOne; } },
        { "steps below half an ulp", 0.7f, [] (int) { return 0.3f * ulpBelowOne; } },
        { "standing still", 0.2f, [] (int) { return 0.0f; } },
        { "half a cycle", 0.0f, [] (int) { return 0.5f; } },
        { "a new binade every group", 0.01f, [] (int) { return 0.3f; } },
        { "from a tiny phase", 1.0e-30f, [] (int) { return 1.0e-6f; } },
        { "from 1", 1.0f, [] (int) { return 0.001f; } },
    };

    for (const auto& c : cases)
        for (int n : { 0, 1, 3, 4, 5, 8, 12, 64, 4000 })
        {
            std::vector<float> steps ((size_t) n + 1), fast ((size_t) n + 1, -1.0f), slow ((size_t) n + 1, -1.0f);
            for (int k = 0; k < n; ++k)
                steps[(size_t) k] = c.step (k);
            const float fastEnd = stepPhases (c.start, steps.data(), fast.data(), n);
            const float slowEnd = stepOneByOne (c.start, steps.data(), slow.data(), n);
            ASSERT_EQ (std::bit_cast<uint32_t> (fastEnd), std::bit_cast<uint32_t> (slowEnd)) << c.name << ", " << n << " steps";
            for (int k = 0; k <= n; ++k)
                ASSERT_EQ (std::bit_cast<uint32_t> (fast[(size_t) k]), std::bit_cast<uint32_t> (slow[(size_t) k]))
                    << c.name << ", " << n << " steps, sample " << k;
        }
}
} // namespace phase_steps_tests
