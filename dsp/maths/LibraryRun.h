#pragma once

// What the runs that copy a float function of the C library (exp2Run, sineRun) share: the build of
// the function the library picks for this CPU, four values at a time with the lanes its copied steps
// do not cover taken by the library itself, and the start-up check that the steps give its bits.
#include <cstring>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <immintrin.h>
#define VESKAND_LIBRARY_STEPS 1
#endif

namespace veskand::dsp
{
enum class LibrarySteps
{
    library, // the library's function one value at a time
    plain,   // its steps without fused multiply-adds, two lanes of SSE2
    fused    // with them, four lanes of AVX2
};

namespace library_run
{
// The steps of the build the library picks: with fused multiply-adds (exp2f and sinf alike) where
// it sees FMA and AVX2, which a setting of the library can hide from it; the library's function
// itself where the steps are not copied.
LibrarySteps stepsOfTheLibrarysBuild() noexcept;

#ifdef VESKAND_LIBRARY_STEPS
// The CPU has FMA and AVX2 (the fused steps can run here).
bool cpuRunsFused() noexcept;

// four (in, out) on each four values (in may be out); a shorter end is padded with its last value
template <typename Four>
[[gnu::always_inline]] inline void runInFours (const float* x, float* out, int n, Four four) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        four (x + i, out + i);
    if (i < n)
    {
        float in[4], result[4];
        for (int j = 0; j < 4; ++j)
            in[j] = x[i + (j < n - i ? j : n - i - 1)];
        four (in, result);
        std::memcpy (out + i, result, sizeof (float) * (size_t) (n - i));
    }
}

// The lanes set in outside (a bit each) through the library's function.
template <typename Function>
void takeOutsideLanes (__m128 x, int outside, float* out, Function function) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, x);
    for (int j = 0; j < 4; ++j)
        if ((outside & (1 << j)) != 0)
            out[j] = function (lanes[j]);
}
#endif

// steps if run (steps, x, out, n) gives function's bits on a sweep of values from first to
// first + width (a library of another make differs on some of them), the library's own otherwise
template <typename Run, typename Function>
LibrarySteps checkedSteps (LibrarySteps steps, Run run, Function function, float first, float width) noexcept
{
    constexpr int count = 4096;
    float x[count], ours[count];
    for (int i = 0; i < count; ++i)
        x[i] = first + width * (float) i / (float) count + 1.0e-4f * (float) (i % 7);
    run (steps, x, ours, count);
    for (int i = 0; i < count; ++i)
        if (const auto theirs = function (x[i]); std::memcmp (&theirs, &ours[i], sizeof theirs) != 0)
            return LibrarySteps::library;
    return steps;
}
} // namespace library_run
} // namespace veskand::dsp
