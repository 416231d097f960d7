#pragma once

#include "dsp/maths/Float8Avx.h"

#include <algorithm>
#include <type_traits>

// The shapes of the ten phase-distortion waves as one template, for one sample (float), four side
// by side (Float4Sse) or eight (Float8Avx); the oscillators, the sub and the editor's wave
// displays all draw them.
namespace veskand::dsp
{
// Knee warp: 0..mk maps linearly onto 0..0.5 and mk..1 onto 0.5..1.
template <typename V> inline V kneeWarp (V p, V mk) noexcept
{
    return p + simd::min ((0.5f - mk) / (1.0f - mk) * (1.0f - p), (0.5f - mk) / mk * p);
}

// The ten waves, for one sample (float), four (Float4Sse) or eight (Float8Avx): the branches of
// the shapes are selects, so every lane takes the same steps.
template <typename V> inline V pdWaveOf (int wave, V p, V dcw, float resonance) noexcept
{
    using fastmath::cos2pi;
    using fastmath::sin2pi;
    using simd::clamp;
    using simd::min;
    using simd::select;
    const V d = clamp (dcw, 0.0f, 1.0f);
    const V q = 1.0f - p;
    const V k = simd::max ((resonance - 1.0f) * d + 1.0f, V (1.0f)) * p;
    const V f = k - simd::floor (k);
    const V m = 0.5f - 0.5f * d;

    switch (wave)
    {
        case 0: // saw
            return cos2pi (kneeWarp (p, clamp (m, 0.01f, 0.5f)));

        case 1: // square
        {
            const V o = clamp (simd::sqrt (simd::sqrt (d)), 0.0f, 0.999f);
            const V t = 2.0f * p + 1.0f;
            const V s = t - simd::floor (t);
            const V h = select (p >= 0.5f, V (1.0f), V (0.0f));
            return cos2pi (0.5f * (s - min (o / (1.0f - o) * (1.0f - s), s) + h));
        }

        case 2: // pulse
        {
            const V t = clamp (d, 0.0f, 0.99f);
            return cos2pi (p - min (t / (1.0f - t) * q, p));
        }

        case 3: // sinepulse: two cosine periods per cycle
            return cos2pi (2.0f * kneeWarp (p, clamp (0.5f - 0.49f * d, 0.01f, 0.5f)));

        case 4: // halfsine
            return cos2pi (select (p < 0.5f, p, min (0.5f + (p - 0.5f) * 0.5f / clamp (m, 0.01f, 0.5f), V (1.0f))));

        case 5: // ressaw
            return 1.0f - (0.5f - 0.5f * cos2pi (f)) * 2.0f * q;

        case 6: // restriangle
        {
            const V a = select (p < 0.5f, 2.0f * p, 2.0f - 2.0f * p);
            return 2.0f * a * (0.5f * cos2pi (f) + 0.5f) - 1.0f;
        }

        case 7: // restrapezoid
            return sin2pi (f) * min (2.0f * q, V (1.0f));

        case 8: // pwm (the oscillator renders its own band-limited pulse)
            return select (p < 0.5f, V (1.0f), V (-1.0f));

        case 9: // respulse
            return cos2pi (f) * select (p < 0.5f, 1.0f - 2.0f * p, 2.0f * (p - 0.5f));

        default:
            return V (0.0f);
    }
}

// Calls f with the wave 0..9 as a compile-time constant (a std::integral_constant; any other
// index as -1, whose shape is 0), so that a loop over a run of samples takes the shape's switch
// once rather than once per group of four.
template <typename F> inline void withPdWave (int wave, F&& f) noexcept
{
    switch (wave)
    {
        case 0: f (std::integral_constant<int, 0> {}); break;
        case 1: f (std::integral_constant<int, 1> {}); break;
        case 2: f (std::integral_constant<int, 2> {}); break;
        case 3: f (std::integral_constant<int, 3> {}); break;
        case 4: f (std::integral_constant<int, 4> {}); break;
        case 5: f (std::integral_constant<int, 5> {}); break;
        case 6: f (std::integral_constant<int, 6> {}); break;
        case 7: f (std::integral_constant<int, 7> {}); break;
        case 8: f (std::integral_constant<int, 8> {}); break;
        case 9: f (std::integral_constant<int, 9> {}); break;
        default: f (std::integral_constant<int, -1> {}); break;
    }
}
// A run's host values for the shapes' groups of four: read where they lie when the run fills
// whole groups, otherwise copied into `to` (room for the padded count) with the last one repeated
// to the end of its group.
inline const float* hostValuesInGroups (const float* from, int hosts, float* to) noexcept
{
    const int paddedHosts = (hosts + 3) & ~3;
    if (hosts == paddedHosts)
        return from;
    std::copy_n (from, hosts, to);
    std::fill (to + hosts, to + paddedHosts, from[hosts - 1]);
    return to;
}
} // namespace veskand::dsp
