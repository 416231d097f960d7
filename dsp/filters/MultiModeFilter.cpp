#include "dsp/filters/MultiModeFilter.h"

#include <algorithm>
#include <cmath>

namespace veskand::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float halfPi = 1.5707963f;

double validRate (double rate) { return rate > 0.0 ? rate : 44100.0; }

// Corners stay below 0.45 of the rate so the prewarping tangent stays finite.
float cornerHz (float hz, double rate) { return (float) std::clamp ((double) hz, 20.0, 0.45 * rate); }

float prewarpedGain (float hz, double rate) { return (float) std::tan (pi * cornerHz (hz, rate) / rate); }

// Trapezoidal (TPT) one-pole low-pass with G = g / (1 + g); s is the integrator state.
float onePole (float input, float& s, float G)
{
    const float v = (input - s) * G;
    const float y = v + s;
    s = y + v;
    return y;
}
} // namespace

void MultiModeFilter::prepare (double sampleRate)
{
    const double rate = validRate (sampleRate);
    ladder = FourPole {};
    state = FourPole {};
    diode = DiodeLadder {};
    ladder.sampleRate = state.sampleRate = diode.sampleRate = rate;

    phase.sampleRate = rate;
    phase.feedbackState = 0.0f;
    phase.states = {};

    // recompute from the last settings exactly as the setters would, past their tolerances
    const float cutoff = lastCutoff, resonance = lastResonance;
    lastCutoff = -1.0f;
    lastResonance = -1.0f;
    setCutoff (cutoff);
    setResonance (resonance);

    fadeLength = std::max (1, (int) std::lround (0.005 * rate));
    fadeRemaining = 0;
    hasPending = false;
}

void MultiModeFilter::reset()
{
    for (auto* fourPole : { &ladder, &state })
        fourPole->s1 = fourPole->s2 = fourPole->s3 = fourPole->s4 = 0.0f;
    diode.s1 = diode.s2 = diode.s3 = diode.s4 = 0.0f;
    diode.lowState = 0.0f;
    phase.feedbackState = 0.0f;
    phase.states = {};
    endModelFade();
}

bool MultiModeFilter::setCutoff (float hz)
{
    if (! std::isfinite (hz) || std::abs (hz - lastCutoff) < 0.001f)
        return false;
    lastCutoff = hz;
    // the three ladders always share one rate, so they share one tangent
    tuneLadders (prewarpedGain (hz, ladder.sampleRate));
    diode.lowCoefficient = (float) std::clamp (2.0 * pi * 30.0 / diode.sampleRate, 0.0, 1.0);
    phase.cutoff = cornerHz (hz, phase.sampleRate);
    phaseCoefficientsDirty = true;
    return true;
}

bool MultiModeFilter::setResonance (float resonance)
{
    const float r = std::isfinite (resonance) ? std::clamp (resonance, 0.0f, 1.0f) : 0.0f;
    if (std::abs (r - lastResonance) < 1.0e-6f)
        return false;
    lastResonance = r;
    ladder.k = 3.95f * r;
    diode.k = 4.2f * r;
    state.k = 0.95f * r;
    phase.feedback = 0.95f * r;
    return true;
}

void MultiModeFilter::shareTuningOf (const MultiModeFilter& other, bool cutoffMoved, bool resonanceMoved) noexcept
{
    if (cutoffMoved)
    {
        lastCutoff = other.lastCutoff;
        tuneLadders (other.ladder.g);
        diode.lowCoefficient = other.diode.lowCoefficient;
        phase.cutoff = other.phase.cutoff;
        phaseCoefficientsDirty = true;
    }
    if (resonanceMoved)
    {
        lastResonance = other.lastResonance;
        ladder.k = other.ladder.k;
        diode.k = other.diode.k;
        state.k = other.state.k;
        phase.feedback = other.phase.feedback;
    }
    phase.mix = other.phase.mix;
    phase.notch = other.phase.notch;
}

void MultiModeFilter::setPhaseMix (float mix)
{
    phase.mix = std::isfinite (mix) ? std::clamp (mix, 0.0f, 1.0f) : 0.5f;
}

void MultiModeFilter::setPhaseNotch (float notch)
{
    phase.notch = std::isfinite (notch) ? std::clamp (notch, 0.0f, 1.0f) : 1.0f;
}

void MultiModeFilter::setPhaseStereoOffset (float octaves)
{
    const float offset = std::isfinite (octaves) ? std::clamp (octaves, -1.0f, 1.0f) : 0.0f;
    if (std::abs (offset - phase.stereoOffset) < 1.0e-5f)
        return;
    phase.stereoOffset = offset;
    phaseCoefficientsDirty = true;
}

void MultiModeFilter::tuneLadders (float g) noexcept
{
    const float onePlusG = 1.0f + g;
    const float G = g / onePlusG;
    for (auto* f : { &ladder, &state })
    {
        f->g = g;
        f->G = G;
        f->onePlusG = onePlusG;
    }
    diode.g = g;
    diode.G = G;
    diode.onePlusG = onePlusG;
}

void MultiModeFilter::takeStateFrom (const MultiModeFilter& other) noexcept
{
    const auto ownOffset = phase.stereoOffset;
    const auto ownCoefficients = phase.coefficients;
    const bool ownCoefficientsDirty = phaseCoefficientsDirty;
    *this = other;
    phase.stereoOffset = ownOffset;
    phase.coefficients = ownCoefficients;
    phaseCoefficientsDirty = ownCoefficientsDirty;
}

// Six first-order all-pass corners spread geometrically from half to twice the (shifted) cutoff.
void MultiModeFilter::updatePhaseCoefficients()
{
    phaseCoefficientsDirty = false;
    const double rate = phase.sampleRate;
    const double centre = (double) phase.cutoff * std::pow (2.0, (double) phase.stereoOffset);
    const double c0 = 0.5 * centre;
    const double ratio = std::pow (2.0 * centre / std::max (1.0, c0), 0.2);
    double corner = c0;
    for (size_t i = 0; i < phase.coefficients.size(); ++i, corner *= ratio)
    {
        const double f = std::clamp (corner, 20.0, 0.45 * rate);
        const double t = std::tan (pi * f / rate);
        phase.coefficients[i] = (float) ((1.0 - t) / (1.0 + t));
    }
}

void MultiModeFilter::requestModel (int newModel)
{
    if (newModel == model)
    {
        hasPending = false;
    }
    else if (fadeRemaining < 1)
    {
        previousModel = model;
        fadeRemaining = fadeLength;
        model = newModel;
    }
    else
    {
        pendingModel = newModel;
        hasPending = true;
    }
}

void MultiModeFilter::endModelFade()
{
    previousModel = model;
    fadeRemaining = 0;
    hasPending = false;
}

float MultiModeFilter::processModel (int whichModel, float x)
{
    switch (whichModel)
    {
        case 0: // four-pole ladder; the tanh feedback takes the stages' zero-input response
        {
            auto& f = ladder;
            const float G = f.G;
            // without resonance the feedback term is zero whatever the stages hold
            float input = x;
            if (f.k != 0.0f)
            {
                const float S = (G * G * G * f.s1 + G * G * f.s2 + G * f.s3 + f.s4) / f.onePlusG;
                input = (1.0f + 0.5f * f.k) * x - f.k * std::tanh (S);
            }
            const float y1 = onePole (input, f.s1, G);
            const float y2 = onePole (y1, f.s2, G);
            const float y3 = onePole (y2, f.s3, G);
            return onePole (y3, f.s4, G);
        }
        case 1: // diode ladder: softer negative feedback, then a 30 Hz low cut
        {
            auto& f = diode;
            const float G = f.G;
            float input = x;
            if (f.k != 0.0f)
            {
                const float S = (G * G * G * f.s1 + G * G * f.s2 + G * f.s3 + f.s4) / f.onePlusG;
                const float c = S >= 0.0f ? std::tanh (S) : 0.85f * std::tanh (S / 0.85f);
                input = x - f.k * c;
            }
            const float y1 = onePole (input, f.s1, G);
            const float y2 = onePole (y1, f.s2, G);
            const float y3 = onePole (y2, f.s3, G);
            const float y4 = onePole (y3, f.s4, G);
            f.lowState += (y4 - f.lowState) * f.lowCoefficient;
            return (y4 - 0.6f * f.lowState) * 0.95f;
        }
        case 2: // four-pole cascade with the feedback taken from the last stage one sample late
        {
            auto& f = state;
            const float G = f.G;
            const float input = f.k != 0.0f ? x - f.k * std::tanh (f.s4) : x;
            const float y1 = onePole (input, f.s1, G);
            const float y2 = onePole (y1, f.s2, G);
            const float y3 = onePole (y2, f.s3, G);
            return 0.85f * onePole (y3, f.s4, G);
        }
        case 3: // six first-order all-passes in a feedback loop, mixed with the dry signal
        {
            auto& f = phase;
            if (phaseCoefficientsDirty)
                updatePhaseCoefficients();
            float y = x - f.feedback * f.feedbackState;
            for (size_t i = 0; i < f.states.size(); ++i)
            {
                const float in = y;
                y = f.states[i] - f.coefficients[i] * in;
                f.states[i] = in + f.coefficients[i] * y;
            }
            f.feedbackState = y;
            const float notched = x + (y - x) * f.notch;
            return x + (notched - x) * f.mix;
        }
        default:
            return x;
    }
}

float MultiModeFilter::processFading (float x)
{
    // equal-power fade; each model keeps its own states, so the outgoing one simply stops running
    const float angle = (1.0f - (float) fadeRemaining / (float) fadeLength) * halfPi;
    const float incoming = processModel (model, x);
    const float outgoing = processModel (previousModel, x);

    const bool fadeEnds = fadeRemaining == 1;
    --fadeRemaining;
    if (fadeEnds && hasPending)
    {
        previousModel = model;
        model = pendingModel;
        fadeRemaining = fadeLength;
        hasPending = false;
    }
    return outgoing * std::cos (angle) + incoming * std::sin (angle);
}
} // namespace veskand::dsp
