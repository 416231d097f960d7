#pragma once

#include <cstring>

// Four floats side by side in one vector register, for blocks that run the same step over
// independent lanes (the bands of a split). The compiler's vector extension lowers it to SSE2 on
// x86 and to the matching instructions elsewhere; each lane rounds exactly as the same scalar
// expression would, so a laned block gives its scalar form's results to the bit.
namespace veskand::dsp
{
typedef float Float4 __attribute__ ((vector_size (16)));
// Eight such lanes in one AVX register: only for functions built for AVX (chosen at run time),
// which take the fast maths' templates over it.
typedef float Float8 __attribute__ ((vector_size (32)));

inline Float4 float4 (float a, float b, float c, float d) noexcept { return Float4 { a, b, c, d }; }
inline Float4 broadcast (float v) noexcept { return Float4 { v, v, v, v }; }
inline float lane (Float4 v, int k) noexcept { return v[k]; }
// The lanes of v in the order given (lane a first), as one shuffle within the register.
template <int a, int b, int c, int d> inline Float4 shuffle (Float4 v) noexcept
{
    typedef int Int4 __attribute__ ((vector_size (16)));
    return __builtin_shuffle (v, Int4 { a, b, c, d });
}
// Lane k of v in all four lanes.
template <int k> inline Float4 broadcastLane (Float4 v) noexcept { return shuffle<k, k, k, k> (v); }
inline void setLane (Float4& v, int k, float value) noexcept { v[k] = value; }
// The sum of the lanes of a times b: lanes 0 + 2 and 1 + 3 first, then the two sums.
inline float dot (Float4 a, Float4 b) noexcept
{
    const Float4 m = a * b;
    return (m[0] + m[2]) + (m[1] + m[3]);
}
} // namespace veskand::dsp
