#pragma once

#include "dsp/maths/Float4Sse.h"

#include <cstdint>
#include <type_traits>

// One formula written once for a sample and for four side by side: the effects' loops over a
// stretch take four samples at a time and the rest one by one, each lane rounding as one sample.
namespace veskand::dsp::lanes
{
template <typename V> V loadFrom (const float* p) noexcept
{
    if constexpr (std::is_same_v<V, float>)
        return *p;
    else
        return V::load (p);
}
inline void storeTo (float* p, float x) noexcept { *p = x; }
inline void storeTo (float* p, Float4Sse x) noexcept { x.store (p); }

// Runs step (i, four samples' worth) over i = 0, 4, 8 ... and step (i, one sample) over the rest.
template <typename Step> void inFours (int count, Step&& step) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        step (i, Float4Sse {});
    for (; i < count; ++i)
        step (i, 0.0f);
}

// Four linear-interpolated reads of a ring buffer (a power of two long, `mask` one less) at the
// positions `written` - `back`, each lane as one sample's read: the floor is exact, the neighbour
// wraps with the mask.
inline Float4Sse readRingFour (const float* data, int mask, __m128i written, Float4Sse back) noexcept
{
    const Float4Sse pos = Float4Sse (_mm_cvtepi32_ps (_mm_and_si128 (written, _mm_set1_epi32 (mask)))) - back;
    const auto whole = simd::floor (pos);
    alignas (16) int32_t index[4];
    _mm_store_si128 ((__m128i*) index, _mm_and_si128 (_mm_cvttps_epi32 (whole.v), _mm_set1_epi32 (mask)));
    const Float4Sse a = _mm_setr_ps (data[index[0]], data[index[1]], data[index[2]], data[index[3]]);
    const Float4Sse b = _mm_setr_ps (data[(index[0] + 1) & mask], data[(index[1] + 1) & mask], data[(index[2] + 1) & mask],
                                     data[(index[3] + 1) & mask]);
    return a + (b - a) * (pos - whole);
}
} // namespace veskand::dsp::lanes
