#pragma once

#include "dsp/filters/DcBlocker.h"

#include <algorithm>
#include <cmath>

// Mono-low: splits a stereo sample into mid and side and high-passes the side, so that the lows
// of a wide sound sum to mono. Inline, real-time safe; the side filter is the caller's DcBlocker.
namespace veskand::dsp
{
struct MidSide
{
    float mid = 0.0f;
    float side = 0.0f;
};

// `amount` blends from the untouched side (0) to the high-passed side (1), at the filter's corner.
inline MidSide monoLowSample (DcBlocker& sideFilter, float left, float right, float amount) noexcept
{
    MidSide out;
    out.mid = (left + right) * 0.5f;
    const auto side = (left - right) * 0.5f;
    out.side = side + (sideFilter.process (side) - side) * std::clamp (amount, 0.0f, 1.0f);
    return out;
}

// The corner follows `frequencyHz`; the exponential is only paid when it moved.
inline void followMonoLowCorner (DcBlocker& sideFilter, float frequencyHz) noexcept
{
    if (std::abs (frequencyHz - sideFilter.cutoff) > 1.0e-4f)
        sideFilter.setCutoff (frequencyHz);
}

// One sample, the corner handed in every sample.
inline MidSide applyMonoLow (DcBlocker& sideFilter, float left, float right, float amount, float frequencyHz) noexcept
{
    followMonoLowCorner (sideFilter, frequencyHz);
    return monoLowSample (sideFilter, left, right, amount);
}
} // namespace veskand::dsp
