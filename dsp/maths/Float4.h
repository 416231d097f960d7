#pragma once

// Four floats side by side in one SSE register: the states of a four-stage filter stepped at once.
// SSE2 is part of every x86-64 CPU, so nothing here needs a run-time choice; elsewhere the same
// operations run on a plain array. Inline, real-time safe.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VESKAND_FLOAT4_SSE2 1
#endif

namespace veskand::dsp
{
struct Float4
{
#if VESKAND_FLOAT4_SSE2
    __m128 v = _mm_setzero_ps();

    static Float4 of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 filled (float x) noexcept { return { _mm_set1_ps (x) }; }

    // Every lane holds lane i of this one.
    template <int i>
    Float4 spread() const noexcept
    {
        return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (i, i, i, i)) };
    }
    template <int i>
    float lane() const noexcept
    {
        return _mm_cvtss_f32 (spread<i>().v);
    }
    // The sum of the lanes of this times other: lanes 0 + 2 and 1 + 3 first, then the two sums.
    float dot (Float4 other) const noexcept
    {
        const __m128 m = _mm_mul_ps (v, other.v);
        const __m128 pairs = _mm_add_ps (m, _mm_movehl_ps (m, m));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 1, 1, 1))));
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
#else
    float v[4] {};

    static Float4 of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 filled (float x) noexcept { return { { x, x, x, x } }; }

    template <int i>
    Float4 spread() const noexcept
    {
        return filled (v[i]);
    }
    template <int i>
    float lane() const noexcept
    {
        return v[i];
    }
    float dot (Float4 other) const noexcept
    {
        return (v[0] * other.v[0] + v[2] * other.v[2]) + (v[1] * other.v[1] + v[3] * other.v[3]);
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
#endif
};
} // namespace veskand::dsp
