#pragma once

// Holds a run that copies a float function of the C library (exp2Run, sineRun) to the library's own
// bits: over stretches of floats, in runs of every length so that a run ends on every lane.
#include "dsp/maths/LibraryRun.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace library_run_checks
{
using veskand::dsp::LibrarySteps;
using Run = void (*) (LibrarySteps, const float*, float*, int);
using Function = float (*) (float);

inline uint32_t bitsOf (float x) { return std::bit_cast<uint32_t> (x); }

// The build the library picks: with fused multiply-adds where it sees FMA and AVX2 (the program
// run that sets GLIBC_TUNABLES hides them from it).
inline LibrarySteps stepsOfTheLibrarysBuild()
{
#if defined(__x86_64__) && defined(__GLIBC__)
    const auto* tunables = std::getenv ("GLIBC_TUNABLES");
    const bool hidden = tunables != nullptr && std::strstr (tunables, "-FMA") != nullptr;
    return ! hidden && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2") ? LibrarySteps::fused : LibrarySteps::plain;
#else
    return LibrarySteps::library;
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

inline Mismatch compare (const std::vector<float>& x, Run run, Function function)
{
    const auto steps = stepsOfTheLibrarysBuild();
    std::vector<float> ours (x.size());
    Mismatch m;
    // the first values in runs of 1 to 11, so that a run ends on every lane; then the rest at once
    size_t at = 0;
    for (size_t length = 1; at + length < std::min<size_t> (x.size(), 1000); at += length, length = length % 11 + 1)
        run (steps, x.data() + at, ours.data() + at, (int) length);
    run (steps, x.data() + at, ours.data() + at, (int) (x.size() - at));
    for (size_t i = 0; i < x.size(); ++i)
        if (bitsOf (ours[i]) != bitsOf (function (x[i])) && m.count++ == 0)
            m.firstAt = x[i];
    return m;
}

inline Mismatch compare (const Stretch& s, Run run, Function function)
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
            const auto m = compare (x, run, function);
            if (total.count == 0)
                total.firstAt = m.firstAt;
            total.count += m.count;
            x.resize (1 << 20);
            n = 0;
        }
    }
    return total;
}
} // namespace library_run_checks
