#include "dsp/shapers/DriveStage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace veskand::dsp
{
namespace
{
constexpr float cleanGain = DriveStage::cleanGain;
// The shaper fades in over the first decibel of drive, so that a drive swept through 0 dB changes
// the level continuously instead of jumping onto the shaper's curve.
constexpr float fadeInDb = 1.0f;
// Within this input step the antiderivative quotient is replaced by the curve itself.
constexpr float softStepLimit = 0.001f;
constexpr float foldStepLimit = 1.0e-4f;
constexpr float slewDuringFade = 0.3f;

float gainOf (float dB) { return decibelsToGain (dB); }
float wetOf (float dB) { return std::clamp (dB / fadeInDb, 0.0f, 1.0f); }

float softCurve (float a, float x) { return std::tanh (a * x) / a; }

// ln cosh v = |v| + ln(1 + e^(-2|v|)) - ln 2: the antiderivative of tanh. Only this tail is
// evaluated; the |v| part is subtracted exactly below.
float logCoshTail (float v) { return std::log1p (std::exp (-2.0f * std::abs (v))); }

// First-order antiderivative form of tanh(a x) / a between the previous and this input:
// (ln cosh u - ln cosh u1) / (a (u - u1)). For inputs of one sign the |v| parts differ by exactly
// u - u1, so the quotient is split to keep float precision at high drive.
float softAntiderivative (float a, float x, float previousX)
{
    const float u = a * x, u1 = a * previousX;
    const float step = u - u1;
    if (std::abs (step) < softStepLimit)
        return softCurve (a, x);
    const float tails = logCoshTail (u) - logCoshTail (u1);
    const bool sameSign = (u >= 0.0f) == (u1 >= 0.0f);
    const float slope = sameSign ? (u >= 0.0f ? 1.0f : -1.0f) + tails / step
                                 : (std::abs (u) - std::abs (u1) + tails) / step;
    return slope / a;
}

// The table of the diode solution: 16 cubic segments per octave of 1 + |s|, over 14 octaves.
constexpr int diodeSegmentsPerOctaveBits = 4;
constexpr int diodeOctaves = 14;
constexpr int diodeSegments = diodeOctaves << diodeSegmentsPerOctaveBits;
constexpr float diodeTableEnd = (float) (1 << diodeOctaves) - 1.0f; // the largest |s| it holds

// The diode pair in the form y + K sinh y = s (see diodeJunctions).
constexpr double diodeK = 6.435845946060262;   // 2 sqrt (0.7) Is / Vt
constexpr float diodeShift = 0.17833747f;      // h = ln (1 / 0.7) / 2
constexpr float diodeInverseVt = 38.461536f;
constexpr float diodeSOffset = 1.33218355f;    // 0.3 Is / Vt + h
constexpr float diodeLogHalfK = 1.16873611f;   // ln (K / 2)

struct alignas (16) DiodeSegment
{
    float c0, c1, c2, c3; // cubic in the segment's share t: ((c3 t + c2) t + c1) t + c0
};

double solveDiodeExactly (double s)
{
    double y = std::asinh (s / diodeK);
    for (int i = 0; i < 100; ++i)
        y -= (y + diodeK * std::sinh (y) - s) / (1.0 + diodeK * std::cosh (y));
    return y;
}

// Cubic Hermite segments through the exact solution and its slope, made once (outside the audio
// thread: DriveStage::prepare asks for it first).
const std::array<DiodeSegment, diodeSegments>& diodeTable()
{
    static const std::array<DiodeSegment, diodeSegments> table = []
    {
        std::array<DiodeSegment, diodeSegments> segments {};
        constexpr int perOctave = 1 << diodeSegmentsPerOctaveBits;
        for (int i = 0; i < diodeSegments; ++i)
        {
            const int octave = i / perOctave, step = i % perOctave;
            const double w0 = std::ldexp (1.0 + (double) step / perOctave, octave);
            const double w1 = std::ldexp (1.0 + (double) (step + 1) / perOctave, octave);
            const double y0 = solveDiodeExactly (w0 - 1.0), y1 = solveDiodeExactly (w1 - 1.0);
            const double d0 = (w1 - w0) / (1.0 + diodeK * std::cosh (y0));
            const double d1 = (w1 - w0) / (1.0 + diodeK * std::cosh (y1));
            segments[(size_t) i] = { (float) y0, (float) d0, (float) (3.0 * (y1 - y0) - 2.0 * d0 - d1),
                                     (float) (2.0 * (y0 - y1) + d0 + d1) };
        }
        return segments;
    }();
    return table;
}
} // namespace

namespace
{
constexpr int diodeShareBits = 23 - diodeSegmentsPerOctaveBits;
constexpr float diodeToShare = 1.0f / (float) (1 << diodeShareBits);

// One junction voltage from the table, for s with |s| within it (beyond, the table's end).
inline float tableJunction (const DiodeSegment* segments, float s) noexcept
{
    const float a = std::min (std::abs (s), diodeTableEnd);
    uint32_t bits;
    const float w = 1.0f + a;
    std::memcpy (&bits, &w, sizeof bits);
    const uint32_t above = bits - 0x3f800000u;
    const auto index = std::min ((int) (above >> diodeShareBits), diodeSegments - 1);
    const float t = (float) (above & ((1u << diodeShareBits) - 1u)) * diodeToShare;
    const auto& c = segments[index];
    const float y = ((c.c3 * t + c.c2) * t + c.c1) * t + c.c0;
    return (std::copysign (y, s) - diodeShift) / diodeInverseVt;
}

// One junction voltage for s with |s| beyond the table.
inline float omegaJunction (float s) noexcept
{
    // omega (x) = x - L + L / x + L (L - 2) / (2 x^2) + ..., L = ln x
    const float x = std::abs (s) + diodeLogHalfK;
    const float L = fastmath::fastLog (x);
    const float y = L - diodeLogHalfK - L / x - L * (L - 2.0f) / (2.0f * x * x);
    return (std::copysign (y, s) - diodeShift) / diodeInverseVt;
}

inline float diodeS (float u) noexcept { return diodeInverseVt * u + diodeSOffset; }
} // namespace

// Diode pair against a series resistance, solved for the junction voltage v at drive voltage u:
//   (v - u) + Is ((e^(v/Vt) - 1) - 0.7 (e^(-v/Vt) - 1)) = 0
// The weaker reverse diode makes the negative half break later than the positive one. With
// y = v / Vt + h and h = ln (1 / 0.7) / 2 the two exponentials become one hyperbolic sine:
//   y + K sinh y = s,  K = 2 sqrt (0.7) Is / Vt,  s = (u + 0.3 Is) / Vt + h,
// whose solution is odd in s. Where one diode alone conducts (|s| beyond 16383, the other's
// current below 1e-7 of it) the solution is the Wright omega one, |y| = |s| - omega (|s| + ln (K/2)),
// taken from omega's asymptotic series. Nearer zero both diodes count and there is no closed
// form: the solution is read from cubic segments fitted to the exact one, indexed by the float
// bits of 1 + |s| (16 per octave). Explicit, branch-free over the lanes, and as accurate as
// converged Newton steps in float (within 3e-8 V over the drive range).
void diodeJunctions (const float* u, float* v, int n) noexcept
{
    const auto* segments = diodeTable().data();
    bool beyondTable = false;

    for (int k = 0; k < n; ++k)
    {
        const float s = diodeS (u[k]);
        beyondTable = beyondTable || std::abs (s) > diodeTableEnd;
        v[k] = tableJunction (segments, s);
    }

    if (! beyondTable)
        return;
    for (int k = 0; k < n; ++k)
    {
        const float s = diodeS (u[k]);
        if (std::abs (s) > diodeTableEnd)
            v[k] = omegaJunction (s);
    }
}

namespace
{
// The junction voltage rises at this rate for small drive voltages; dividing by it gives the
// clipper unity slope at rest, so the 0.9 below is the stage's small-signal gain.
constexpr float diodeRestSlope = 1.0f / (1.0f + 0.1f * 38.461536f * 1.7f);

float diodeDriveVoltage (float a, float x) { return 0.5f * a * x; }
float diodeOutput (float a, float v) { return 2.0f / std::max (a, 1.0f) * (v / diodeRestSlope) * 0.9f; }

float diodeCurve (float a, float x)
{
    const float u = diodeDriveVoltage (a, x);
    float v;
    diodeJunctions (&u, &v, 1);
    return diodeOutput (a, v);
}

float foldPreGain (float a) { return (a - 1.0f) * 6.0f + 1.0f; }
float foldCurve (float a, float x) { return 0.7f * std::sin (foldPreGain (a) * x); }

// First-order antiderivative form of 0.7 sin(g x): 0.7 (cos u1 - cos u) / (u - u1), written as
// 0.7 sin(mid) sin(half) / half, which has no cancellation between the two cosines.
float foldAntiderivative (float a, float x, float previousX)
{
    const float g = foldPreGain (a);
    const float u = g * x, u1 = g * previousX;
    if (std::abs (u - u1) < foldStepLimit)
        return foldCurve (a, x);
    const float half = 0.5f * (u - u1);
    return 0.7f * std::sin (0.5f * (u + u1)) * std::sin (half) / half;
}
} // namespace

float driveTransferCurve (int mode, float driveDb, float x)
{
    const float dB = std::isfinite (driveDb) ? std::clamp (driveDb, 0.0f, DriveStage::maxDriveDb) : 0.0f;
    const float a = gainOf (dB);
    if (a <= cleanGain)
        return x;

    float y = x;
    switch (mode)
    {
        case 0: y = softCurve (a, x); break;
        case 1: y = diodeCurve (a, x); break;
        case 2: y = foldCurve (a, x); break;
        default: return x;
    }
    return x + (y - x) * wetOf (dB);
}

void DriveStage::prepare (double sampleRate)
{
    diodeTable(); // made here rather than on the audio thread
    lastInput = lastOutput = 0.0f;
    const int mode = modeFade.current();
    modeFade.prepare (sampleRate);
    modeFade.snap (mode);
}

void DriveStage::reset()
{
    lastInput = lastOutput = 0.0f;
    endModeFade();
}

bool DriveStage::setDriveDb (float dB)
{
    dB = std::isfinite (dB) ? std::clamp (dB, 0.0f, maxDriveDb) : 0.0f;
    if (std::abs (dB - driveDb) < 0.001f)
        return false;
    driveDb = dB;
    driveGain = gainOf (dB);
    wet = wetOf (dB);
    // the same roundings as diodeDriveVoltage and diodeOutput take first
    diodeInputScale = 0.5f * driveGain;
    diodeOutputScale = 2.0f / std::max (driveGain, 1.0f);
    return true;
}

float DriveStage::shape (int shapeMode, float x) const
{
    const float a = driveGain;
    if (a <= cleanGain)
        return x;

    float y = x;
    switch (shapeMode)
    {
        case 0: y = softAntiderivative (a, x, lastInput); break;
        case 1: y = diodeCurve (a, x); break; // memoryless: no antiderivative form
        case 2: y = foldAntiderivative (a, x, lastInput); break;
        default: return x;
    }
    return x + (y - x) * wet;
}

void DriveStage::solveSideBySide (DriveStage* const* stages, float* x, int count)
{
    // the steady diode stages are gathered and solved together; any other runs on its own
    int lanes[maxSideBySide];
    int n = 0;
    for (int k = 0; k < std::min (count, maxSideBySide); ++k)
    {
        auto& stage = *stages[k];
        if (stage.isSteadyDiode())
            lanes[n++] = k;
        else
            x[k] = stage.process (x[k]);
    }
    if (n == 0)
        return;

    // what process would do for each of them
    float u[maxSideBySide], v[maxSideBySide];
    for (int j = 0; j < n; ++j)
        u[j] = diodeDriveVoltage (stages[lanes[j]]->driveGain, x[lanes[j]]);
    diodeJunctions (u, v, n);
    for (int j = 0; j < n; ++j)
    {
        auto& stage = *stages[lanes[j]];
        const float in = x[lanes[j]];
        const float y = in + (diodeOutput (stage.driveGain, v[j]) - in) * stage.wet;
        stage.lastOutput = y;
        stage.lastInput = in;
        x[lanes[j]] = y;
    }
}

// The steps of solveSideBySide for each stage, with the drive's factors worked out beforehand.
void DriveStage::solveSteadyDiodes (DriveStage* const* stages, float* x, int count)
{
    if (count > 2)
    {
        for (int k = 0; k < count; k += 4)
            solveFourDiodes (stages + k, x + k, std::min (4, count - k));
        return;
    }
    for (int k = 0; k < count; ++k)
        x[k] = stages[k]->solveSteadyDiode (x[k]);
}

float DriveStage::solveSteadyDiode (float in) noexcept
{
    const float s = diodeS (diodeInputScale * in);
    const float v = std::abs (s) > diodeTableEnd ? omegaJunction (s) : tableJunction (diodeTable().data(), s);
    const float y = in + (diodeOutputScale * (v / diodeRestSlope) * 0.9f - in) * wet;
    lastOutput = y;
    lastInput = in;
    return y;
}

namespace
{
// Every lane takes the scalar steps (tableJunction, then the output and the mix) to the bit;
// only the lookup is one lane at a time.
inline Float4 solveLanes (Float4 x, const DriveStage::DiodeLanes& lanes, const DiodeSegment* segments) noexcept
{
    const __m128 input = (__m128) x;
    const __m128 s = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (diodeInverseVt), _mm_mul_ps ((__m128) lanes.inputScale, input)),
                                 _mm_set1_ps (diodeSOffset));
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 magnitude = _mm_andnot_ps (signBit, s);
    const __m128 end = _mm_set1_ps (diodeTableEnd);
    // std::min (|s|, end): the end only where it is smaller, so a NaN stays
    const __m128 a = _mm_min_ps (end, magnitude);
    const int beyond = _mm_movemask_ps (_mm_cmpgt_ps (magnitude, end));

    const __m128i above = _mm_sub_epi32 (_mm_castps_si128 (_mm_add_ps (_mm_set1_ps (1.0f), a)), _mm_set1_epi32 (0x3f800000));
    const __m128 t = _mm_mul_ps (_mm_cvtepi32_ps (_mm_and_si128 (above, _mm_set1_epi32 ((1 << diodeShareBits) - 1))),
                                 _mm_set1_ps (diodeToShare));
    // The segments' byte offsets, the last segment's at the table's end and beyond (a NaN), as
    // tableJunction takes them. Every index fits in 16 bits, so that a minimum of the 16-bit
    // halves is the minimum of the lanes.
    static_assert (sizeof (DiodeSegment) == 16 && ((0x7fffffff - 0x3f800000) >> diodeShareBits) < 0x8000);
    const __m128i index = _mm_srli_epi32 (above, diodeShareBits);
    const __m128i offset = _mm_slli_epi32 (_mm_min_epi16 (index, _mm_set1_epi32 (diodeSegments - 1)), 4);
    const auto* base = reinterpret_cast<const char*> (segments);
    const auto segment = [base] (__m128i lane) { return _mm_load_ps (reinterpret_cast<const float*> (base + (uint32_t) _mm_cvtsi128_si32 (lane))); };
    __m128 c0 = segment (offset), c1 = segment (_mm_shuffle_epi32 (offset, 0x55)), c2 = segment (_mm_shuffle_epi32 (offset, 0xaa)),
           c3 = segment (_mm_shuffle_epi32 (offset, 0xff));
    _MM_TRANSPOSE4_PS (c0, c1, c2, c3);
    const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, t), c2), t), c1), t), c0);
    const __m128 signedY = _mm_or_ps (_mm_andnot_ps (signBit, y), _mm_and_ps (signBit, s));
    __m128 v = _mm_div_ps (_mm_sub_ps (signedY, _mm_set1_ps (diodeShift)), _mm_set1_ps (diodeInverseVt));
    if (beyond != 0)
    {
        alignas (16) float sLanes[4], vLanes[4];
        _mm_store_ps (sLanes, s);
        _mm_store_ps (vLanes, v);
        for (int k = 0; k < 4; ++k)
            if ((beyond & (1 << k)) != 0)
                vLanes[k] = omegaJunction (sLanes[k]);
        v = _mm_load_ps (vLanes);
    }

    const __m128 out = _mm_mul_ps (_mm_mul_ps ((__m128) lanes.outputScale, _mm_div_ps (v, _mm_set1_ps (diodeRestSlope))), _mm_set1_ps (0.9f));
    return (Float4) _mm_add_ps (input, _mm_mul_ps (_mm_sub_ps (out, input), (__m128) lanes.wet));
}
} // namespace

Float4 DriveStage::solveDiodeLanes (Float4 x, const DiodeLanes& lanes) noexcept
{
    return solveLanes (x, lanes, diodeTable().data());
}

void DriveStage::solveDiodeLanes (const Float4 (&x)[3], const DiodeLanes (&lanes)[3], Float4 (&y)[3]) noexcept
{
    const auto* segments = diodeTable().data();
    for (int k = 0; k < 3; ++k)
        y[k] = solveLanes (x[k], lanes[k], segments);
}

// Up to four steady diode stages as the lanes of one vector.
void DriveStage::solveFourDiodes (DriveStage* const* stages, float* x, int count)
{
    const DriveStage unused;
    const auto stage = [&] (int k) -> const DriveStage& { return k < count ? *stages[k] : unused; };
    const auto lanes = lanesOf (stage (0), stage (1), stage (2), stage (3));
    const Float4 in = float4 (x[0], count > 1 ? x[1] : 0.0f, count > 2 ? x[2] : 0.0f, count > 3 ? x[3] : 0.0f);
    const Float4 y = solveDiodeLanes (in, lanes);
    for (int k = 0; k < count; ++k)
    {
        stages[k]->rememberLane (in[k], y[k]);
        x[k] = y[k];
    }
}

float DriveStage::processDriven (float x)
{
    if (! modeFade.isFading())
    {
        const float y = shape (modeFade.current(), x);
        lastOutput = y;
        lastInput = x;
        return y;
    }

    // crossfade from the outgoing mode, slew-limited so the switch never steps
    const float incoming = shape (modeFade.current(), x);
    const float outgoing = shape (modeFade.previous(), x);
    const float w = modeFade.incomingWeight();
    float y = (1.0f - w) * outgoing + w * incoming;
    y = std::clamp (y, lastOutput - slewDuringFade, lastOutput + slewDuringFade);
    lastInput = x;
    lastOutput = y;
    modeFade.advance();
    return y;
}
} // namespace veskand::dsp
