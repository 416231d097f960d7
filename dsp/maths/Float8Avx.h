#pragma once

#include "dsp/maths/Float4Sse.h"
#include "dsp/maths/VectorState.h"

#include <immintrin.h>

// Eight floats side by side in one AVX register, for the sources' wave shapes on CPUs that have
// it (wideVectorsAvailable()): the shapes' loops run out of instructions before they run out of
// latency, so eight samples per instruction halve them. Every operation takes Float4Sse's steps
// lane by lane (no fused multiply-add, the same floor and operand order), so the bits are the
// same. Everything here is compiled for AVX alone: only code built for it, as a function marked
// [[gnu::target ("avx"), gnu::flatten]] that takes these inline, may use the type.
namespace veskand::dsp
{
struct Float8Avx
{
    __m256 v;

    Float8Avx() noexcept = default;
    [[gnu::target ("avx")]] Float8Avx (__m256 x) noexcept : v (x) {}
    [[gnu::target ("avx")]] Float8Avx (float x) noexcept : v (_mm256_set1_ps (x)) {}

    [[gnu::target ("avx")]] static Float8Avx load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    [[gnu::target ("avx")]] void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
};

struct Mask8Avx
{
    __m256 v;
};

[[gnu::target ("avx")]] inline Float8Avx operator+ (Float8Avx a, Float8Avx b) noexcept { return _mm256_add_ps (a.v, b.v); }
[[gnu::target ("avx")]] inline Float8Avx operator- (Float8Avx a, Float8Avx b) noexcept { return _mm256_sub_ps (a.v, b.v); }
[[gnu::target ("avx")]] inline Float8Avx operator* (Float8Avx a, Float8Avx b) noexcept { return _mm256_mul_ps (a.v, b.v); }
[[gnu::target ("avx")]] inline Float8Avx operator/ (Float8Avx a, Float8Avx b) noexcept { return _mm256_div_ps (a.v, b.v); }
[[gnu::target ("avx")]] inline Float8Avx operator- (Float8Avx a) noexcept { return _mm256_xor_ps (a.v, _mm256_set1_ps (-0.0f)); }

// the same predicates as Float4Sse's, NaN included
[[gnu::target ("avx")]] inline Mask8Avx operator< (Float8Avx a, Float8Avx b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OS) }; }
[[gnu::target ("avx")]] inline Mask8Avx operator>= (Float8Avx a, Float8Avx b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GE_OS) }; }
[[gnu::target ("avx")]] inline Mask8Avx operator<= (Float8Avx a, Float8Avx b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_LE_OS) }; }
[[gnu::target ("avx")]] inline Mask8Avx operator> (Float8Avx a, Float8Avx b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OS) }; }
[[gnu::target ("avx")]] inline Mask8Avx operator!= (Float8Avx a, Float8Avx b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_NEQ_UQ) }; }
[[gnu::target ("avx")]] inline Mask8Avx operator& (Mask8Avx a, Mask8Avx b) noexcept { return { _mm256_and_ps (a.v, b.v) }; }
[[gnu::target ("avx")]] inline Mask8Avx operator| (Mask8Avx a, Mask8Avx b) noexcept { return { _mm256_or_ps (a.v, b.v) }; }

namespace simd
{
[[gnu::target ("avx")]] inline Float8Avx select (Mask8Avx where, Float8Avx a, Float8Avx b) noexcept { return _mm256_blendv_ps (b.v, a.v, where.v); }
[[gnu::target ("avx")]] inline Float8Avx min (Float8Avx a, Float8Avx b) noexcept { return _mm256_min_ps (b.v, a.v); }
[[gnu::target ("avx")]] inline Float8Avx max (Float8Avx a, Float8Avx b) noexcept { return _mm256_max_ps (b.v, a.v); }
// the template clamp's steps; its unqualified calls would not find the overloads above
[[gnu::target ("avx")]] inline Float8Avx clamp (Float8Avx x, float low, float high) noexcept { return min (max (x, Float8Avx (low)), Float8Avx (high)); }
[[gnu::target ("avx")]] inline Float8Avx abs (Float8Avx a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v); }
[[gnu::target ("avx")]] inline Float8Avx sqrt (Float8Avx a) noexcept { return _mm256_sqrt_ps (a.v); }
// Float4Sse's floor step for step, down to the sign of a zero
[[gnu::target ("avx")]] inline Float8Avx floor (Float8Avx x) noexcept
{
    const __m256 t = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (x.v));
    return _mm256_sub_ps (t, _mm256_and_ps (_mm256_cmp_ps (t, x.v, _CMP_GT_OS), _mm256_set1_ps (1.0f)));
}
} // namespace simd

namespace fastmath
{
[[gnu::target ("avx")]] inline Float8Avx cos2pi (Float8Avx p) noexcept
{
    const Float8Avx a = simd::abs (p - detail::roundNearest (p));
    return -detail::sinQuarterKernel (a - Float8Avx (0.25f));
}

[[gnu::target ("avx")]] inline Float8Avx sin2pi (Float8Avx p) noexcept { return cos2pi (p - Float8Avx (0.25f)); }
} // namespace fastmath
} // namespace veskand::dsp
