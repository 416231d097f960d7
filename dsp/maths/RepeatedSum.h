#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

// x += step, repeated, taken many steps at once with the same bits as one at a time. Within one
// binade of x (the numbers that share x's exponent) every sum rounds to a multiple of x's ulp, and
// since x is one already, it rounds to x plus the multiple of the ulp nearest to step, the same at
// every step: so k steps move x's bit pattern on by k times that multiple. What this cannot cover
// (a step that leaves the binade, a step exactly halfway between two multiples, x zero or
// subnormal) the caller takes one step at a time. Round-to-nearest, as the engine always runs.
namespace veskand::dsp
{
template <typename Float>
struct RepeatedSum
{
    static_assert (std::is_same_v<Float, float> || std::is_same_v<Float, double>);
    using Bits = std::conditional_t<std::is_same_v<Float, float>, uint32_t, uint64_t>;
    using Steps = std::conditional_t<std::is_same_v<Float, float>, int32_t, int64_t>;
    static constexpr int mantissaBits = std::is_same_v<Float, float> ? 23 : 52;
    static constexpr int exponentBias = std::is_same_v<Float, float> ? 127 : 1023;

    Bits bits = 0;  // x's bit pattern
    Steps delta = 0; // its change per step
    int count = 0;  // steps that can be taken as bits + k * delta

    // The run of up to limit steps from x (positive) by step that stays inside x's binade, and
    // above floor (a positive number or 0) when step is negative.
    static RepeatedSum from (Float x, Float step, int limit, Float floor = Float (0)) noexcept
    {
        RepeatedSum run;
        run.bits = std::bit_cast<Bits> (x);
        const auto exponent = (int) (run.bits >> mantissaBits);
        const auto maxExponent = (1 << (std::is_same_v<Float, float> ? 8 : 11)) - 1;
        if (limit < 1 || ! (x > Float (0)) || exponent == 0 || exponent >= maxExponent - 1 || ! std::isfinite (step))
            return run;

        // step in units of x's ulp (exact: the ulp is a power of two, and the result is kept far
        // from the range's ends by the size test below)
        const auto units = std::ldexp ((double) step, exponentBias + mantissaBits - exponent);
        if (std::abs (units) >= std::ldexp (1.0, mantissaBits))
            return run;
        const auto nearest = std::nearbyint (units);
        if (std::abs (units - nearest) == 0.5)
            return run;
        run.delta = (Steps) nearest;
        if (run.delta == 0)
        {
            run.count = limit;
            return run;
        }

        // up: the result stays below the next power of two (reaching it exactly would round
        // alike, but that step is left to the caller, so a wrap at 1 is never jumped over);
        // down: it stays above x's own power of two, where the ulp halves, and above floor
        const auto base = (Bits) exponent << mantissaBits;
        const auto top = base + ((Bits) 1 << mantissaBits);
        Bits room;
        if (run.delta > 0)
        {
            room = (top - 1 - run.bits) / (Bits) run.delta;
        }
        else
        {
            auto lowest = base + 1;
            const auto floorBits = std::bit_cast<Bits> (floor);
            if (floor > Float (0) && floorBits + 1 > lowest)
                lowest = floorBits + 1;
            room = run.bits >= lowest ? (run.bits - lowest) / (Bits) (-run.delta) : 0;
        }
        run.count = room < (Bits) limit ? (int) room : limit;
        return run;
    }

    // x after each of the first n steps (n <= count), converted to Out, into out[0 .. n)
    template <typename Out>
    void write (Out* out, int n) const noexcept
    {
        auto b = bits;
        for (int k = 0; k < n; ++k)
        {
            b += (Bits) delta;
            out[k] = (Out) std::bit_cast<Float> (b);
        }
    }

    // x after k of the run's steps (k <= count)
    Float after (int k) const noexcept { return std::bit_cast<Float> ((Bits) (bits + (Bits) ((Steps) k * delta))); }
};
} // namespace veskand::dsp
