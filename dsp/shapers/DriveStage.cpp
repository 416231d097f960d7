#include "dsp/shapers/DriveStage.h"

#include <algorithm>
#include <cmath>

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

std::array<float, DriveStage::numModes> oneHot (int mode)
{
    std::array<float, DriveStage::numModes> weights {};
    if (mode >= 0 && mode < DriveStage::numModes)
        weights[(size_t) mode] = 1.0f;
    return weights;
}

float gainOf (float dB) { return std::pow (10.0f, dB / 20.0f); }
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

// Diode pair against a series resistance, solved for the junction voltage v at drive voltage u:
//   (v - u) + Is ((e^(v/Vt) - 1) - 0.7 (e^(-v/Vt) - 1)) = 0
// The weaker reverse diode makes the negative half break later than the positive one. Newton's
// method starts on the conducting diode's own curve, which lies on the far side of the root from
// the linear part, so every step moves towards the root without overshooting; three steps from
// there land within 1e-8 of it over the whole range. Solves n independent inputs side by side,
// step by step, so that their divisions and exponentials overlap instead of waiting on each other.
void diodeJunctions (const float* u, float* v, int n)
{
    constexpr float saturation = 0.1f;    // Is, relative to the series resistance
    constexpr float inverseVt = 38.461536f;
    constexpr float reverseRatio = 0.7f;

    for (int k = 0; k < n; ++k)
        v[k] = u[k] >= 0.0f ? std::log1p (u[k] / saturation) / inverseVt
                            : -std::log1p (-u[k] / (reverseRatio * saturation)) / inverseVt;
    for (int iteration = 0; iteration < 3; ++iteration)
    {
        float e[DriveStage::maxSideBySide];
        for (int k = 0; k < n; ++k)
            e[k] = std::exp (std::clamp (inverseVt * v[k], -30.0f, 30.0f));
        for (int k = 0; k < n; ++k)
        {
            const float eReverse = reverseRatio / e[k];
            const float f = (v[k] - u[k]) + saturation * ((e[k] - 1.0f) - (eReverse - reverseRatio));
            const float slope = 1.0f + saturation * inverseVt * (e[k] + eReverse);
            v[k] -= f / slope;
        }
    }
}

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
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    lastInput = lastOutput = 0.0f;
    fadeRemaining = 0;
    fadeLength = std::max (1, (int) std::lround (0.005 * rate));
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
    return true;
}

void DriveStage::requestMode (int newMode)
{
    if (newMode == mode)
    {
        hasPending = false;
    }
    else if (fadeRemaining < 1)
    {
        fromWeights = oneHot (mode);
        mode = newMode;
        fadeRemaining = fadeLength;
    }
    else
    {
        pendingMode = newMode;
        hasPending = true;
    }
}

void DriveStage::endModeFade()
{
    fromWeights = oneHot (mode);
    fadeRemaining = 0;
    hasPending = false;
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

void DriveStage::processSideBySide (DriveStage* const* stages, float* x, int count)
{
    // the steady diode stages are gathered and solved together; any other runs on its own
    int lanes[maxSideBySide];
    int n = 0;
    for (int k = 0; k < std::min (count, maxSideBySide); ++k)
    {
        auto& stage = *stages[k];
        if (stage.mode == 1 && stage.fadeRemaining <= 0 && stage.driveGain > cleanGain)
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

float DriveStage::processDriven (float x)
{
    if (fadeRemaining <= 0)
    {
        const float y = shape (mode, x);
        lastOutput = y;
        lastInput = x;
        return y;
    }

    // linear crossfade from the outgoing mode, slew-limited so the switch never steps
    const float incoming = shape (mode, x);
    float outgoing = 0.0f;
    for (int k = 0; k < numModes; ++k)
        if (fromWeights[(size_t) k] > 0.0f)
            outgoing += shape (k, x) * fromWeights[(size_t) k];

    const float t = 1.0f - (float) fadeRemaining / (float) fadeLength;
    float y = (1.0f - t) * outgoing + t * incoming;
    y = std::clamp (y, lastOutput - slewDuringFade, lastOutput + slewDuringFade);
    lastInput = x;
    lastOutput = y;

    const bool fadeEnds = fadeRemaining == 1;
    --fadeRemaining;
    if (fadeEnds && hasPending)
    {
        hasPending = false;
        if (pendingMode != mode)
        {
            fromWeights = oneHot (mode);
            mode = pendingMode;
            fadeRemaining = fadeLength;
        }
    }
    return y;
}
} // namespace veskand::dsp
