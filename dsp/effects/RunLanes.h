#pragma once

#include "dsp/maths/Float4Sse.h"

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
} // namespace veskand::dsp::lanes
