#pragma once

#include "dsp/maths/FastMath.h"

#include <algorithm>
#include <cmath>

// Small conversions the engine's blocks share: finite values, the smoothstep of every fade, level
// in decibels, the length of a 5 ms switch fade, and the prewarp of a corner frequency kept below
// 0.45 of the rate so that its tangent stays finite. Inline, real-time safe.
namespace veskand::dsp
{
inline float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }

// Takes a setting into field, clamped to low..high, when it is finite and moved by at least
// tolerance; says whether it did, so the caller recomputes only what depends on it.
inline bool storeIfMoved (float& field, float value, float low, float high, float tolerance = 1.0e-6f) noexcept
{
    if (! std::isfinite (value))
        return false;
    const auto v = std::clamp (value, low, high);
    if (std::abs (v - field) < tolerance)
        return false;
    field = v;
    return true;
}

// 0 .. 1 onto 0 .. 1 with zero slope at both ends: a fade shaped by it has no corner.
inline float smoothstep (float x) noexcept { return (3.0f - 2.0f * x) * x * x; }

inline float decibelsToGain (float dB) noexcept { return std::pow (10.0f, dB / 20.0f); }

// Switches and models fade over 5 ms (at least one sample; 44.1 kHz without a usable rate).
inline int switchFadeLength (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    return std::max (1, (int) std::lround (0.005 * rate));
}

// A corner frequency kept within 20 Hz .. 0.45 of the rate (a NaN sits at 20 Hz).
inline double cornerWithinRate (double hz, double sampleRate) noexcept
{
    return hz > 20.0 ? std::min (hz, 0.45 * sampleRate) : 20.0;
}

// tan (pi f / fs) of the kept corner: the gain of a trapezoidal integrator at that corner.
inline float prewarpedGain (double hz, double sampleRate) noexcept
{
    return fastmath::fastTan ((float) (3.14159265358979323846 * cornerWithinRate (hz, sampleRate) / sampleRate));
}
} // namespace veskand::dsp
