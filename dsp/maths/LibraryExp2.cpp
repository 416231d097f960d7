#include "dsp/maths/LibraryExp2.h"
#include "dsp/maths/LibraryRun.h"

#include <cmath>
#include <cstdint>

namespace veskand::dsp
{
namespace
{
using library_run::runInFours;
using library_run::takeOutsideLanes;

float library (float x) noexcept { return std::exp2 (x); }

void libraryRun (const float* x, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = library (x[i]);
}

#ifdef VESKAND_LIBRARY_STEPS
// x = k/32 + r with |r| <= 1/64; 2^x = 2^(k/32) 2^r. The table holds the bits of 2^(i/32) less
// i << 47, so that adding k << 47 to entry k % 32 puts k / 32 into the exponent as well.
constexpr uint64_t powerTable[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b, 0x3fef54873168b9aa,
    0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74,
    0x3feea11473eb0187, 0x3feea589994cce13, 0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
// Adding 1.5 * 2^47 rounds x to a multiple of 1/32 and leaves k in the low bits.
constexpr double roundingShift = 0x1.8p+52 / 32.0;
// 2^r ~ 1 + c2 r + c1 r^2 + c0 r^3
constexpr double c0 = 0x1.c6af84b912394p-5, c1 = 0x1.ebfce50fac4f3p-3, c2 = 0x1.62e42ff0c52d6p-1;

// |x| >= 128 and NaN: the library's special cases (its test on the top bits, 0x43000000 = 128)
int outsideLanes (__m128 x) noexcept
{
    const auto magnitude = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7fffffff));
    return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (0x42ffffff))));
}

// Two lanes in the library's steps without fused multiply-adds (each product rounded on its own).
__m128d plainTwo (__m128d x) noexcept
{
    const auto shift = _mm_set1_pd (roundingShift);
    auto kd = _mm_add_pd (x, shift);
    const auto ki = _mm_castpd_si128 (kd);
    kd = _mm_sub_pd (kd, shift);
    const auto r = _mm_sub_pd (x, kd);
    const auto low = (uint64_t) _mm_cvtsi128_si64 (ki), high = (uint64_t) _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (ki, ki));
    const auto t = _mm_add_epi64 (_mm_set_epi64x ((long long) powerTable[high % 32], (long long) powerTable[low % 32]),
                                  _mm_slli_epi64 (ki, 47));
    const auto z = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (c0), r), _mm_set1_pd (c1));
    const auto r2 = _mm_mul_pd (r, r);
    auto y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (c2), r), _mm_set1_pd (1.0));
    y = _mm_add_pd (_mm_mul_pd (z, r2), y);
    return _mm_mul_pd (y, _mm_castsi128_pd (t));
}

[[gnu::always_inline]] inline void plainFour (const float* in, float* out) noexcept
{
    const auto x = _mm_loadu_ps (in);
    const auto low = _mm_cvtpd_ps (plainTwo (_mm_cvtps_pd (x)));
    const auto high = _mm_cvtpd_ps (plainTwo (_mm_cvtps_pd (_mm_movehl_ps (x, x))));
    _mm_storeu_ps (out, _mm_movelh_ps (low, high));
    if (const int outside = outsideLanes (x); outside != 0)
        takeOutsideLanes (x, outside, out, library);
}

// Four lanes in the library's steps with its three fused multiply-adds.
[[gnu::target ("avx2,fma"), gnu::always_inline]] inline void fusedFour (const float* in, float* out) noexcept
{
    const auto x = _mm_loadu_ps (in);
    const auto xd = _mm256_cvtps_pd (x);
    const auto shift = _mm256_set1_pd (roundingShift);
    auto kd = _mm256_add_pd (xd, shift);
    const auto ki = _mm256_castpd_si256 (kd);
    kd = _mm256_sub_pd (kd, shift);
    const auto r = _mm256_sub_pd (xd, kd);
    const auto index = _mm256_and_si256 (ki, _mm256_set1_epi64x (31));
    const auto t = _mm256_add_epi64 (_mm256_i64gather_epi64 ((const long long*) powerTable, index, 8), _mm256_slli_epi64 (ki, 47));
    const auto z = _mm256_fmadd_pd (_mm256_set1_pd (c0), r, _mm256_set1_pd (c1));
    const auto r2 = _mm256_mul_pd (r, r);
    auto y = _mm256_fmadd_pd (_mm256_set1_pd (c2), r, _mm256_set1_pd (1.0));
    y = _mm256_fmadd_pd (z, r2, y);
    y = _mm256_mul_pd (y, _mm256_castsi256_pd (t));
    _mm_storeu_ps (out, _mm256_cvtpd_ps (y));
    if (const int outside = outsideLanes (x); outside != 0)
        takeOutsideLanes (x, outside, out, library);
}

[[gnu::target ("avx2,fma")]] void fusedRun (const float* x, float* out, int n) noexcept
{
    runInFours (x, out, n, [] (const float* in, float* four) __attribute__ ((target ("avx2,fma"))) { fusedFour (in, four); });
}

const bool fusedAvailable = library_run::cpuRunsFused();
#endif

void runWith (LibrarySteps steps, const float* x, float* out, int n) noexcept
{
#ifdef VESKAND_LIBRARY_STEPS
    if (steps == LibrarySteps::fused && fusedAvailable)
        return fusedRun (x, out, n);
    if (steps == LibrarySteps::plain)
        return runInFours (x, out, n, [] (const float* in, float* four) { plainFour (in, four); });
#endif
    (void) steps;
    libraryRun (x, out, n);
}

// The steps the library itself takes here, if they give its bits (checked at start-up).
const LibrarySteps chosenSteps = library_run::checkedSteps (library_run::stepsOfTheLibrarysBuild(), runWith, library, -10.0f, 20.0f);
} // namespace

void exp2Run (const float* x, float* out, int n) noexcept { runWith (chosenSteps, x, out, n); }
LibrarySteps exp2RunSteps() noexcept { return chosenSteps; }
void exp2RunWith (LibrarySteps steps, const float* x, float* out, int n) noexcept { runWith (steps, x, out, n); }
} // namespace veskand::dsp
