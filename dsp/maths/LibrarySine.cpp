#include "dsp/maths/LibrarySine.h"

#include <cmath>

namespace veskand::dsp
{
namespace
{
using library_run::runInFours;
using library_run::takeOutsideLanes;

float library (float x) noexcept { return std::sin (x); }

void libraryRun (const float* x, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = library (x[i]);
}

#ifdef VESKAND_LIBRARY_STEPS
// n = x 2/pi rounded: x 2^24 2/pi truncated, then its low 24 bits rounded off. x - n pi/2 is then
// within pi/4 (and is x itself below 0.75, where the library leaves x unreduced).
constexpr double scaledInverseHalfPi = 0x1.45f306dc9c883p+23, halfPi = 0x1.921fb54442d18p+0;
// sin r ~ (r + s1 r^3) + (s2 + s3 r^2) r^5
constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;
// cos r ~ (c0 + c1 r^2 + c2 r^4) + (c3 + c4 r^2) r^6
constexpr double c0 = 1.0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5, c3 = -0x1.6c087e89a359dp-10,
                 c4 = 0x1.99343027bf8c3p-16;

// Outside 2^-12 <= |x| < 120, and NaN: the library's other steps (its tests on the top 12 bits,
// 0x398 and 0x42f)
int outsideLanes (__m128 x) noexcept
{
    const auto magnitude = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7fffffff));
    const auto tiny = _mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (0x39800000));
    const auto large = _mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (0x42efffff));
    return _mm_movemask_ps (_mm_castsi128_ps (_mm_or_si128 (tiny, large)));
}

__m128i quadrants (__m128i truncated) noexcept
{
    return _mm_srai_epi32 (_mm_add_epi32 (truncated, _mm_set1_epi32 (0x800000)), 24);
}

// The library's sine for an odd n and cosine for an even one, and its table for n & 2, whose
// coefficients (or sign for the sine) are the negated ones: rounding to nearest is symmetric, so
// that is the same polynomial negated.

// Two lanes in the library's steps without fused multiply-adds (each product rounded on its own).
__m128d plainTwo (__m128d x) noexcept
{
    const auto set = [] (double c) { return _mm_set1_pd (c); };
    const auto n = quadrants (_mm_cvttpd_epi32 (_mm_mul_pd (x, set (scaledInverseHalfPi))));
    const auto r = _mm_sub_pd (x, _mm_mul_pd (_mm_cvtepi32_pd (n), set (halfPi)));
    const auto r2 = _mm_mul_pd (r, r);

    const auto r3 = _mm_mul_pd (r2, r);
    const auto r5 = _mm_mul_pd (r3, r2);
    const auto sine = _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (set (s3), r2), set (s2)), r5),
                                  _mm_add_pd (_mm_mul_pd (r3, set (s1)), r));

    const auto r4 = _mm_mul_pd (r2, r2);
    const auto r6 = _mm_mul_pd (r2, r4);
    const auto c = _mm_add_pd (_mm_add_pd (_mm_mul_pd (set (c1), r2), set (c0)), _mm_mul_pd (set (c2), r4));
    const auto cosine = _mm_add_pd (c, _mm_mul_pd (_mm_add_pd (_mm_mul_pd (set (c4), r2), set (c3)), r6));

    // each lane's n in both its halves
    const auto n2 = _mm_shuffle_epi32 (n, _MM_SHUFFLE (1, 1, 0, 0));
    const auto odd = _mm_castsi128_pd (_mm_srai_epi32 (_mm_slli_epi32 (n2, 31), 31));
    const auto value = _mm_or_pd (_mm_and_pd (odd, cosine), _mm_andnot_pd (odd, sine));
    return _mm_xor_pd (value, _mm_castsi128_pd (_mm_slli_epi64 (_mm_srli_epi32 (n2, 1), 63)));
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

// Four lanes in the library's steps with its fused multiply-adds.
[[gnu::target ("avx2,fma"), gnu::always_inline]] inline void fusedFour (const float* in, float* out) noexcept
{
    const auto set = [] (double c) __attribute__ ((target ("avx2,fma"))) { return _mm256_set1_pd (c); };
    const auto x = _mm_loadu_ps (in);
    const auto xd = _mm256_cvtps_pd (x);
    const auto n = quadrants (_mm256_cvttpd_epi32 (_mm256_mul_pd (xd, set (scaledInverseHalfPi))));
    const auto r = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (n), set (halfPi), xd);
    const auto r2 = _mm256_mul_pd (r, r);

    const auto r3 = _mm256_mul_pd (r2, r);
    const auto r5 = _mm256_mul_pd (r3, r2);
    const auto sine = _mm256_fmadd_pd (r5, _mm256_fmadd_pd (r2, set (s3), set (s2)), _mm256_fmadd_pd (r3, set (s1), r));

    const auto r4 = _mm256_mul_pd (r2, r2);
    const auto r6 = _mm256_mul_pd (r2, r4);
    const auto c = _mm256_fmadd_pd (r4, set (c2), _mm256_fmadd_pd (r2, set (c1), set (c0)));
    const auto cosine = _mm256_fmadd_pd (r6, _mm256_fmadd_pd (r2, set (c4), set (c3)), c);

    const auto n64 = _mm256_cvtepi32_epi64 (n);
    const auto value = _mm256_blendv_pd (sine, cosine, _mm256_castsi256_pd (_mm256_slli_epi64 (n64, 63)));
    const auto negated = _mm256_xor_pd (value, _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_srli_epi64 (n64, 1), 63)));
    _mm_storeu_ps (out, _mm256_cvtpd_ps (negated));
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

void sineRun (const float* x, float* out, int n) noexcept { runWith (chosenSteps, x, out, n); }
LibrarySteps sineRunSteps() noexcept { return chosenSteps; }
void sineRunWith (LibrarySteps steps, const float* x, float* out, int n) noexcept { runWith (steps, x, out, n); }
} // namespace veskand::dsp
