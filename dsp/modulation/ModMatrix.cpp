#include "dsp/modulation/ModMatrix.h"
#include "dsp/effects/RunLanes.h"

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
    1.0f,   // amp (multiplier, see applyRoutes)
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

bool isDestination (int destination) noexcept { return destination >= 1 && destination < numModDestinations; }

// Mode and curve of a slot, as one shaping: v x scale + offset (unless it passes v through), then
// v x v keeping the sign for the exp curve. Written out as shapeSourceValue and applyCurve do it,
// so both give the same bits.
ModRouting::SlotShape shapeOf (const ModSlot& slot) noexcept
{
    ModRouting::SlotShape shape;
    shape.sourceIndex = (slot.source > 0 && slot.source < numModSources) ? slot.source : 0;
    const bool bipolar = isBipolarSource (slot.source);
    if (slot.mode == (int) ModMode::bidir)
    {
        shape.scale = bipolar ? 1.0f : 2.0f;
        shape.offset = bipolar ? 0.0f : -1.0f;
    }
    else
    {
        shape.scale = bipolar ? 0.5f : 1.0f;
        shape.offset = bipolar ? 0.5f : 0.0f;
    }
    shape.squared = slot.curve == (int) ModCurve::exp;
    return shape;
}

template <typename V>
V shapeValue (const ModRouting::SlotShape& shape, V v) noexcept
{
    const V spread = v * V (shape.scale) + V (shape.offset);
    const V mapped = (shape.scale == 1.0f && shape.offset == 0.0f) ? v : spread;
    const V square = mapped * mapped;
    const V squared = simd::select (mapped >= V (0.0f), square, -square);
    return shape.squared ? squared : mapped;
}
} // namespace

void shapeSlotRun (const ModRouting::SlotShape& shape, const float* sourceValues, float* shaped, int n) noexcept
{
    lanes::inFours (n, [&] (int i, auto lane)
                    { lanes::storeTo (shaped + i, shapeValue (shape, lanes::loadFrom<decltype (lane)> (sourceValues + i))); });
}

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
    touched = 0;
}

void ModRouting::build (const ModSlot (&matrixSlots)[numMatrixSlots], const ModSlot (&macroSlots)[numMacros]) noexcept
{
    numLiveSlots = numAdditive = numAmp = numAbsolute = numOutputs = 0;
    touched = absoluteWritten = 0;
    sourcesRead = 0;

    for (int index = 0; index < numSlots; ++index)
    {
        const bool isMatrixSlot = index < numMatrixSlots;
        const auto& slot = isMatrixSlot ? matrixSlots[index] : macroSlots[index - numMatrixSlots];
        slots[index] = shapeOf (slot);
        slotDestinations[index] = 0;
        if (slot.source == 0)
            continue;

        const bool absoluteMode = slot.mode == (int) ModMode::abs;
        const float sign = slot.mode == (int) ModMode::down ? -1.0f : 1.0f;
        bool live = false;
        uint64_t written = 0;
        for (const auto& target : slot.targets)
        {
            const auto d = target.destination;
            if (d == 0 || target.depth == 0.0f)
                continue;
            live = true;

            if (absoluteMode)
            {
                if (isMatrixSlot)
                    outputs[numOutputs++] = { index, 1.0f };
                if (hasAbsoluteForm (d))
                {
                    absolute[numAbsolute++] = { index, d };
                    written |= bit (d);
                    absoluteWritten |= bit (d);
                    continue;
                }
            }

            const float depth = sign * target.depth;
            if (isMatrixSlot)
                outputs[numOutputs++] = { index, depth };
            if (! isDestination (d))
                continue;
            if (d == ampId)
            {
                amp[numAmp++] = { index, depth };
                written |= bit (ampId);
            }
            else
            {
                const auto accumulator = accumulatorFor (d);
                additive[numAdditive++] = { index, accumulator, depth, routeScale[d] };
                written |= bit (accumulator);
            }
        }

        if (! live)
            continue;
        liveSlots[numLiveSlots++] = index;
        slotDestinations[index] = written;
        touched |= written;
        if (slot.source > 0 && slot.source < numModSources)
            sourcesRead |= 1u << slot.source;
    }
}

uint64_t ModRouting::destinationsReading (uint32_t sources) const noexcept
{
    uint64_t destinations = 0;
    for (int k = 0; k < numLiveSlots; ++k)
    {
        const auto index = liveSlots[k];
        const auto source = slots[index].sourceIndex;
        if ((sources & (1u << source)) != 0 && source != 0)
            destinations |= slotDestinations[index];
    }
    return destinations;
}

void shapeSlotValues (const ModRouting& routing, const float (&sourceValues)[numModSources], float (&shaped)[ModRouting::numSlots],
                      const int32_t* slots, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto& shape = routing.slots[slots[k]];
        shaped[slots[k]] = shapeValue (shape, sourceValues[shape.sourceIndex]);
    }
}

namespace
{
// An additive route's term onto its sum: one sample, or four side by side.
template <typename V>
V withRoute (V sum, const ModRouting::Additive& route, V shaped) noexcept
{
    return sum + V (route.scale) * (V (route.depth) * shaped);
}

// The additive routes' terms onto their sums, in the routes' order.
template <typename Routes>
void addRoutes (const Routes& routes, const float (&shaped)[ModRouting::numSlots], float* sums) noexcept
{
    for (int k = 0; k < routes.numAdditive; ++k)
    {
        const auto& route = routes.additive[k];
        sums[route.accumulator] = withRoute (sums[route.accumulator], route, shaped[route.slot]);
    }
}

// A destination's sum within twice its route scale either way, 0 where it is not finite: one
// sample, or four side by side.
template <typename V>
V boundedSum (V v, int destination) noexcept
{
    const V limit (2.0f * routeScale[destination]), low = -limit;
    const V clamped = simd::select (v < low, low, simd::select (limit < v, limit, v));
    return simd::select ((v - v) >= V (0.0f), clamped, V (0.0f));
}

// Adds, multiplies and sets what the listed routes give, in their order, onto cleared results.
template <typename Routes>
void runRoutes (const Routes& routes, const float (&shaped)[ModRouting::numSlots], ModulationResults& r) noexcept
{
    addRoutes (routes, shaped, r.sum);

    // A route pulls the level towards the source (or its complement for negative depths).
    for (int k = 0; k < routes.numAmp; ++k)
    {
        const auto v = shaped[routes.amp[k].slot];
        const auto a = routes.amp[k].depth * v;
        const auto m = std::min (std::abs (a), 1.0f);
        r.sum[ampId] *= (1.0f - m) + m * (a >= 0.0f ? v : 1.0f - v);
    }

    // a later route (or slot) overwrites an earlier one
    for (int k = 0; k < routes.numAbsolute; ++k)
        r.absolute[routes.absolute[k].destination] = std::clamp (shaped[routes.absolute[k].slot], 0.0f, 1.0f);
}
} // namespace

void ModRouteSelection::select (const ModRouting& routing, uint64_t destinationBits) noexcept
{
    destinations = destinationBits;
    numAdditive = numAmp = numAbsolute = 0;
    for (int k = 0; k < routing.numAdditive; ++k)
        if ((destinationBits & bit (routing.additive[k].accumulator)) != 0)
            additive[numAdditive++] = routing.additive[k];
    if ((destinationBits & bit (ampId)) != 0)
        for (int k = 0; k < routing.numAmp; ++k)
            amp[numAmp++] = routing.amp[k];
    for (int k = 0; k < routing.numAbsolute; ++k)
        if ((destinationBits & bit (routing.absolute[k].destination)) != 0)
            absolute[numAbsolute++] = routing.absolute[k];
}

void applyRoutes (const ModRouting& routing, const float (&shaped)[ModRouting::numSlots], ModulationResults& r) noexcept
{
    r.clearTouched();
    runRoutes (routing, shaped, r);
    r.touched = routing.touched;
}

void applyRoutes (const ModRouteSelection& selection, const float (&shaped)[ModRouting::numSlots], ModulationResults& r) noexcept
{
    for (auto bits = selection.destinations; bits != 0; bits &= bits - 1)
    {
        const auto d = __builtin_ctzll (bits);
        r.sum[d] = d == ampId ? 1.0f : 0.0f;
        r.absolute[d] = -1.0f;
    }
    runRoutes (selection, shaped, r);
}

// Route by route over the whole run, so each sum still adds up in the routes' order.
void applyAdditiveRoutes (const ModRouteSelection& selection, const float* const (&shaped)[ModRouting::numSlots],
                          float* const (&sums)[numModDestinations], int n) noexcept
{
    for (auto bits = selection.destinations; bits != 0; bits &= bits - 1)
        std::fill (sums[__builtin_ctzll (bits)], sums[__builtin_ctzll (bits)] + n, 0.0f);
    for (int k = 0; k < selection.numAdditive; ++k)
    {
        const auto& route = selection.additive[k];
        const auto* in = shaped[route.slot];
        auto* sum = sums[route.accumulator];
        lanes::inFours (n, [&] (int i, auto lane)
                        {
                            using V = decltype (lane);
                            lanes::storeTo (sum + i, withRoute (lanes::loadFrom<V> (sum + i), route, lanes::loadFrom<V> (in + i)));
                        });
    }
    for (auto bits = selection.destinations; bits != 0; bits &= bits - 1)
    {
        const auto d = __builtin_ctzll (bits);
        auto* sum = sums[d];
        lanes::inFours (n, [&] (int i, auto lane) { lanes::storeTo (sum + i, boundedSum (lanes::loadFrom<decltype (lane)> (sum + i), d)); });
    }
}

void computeSlotOutputs (const ModRouting& routing, const float (&shaped)[ModRouting::numSlots], float (&slotOutputs)[numMatrixSlots]) noexcept
{
    std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
    for (int k = 0; k < routing.numOutputs; ++k)
    {
        const auto& term = routing.outputs[k];
        slotOutputs[term.slot] += term.coefficient * shaped[term.slot];
    }
}

void evaluateModulation (const ModSlot (&matrixSlots)[numMatrixSlots],
                         const ModSlot (&macroSlots)[numMacros],
                         const float (&sourceValues)[numModSources],
                         ModulationResults& results) noexcept
{
    ModRouting routing;
    routing.build (matrixSlots, macroSlots);
    float shaped[ModRouting::numSlots] {};
    shapeSlotValues (routing, sourceValues, shaped);
    applyRoutes (routing, shaped, results);
    computeSlotOutputs (routing, shaped, results.slotOutputs);
}

namespace
{
using D = ModDestination;
constexpr D oscillatorPairs[][2] = {
    { D::osc1Dcw, D::osc2Dcw },       { D::osc1Pw, D::osc2Pw },         { D::osc1Level, D::osc2Level },
    { D::osc1Semi, D::osc2Semi },     { D::osc1DcwAtk, D::osc2DcwAtk }, { D::osc1DcwDec, D::osc2DcwDec },
    { D::osc1DcwSus, D::osc2DcwSus }, { D::osc1DcwRel, D::osc2DcwRel },
};
} // namespace

uint64_t withOscillatorPartners (uint64_t destinations) noexcept
{
    auto bits = destinations;
    for (const auto& pair : oscillatorPairs)
        if ((destinations & (bit ((int) pair[0]) | bit ((int) pair[1]))) != 0)
            bits |= bit ((int) pair[0]) | bit ((int) pair[1]);
    return bits;
}

void copyOsc1ModulationToOsc2 (ModulationResults& r) noexcept
{
    for (const auto& pair : oscillatorPairs)
    {
        const auto from = (int) pair[0], to = (int) pair[1];
        if ((r.touched & (bit (from) | bit (to))) == 0)
            continue;
        r.sum[to] = r.sum[from];
        r.absolute[to] = r.absolute[from];
        r.touched |= bit (to);
    }
}

namespace
{
void boundSums (ModulationResults& r, uint64_t destinations) noexcept
{
    for (auto bits = destinations & ~bit (ampId); bits != 0; bits &= bits - 1)
    {
        const auto d = __builtin_ctzll (bits);
        r.sum[d] = boundedSum (r.sum[d], d);
    }
}

// One amp route scales by -1..2 (a bipolar source can invert); two give -2..4.
void boundAmp (ModulationResults& r) noexcept
{
    r.sum[ampId] = std::isfinite (r.sum[ampId]) ? std::clamp (r.sum[ampId], -2.0f, 4.0f) : 1.0f;
}
} // namespace

void boundModulationSums (ModulationResults& r) noexcept
{
    boundSums (r, r.touched);
    boundAmp (r);
}

void boundModulationSums (ModulationResults& r, uint64_t destinations) noexcept
{
    boundSums (r, destinations);
    if ((destinations & bit (ampId)) != 0)
        boundAmp (r);
}
} // namespace veskand::dsp
