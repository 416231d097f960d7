#include "dsp/modulation/ModMatrix.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace veskand::dsp
{
namespace
{
// What one route at full depth adds to each destination, in the destination's unit.
// The amp row is handled as a multiplier; the macro rows do nothing.
constexpr float routeScale[numModDestinations] = {
    0.0f,   // off
    48.0f,  // cutoff, semitones
    24.0f,  // drive, dB
    1.0f,   // amp (multiplier, see applyRoute)
    1.0f,   // osc1 dcw
    1.0f,   // osc2 dcw
    60.0f,  // sub level, dB
    48.0f,  // pitch, semitones
    60.0f,  // osc1 level, dB
    60.0f,  // osc2 level, dB
    100.0f, // osc2 detune, cents
    20.0f,  // osc2 detune hz, Hz
    180.0f, // osc2 phase, degrees
    1.0f,   // sub dcw
    1.0f,   // resonance
    48.0f,  // filter env, semitones
    1.0f,   // drift
    20.0f,  // lfo1 rate, Hz
    1.0f,   // lfo1 depth
    24.0f,  // output, dB
    60.0f,  // noise level, dB
    0.45f,  // osc1 pw
    0.45f,  // osc2 pw
    1.0f,   // pd morph
    20.0f,  // reese beat, Hz
    1.0f,   // reese spread
    1.0f,   // phase mix
    1.0f,   // phase notch
    1.0f,   // feedback
    24.0f,  // mbd low, dB
    24.0f,  // mbd mid, dB
    24.0f,  // mbd high, dB
    8.0f,   // modfx rate, Hz
    1.0f,   // modfx depth
    48.0f,  // eq notch hz, semitones
    4.0f, 4.0f, 1.0f, 4.0f, // osc1 dcw atk, dec (octaves), sus, rel (octaves)
    4.0f, 4.0f, 1.0f, 4.0f, // osc2 dcw envelope
    4.0f, 4.0f, 1.0f, 4.0f, // amp envelope
    4.0f, 4.0f, 1.0f, 4.0f, // filter envelope
    0.0f, 0.0f, 0.0f, 0.0f, // macro 1..4
    12.0f,  // osc1 semi, semitones
    0.5f,   // osc1 fine, semitones
    12.0f,  // osc2 semi, semitones
    0.5f,   // osc2 fine, semitones
};

constexpr int ampId = (int) ModDestination::amp;

// The fine routes share the pitch offset of their semi route.
constexpr int accumulatorFor (int destination) noexcept
{
    if (destination == (int) ModDestination::osc1Fine) return (int) ModDestination::osc1Semi;
    if (destination == (int) ModDestination::osc2Fine) return (int) ModDestination::osc2Semi;
    return destination;
}

constexpr uint64_t bit (int destination) noexcept { return uint64_t { 1 } << destination; }

void applyRoute (ModulationResults& r, int destination, float a, float shaped) noexcept
{
    if (destination < 1 || destination >= numModDestinations)
        return;

    if (destination == ampId)
    {
        // A route pulls the level towards the source (or its complement for negative depths).
        const auto m = std::min (std::abs (a), 1.0f);
        r.sum[ampId] *= (1.0f - m) + m * (a >= 0.0f ? shaped : 1.0f - shaped);
        r.touched |= bit (ampId);
        return;
    }

    const auto accumulator = accumulatorFor (destination);
    r.sum[accumulator] += routeScale[destination] * a;
    r.touched |= bit (accumulator);
}

void evaluateSlot (const ModSlot& slot, const float (&sourceValues)[numModSources],
                   ModulationResults& r, float* slotOutput) noexcept
{
    if (slot.source == 0)
        return;

    auto v = (slot.source > 0 && slot.source < numModSources) ? sourceValues[slot.source] : 0.0f;
    v = applyCurve (shapeSourceValue (v, isBipolarSource (slot.source), slot.mode), slot.curve);

    const bool absoluteMode = slot.mode == (int) ModMode::abs;

    for (const auto& target : slot.targets)
    {
        if (target.destination == 0 || target.depth == 0.0f)
            continue;

        if (absoluteMode)
        {
            if (slotOutput != nullptr)
                *slotOutput += v;

            if (hasAbsoluteForm (target.destination))
            {
                r.absolute[target.destination] = std::clamp (v, 0.0f, 1.0f);
                r.touched |= bit (target.destination);
                continue;
            }
        }

        auto a = target.depth * v;
        if (slot.mode == (int) ModMode::down)
            a = -a;

        if (slotOutput != nullptr)
            *slotOutput += a;

        applyRoute (r, target.destination, a, v);
    }
}
} // namespace

bool isBipolarSource (int source) noexcept
{
    return source == (int) ModSource::lfo1 || source == (int) ModSource::noteRandom
        || source == (int) ModSource::smoothRandom || source == (int) ModSource::beatPhase;
}

bool hasAbsoluteForm (int d) noexcept
{
    return (d >= 1 && d <= 6) || (d >= 8 && d <= 11) || (d >= 13 && d <= 34);
}

float shapeSourceValue (float value, bool bipolar, int mode) noexcept
{
    if (mode == (int) ModMode::bidir)
        return bipolar ? value : 2.0f * value - 1.0f;

    return bipolar ? 0.5f * value + 0.5f : value;
}

float applyCurve (float value, int curve) noexcept
{
    if (curve != (int) ModCurve::exp)
        return value;

    return value >= 0.0f ? value * value : -(value * value);
}

void ModulationResults::clear() noexcept
{
    std::fill (std::begin (sum), std::end (sum), 0.0f);
    sum[ampId] = 1.0f;
    std::fill (std::begin (absolute), std::end (absolute), -1.0f);
    std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
    touched = 0;
}

void ModulationResults::clearTouched() noexcept
{
    for (auto bits = touched; bits != 0; bits &= bits - 1)
    {
        const auto d = __builtin_ctzll (bits);
        sum[d] = d == ampId ? 1.0f : 0.0f;
        absolute[d] = -1.0f;
    }
    std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
    touched = 0;
}

void evaluateModulation (const ModSlot (&matrixSlots)[numMatrixSlots],
                         const ModSlot (&macroSlots)[numMacros],
                         const float (&sourceValues)[numModSources],
                         ModulationResults& results) noexcept
{
    results.clearTouched();

    for (int i = 0; i < numMatrixSlots; ++i)
        evaluateSlot (matrixSlots[i], sourceValues, results, &results.slotOutputs[i]);

    for (const auto& macro : macroSlots)
        evaluateSlot (macro, sourceValues, results, nullptr);
}

void copyOsc1ModulationToOsc2 (ModulationResults& r) noexcept
{
    using D = ModDestination;
    constexpr D pairs[][2] = {
        { D::osc1Dcw, D::osc2Dcw },       { D::osc1Pw, D::osc2Pw },         { D::osc1Level, D::osc2Level },
        { D::osc1Semi, D::osc2Semi },     { D::osc1DcwAtk, D::osc2DcwAtk }, { D::osc1DcwDec, D::osc2DcwDec },
        { D::osc1DcwSus, D::osc2DcwSus }, { D::osc1DcwRel, D::osc2DcwRel },
    };

    for (const auto& pair : pairs)
    {
        const auto from = (int) pair[0], to = (int) pair[1];
        if ((r.touched & (bit (from) | bit (to))) == 0)
            continue;
        r.sum[to] = r.sum[from];
        r.absolute[to] = r.absolute[from];
        r.touched |= bit (to);
    }
}

void boundModulationSums (ModulationResults& r) noexcept
{
    for (auto bits = r.touched; bits != 0; bits &= bits - 1)
    {
        const auto d = __builtin_ctzll (bits);
        if (d == ampId)
            continue;

        const auto limit = 2.0f * routeScale[d];
        r.sum[d] = std::isfinite (r.sum[d]) ? std::clamp (r.sum[d], -limit, limit) : 0.0f;
    }

    // One amp route scales by -1..2 (a bipolar source can invert); two give -2..4.
    r.sum[ampId] = std::isfinite (r.sum[ampId]) ? std::clamp (r.sum[ampId], -2.0f, 4.0f) : 1.0f;
}
} // namespace veskand::dsp
