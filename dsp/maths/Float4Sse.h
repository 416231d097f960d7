#pragma once

#include "dsp/maths/FastMath.h"

#include <emmintrin.h>

#include <cmath>

// Four floats side by side in one SSE2 register as a type with its own operators (every x86-64 CPU has it), for the per-sample
// loops that run the same formula over a run of samples. The scalar overloads beside it let one
// template hold a formula once for both a single sample and four; each operation gives the same
// bits in either form (no fused multiply-add, floor exact, selects instead of branches).
namespace veskand::dsp
{
struct Float4Sse
{
    __m128 v;

    Float4Sse() noexcept = default;
    Float4Sse (__m128 x) noexcept : v (x) {}
    Float4Sse (float x) noexcept : v (_mm_set1_ps (x)) {}

    static Float4Sse load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
};

// A lane-wise comparison result: all bits set where it holds.
struct Mask4
{
    __m128 v;
};

inline Float4Sse operator+ (Float4Sse a, Float4Sse b) noexcept { return _mm_add_ps (a.v, b.v); }
inline Float4Sse operator- (Float4Sse a, Float4Sse b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline Float4Sse operator* (Float4Sse a, Float4Sse b) noexcept { return _mm_mul_ps (a.v, b.v); }
inline Float4Sse operator/ (Float4Sse a, Float4Sse b) noexcept { return _mm_div_ps (a.v, b.v); }
inline Float4Sse operator- (Float4Sse a) noexcept { return _mm_xor_ps (a.v, _mm_set1_ps (-0.0f)); }
inline Float4Sse& operator+= (Float4Sse& a, Float4Sse b) noexcept { return a = a + b; }
inline Float4Sse& operator*= (Float4Sse& a, Float4Sse b) noexcept { return a = a * b; }

inline Mask4 operator< (Float4Sse a, Float4Sse b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Mask4 operator>= (Float4Sse a, Float4Sse b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
inline Mask4 operator<= (Float4Sse a, Float4Sse b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
inline Mask4 operator> (Float4Sse a, Float4Sse b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
// True where the lanes differ or either is NaN, as the scalar !=.
inline Mask4 operator!= (Float4Sse a, Float4Sse b) noexcept { return { _mm_cmpneq_ps (a.v, b.v) }; }
inline Mask4 operator& (Mask4 a, Mask4 b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
inline Mask4 operator| (Mask4 a, Mask4 b) noexcept { return { _mm_or_ps (a.v, b.v) }; }

namespace simd
{
// where ? a : b, lane by lane
inline Float4Sse select (Mask4 where, Float4Sse a, Float4Sse b) noexcept
{
    return _mm_or_ps (_mm_and_ps (where.v, a.v), _mm_andnot_ps (where.v, b.v));
}
inline float select (bool where, float a, float b) noexcept { return where ? a : b; }

// As std::min and std::max: the first argument unless the second is smaller (larger).
inline Float4Sse min (Float4Sse a, Float4Sse b) noexcept { return _mm_min_ps (b.v, a.v); }
inline Float4Sse max (Float4Sse a, Float4Sse b) noexcept { return _mm_max_ps (b.v, a.v); }
inline float min (float a, float b) noexcept { return b < a ? b : a; }
inline float max (float a, float b) noexcept { return a < b ? b : a; }

// As juce::jlimit (low, high, x).
template <typename V> V clamp (V x, float low, float high) noexcept { return min (max (x, V (low)), V (high)); }

inline Float4Sse abs (Float4Sse a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }
inline float abs (float a) noexcept { return std::abs (a); }

// Bit k set where lane k of the mask holds.
inline int laneBits (Mask4 m) noexcept { return _mm_movemask_ps (m.v); }

// x where it is finite, fallback where it is infinite or NaN (as finiteOr, lane by lane).
inline Float4Sse finiteOr (Float4Sse x, Float4Sse fallback) noexcept { return select ((x - x) >= Float4Sse (0.0f), x, fallback); }

// Lanes 0, 0, 1, 1 and lanes 2, 2, 3, 3 of x: values held for two samples each, as a base-rate
// value is over its two oversampled samples.
inline Float4Sse repeatLowLanes (Float4Sse x) noexcept { return _mm_unpacklo_ps (x.v, x.v); }
inline Float4Sse repeatHighLanes (Float4Sse x) noexcept { return _mm_unpackhi_ps (x.v, x.v); }

inline Float4Sse sqrt (Float4Sse a) noexcept { return _mm_sqrt_ps (a.v); }
inline float sqrt (float a) noexcept { return std::sqrt (a); }

// Exact for |x| < 2^31, which every phase and warp here is.
inline Float4Sse floor (Float4Sse x) noexcept
{
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x.v));
    return _mm_sub_ps (t, _mm_and_ps (_mm_cmpgt_ps (t, x.v), _mm_set1_ps (1.0f)));
}
inline float floor (float x) noexcept { return std::floor (x); }
} // namespace simd

namespace fastmath
{
// cos2pi and sin2pi of four phases, the same steps as the single-sample forms.
inline Float4Sse cos2pi (Float4Sse p) noexcept
{
    const Float4Sse a = simd::abs (p - detail::roundNearest (p));
    return -detail::sinQuarterKernel (a - Float4Sse (0.25f));
}

inline Float4Sse sin2pi (Float4Sse p) noexcept { return cos2pi (p - Float4Sse (0.25f)); }

namespace detail
{
inline Float4Sse powerOfTwo (Float4Sse n) noexcept
{
    const __m128i biased = _mm_add_epi32 (_mm_cvttps_epi32 (n.v), _mm_set1_epi32 (127));
    return _mm_castsi128_ps (_mm_slli_epi32 (biased, 23));
}
} // namespace detail

// fastExp of four values, the same steps as the single-value form.
inline Float4Sse fastExp (Float4Sse x) noexcept
{
    const Float4Sse low (-87.0f), high (88.0f);
    x = simd::select (x < low, low, simd::select (high < x, high, x));
    const auto n = detail::roundNearest (x * 1.44269504088896341f);
    const auto f = (x - n * 0.693359375f) + n * 2.12194440e-4f;
    return detail::expKernel (f) * detail::powerOfTwo (n);
}
} // namespace fastmath
} // namespace veskand::dsp
