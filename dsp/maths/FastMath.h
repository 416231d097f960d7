#pragma once

#include "dsp/maths/Float4.h"

#include <cstdint>
#include <cstring>

// Approximations of the library's transcendental functions for the oversampled paths and the
// per-sample coefficients. Plain inline float code without tables or branches, so that the
// compiler can run several side by side. Largest errors over the ranges they are used in
// (held by a table test against the library in double precision):
//   fastExp (x)     relative 2e-7 for x in [-87, 88]; clamped outside
//   fastExp2 (x)    relative 2e-7 for x in [-126, 127]; clamped outside
//   fastLog (x)     absolute 1e-7 for x in [0.5, 2], relative 1e-7 elsewhere; positive normal x
//   fastLog1p (x)   relative 2e-7 for x in [0, 1e6]
//   fastTanh (x)    absolute 4e-7 for every x; fastTanhScaled (x, k) = k tanh (x), absolute 4e-7 |k|;
//                   fastTanhByHorner (x) the same on a grid of 400 001 points (4.1e-7 over every float)
//   cos2pi (p), sin2pi (p)  absolute 2e-7: cos and sin of 2 pi p for |p| up to 1e3 turns
//   fastTan (x)     relative 6e-7 for |x| up to 0.45 pi (a prewarp below 0.45 of the rate, and
//                   pi / 4 less one: a first-order allpass coefficient)
namespace veskand::dsp::fastmath
{
namespace detail
{
inline float fromBits (uint32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

inline uint32_t toBits (float f) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

inline float clampTo (float x, float low, float high) noexcept { return x < low ? low : (x > high ? high : x); }

// Round to the nearest integer (ties to even) for |x| < 2^22, with the float adder itself.
template <typename V> inline V roundNearest (V x) noexcept
{
    const V shifter (12582912.0f); // 1.5 x 2^23
    return (x + shifter) - shifter;
}

// 2^n for an integer-valued n in [-126, 127].
inline float powerOfTwo (float n) noexcept { return fromBits ((uint32_t) ((int32_t) n + 127) << 23); }

// e^f for |f| <= ln 2 / 2 (minimax, Cephes' expf kernel).
template <typename V> inline V expKernel (V f) noexcept
{
    const V p = ((((1.9875691500e-4f * f + 1.3981999507e-3f) * f + 8.3334519073e-3f) * f + 4.1665795894e-2f) * f
                     + 1.6666665459e-1f) * f + 5.0000001201e-1f;
    return p * (f * f) + f + 1.0f;
}

// sin (2 pi q) for |q| <= 1/4 (Taylor to the 13th power of the argument).
template <typename V> inline V sinQuarterKernel (V q) noexcept
{
    constexpr float c1 = 6.28318530717958648f;
    constexpr float c3 = -41.3417022403997f;
    constexpr float c5 = 81.6052492760750f;
    constexpr float c7 = -76.7058597530613f;
    constexpr float c9 = 42.0585301616950f;
    constexpr float c11 = -15.0946425768221f;
    constexpr float c13 = 3.81995258164148f;
    const V z = q * q;
    return q * (c1 + z * (c3 + z * (c5 + z * (c7 + z * (c9 + z * (c11 + z * c13))))));
}
} // namespace detail

inline float fastExp (float x) noexcept
{
    x = detail::clampTo (x, -87.0f, 88.0f);
    const float n = detail::roundNearest (x * 1.44269504088896341f);
    // Cody-Waite: ln 2 split so that n x the high part is exact
    const float f = (x - n * 0.693359375f) + n * 2.12194440e-4f;
    return detail::expKernel (f) * detail::powerOfTwo (n);
}

inline float fastExp2 (float x) noexcept
{
    x = detail::clampTo (x, -126.0f, 127.0f);
    const float n = detail::roundNearest (x);
    return detail::expKernel ((x - n) * 0.693147180559945309f) * detail::powerOfTwo (n);
}

inline float fastLog (float x) noexcept
{
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)); log x = e ln 2 + log m (Cephes' logf kernel)
    const uint32_t bits = detail::toBits (x);
    float e = (float) ((int32_t) (bits >> 23) - 127);
    float m = detail::fromBits ((bits & 0x007fffffu) | 0x3f800000u);
    const bool high = m > 1.41421356237f;
    m = high ? 0.5f * m : m;
    e = high ? e + 1.0f : e;
    const float f = m - 1.0f;
    const float z = f * f;
    float p = 7.0376836292e-2f;
    p = p * f - 1.1514610310e-1f;
    p = p * f + 1.1676998740e-1f;
    p = p * f - 1.2420140846e-1f;
    p = p * f + 1.4249322787e-1f;
    p = p * f - 1.6668057665e-1f;
    p = p * f + 2.0000714765e-1f;
    p = p * f - 2.4999993993e-1f;
    p = p * f + 3.3333331174e-1f;
    float y = f * z * p;
    y += -2.12194440e-4f * e;
    y += -0.5f * z;
    return (f + y) + 0.693359375f * e;
}

// log (1 + x) without losing a small x to the rounding of 1 + x: log u scaled by x / (u - 1).
inline float fastLog1p (float x) noexcept
{
    const float u = 1.0f + x;
    const float d = u - 1.0f;
    return d == 0.0f ? x : fastLog (u) * (x / d);
}

// k tanh (x) as two factors, k x / q and the numerator p, with k taken before the divide so that
// it adds nothing to a feedback loop's chain. A loop that also needs c k tanh (x) multiplies the
// first by c p, worked out while the divide runs, at the same depth.
struct TanhFactors
{
    float scaledRatio, numerator;
};

namespace detail
{
// The rational minimax of tanh on [-tanhEnd, tanhEnd] (odd degree 13 over even degree 6) as its
// denominator q and its numerator over x, p: tanh x = (x / q) p. tanh is 1 to float precision
// beyond the end. For a float or a vector of them, the same steps in the same order. It sits on
// the resonant ladders' feedback loop, so the polynomials go by pairs of terms in x^2 scaled by
// x^4 and x^8 rather than by Horner's rule.
constexpr float tanhEnd = 7.90531110763549805f;

template <typename V>
struct TanhRational
{
    V denominator, numerator;
};

template <typename V>
inline TanhRational<V> tanhRational (V x) noexcept
{
    const V z = x * x;
    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V q = (V (4.89352518554385e-03f) + V (2.26843463243900e-03f) * z) + (V (1.18534705686654e-04f) + V (1.19825839466702e-06f) * z) * z2;
    const V p = (V (4.89352455891786e-03f) + V (6.37261928875436e-04f) * z)
              + ((V (1.48572235717979e-05f) + V (5.12229709037114e-08f) * z) * z2
                 + ((V (-8.60467152213735e-11f) + V (2.00018790482477e-13f) * z) + V (-2.76076847742355e-16f) * z2) * z4);
    return { q, p };
}
} // namespace detail

inline TanhFactors fastTanhFactors (float x, float k) noexcept
{
    // k x / q starts while the numerator is still being summed
    if (x >= detail::tanhEnd)
        return { k, 1.0f };
    if (x <= -detail::tanhEnd)
        return { -k, 1.0f };
    const auto r = detail::tanhRational (x);
    return { (k * x) / r.denominator, r.numerator };
}

inline float fastTanhScaled (float x, float k) noexcept
{
    const auto f = fastTanhFactors (x, k);
    return f.scaledRatio * f.numerator;
}

inline float fastTanh (float x) noexcept { return fastTanhScaled (x, 1.0f); }

// The same rational by Horner's rule after clamping x, for the diode ladder: its self-oscillation
// at high cutoffs is chaotic, and it keeps the rounding it was held to against the stages one by one.
inline float fastTanhByHorner (float x) noexcept
{
    x = detail::clampTo (x, -detail::tanhEnd, detail::tanhEnd);
    const float x2 = x * x;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p = p * x;
    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return p / q;
}

// cos (2 pi p): p folded into half a turn around 0, then cos (2 pi a) = -sin (2 pi (a - 1/4)).
inline float cos2pi (float p) noexcept
{
    float a = p - detail::roundNearest (p);
    a = a < 0.0f ? -a : a;
    return -detail::sinQuarterKernel (a - 0.25f);
}

inline float sin2pi (float p) noexcept { return cos2pi (p - 0.25f); }

namespace detail
{
// sin and cos by their series to the 13th and 14th power; near pi / 2 the rounding of the small
// cosine sets the error. For a float or for four of them side by side (the same steps per lane).
template <typename T>
inline T tanKernel (T x) noexcept
{
    const T z = x * x;
    const T s = x * (1.0f + z * (-1.66666666666666667e-1f + z * (8.33333333333333e-3f + z * (-1.98412698412698e-4f
                + z * (2.75573192239859e-6f + z * (-2.50521083854417e-8f + z * 1.60590438368216e-10f))))));
    const T c = 1.0f + z * (-0.5f + z * (4.16666666666667e-2f + z * (-1.38888888888889e-3f + z * (2.48015873015873e-5f
                + z * (-2.75573192239859e-7f + z * (2.08767569878681e-9f + z * -1.14707455977297e-11f))))));
    return s / c;
}
} // namespace detail

inline float fastTan (float x) noexcept { return detail::tanKernel (x); }
inline Float4 fastTan (Float4 x) noexcept { return detail::tanKernel (x); }
} // namespace veskand::dsp::fastmath
