#pragma once

#include "dsp/maths/Float4Sse.h"
#include "dsp/modulation/ModulationTypes.h"

#include <cstdint>

// The arithmetic of the modulation matrix: how a source value is shaped by a slot's mode and
// curve, and what each destination does with a route. Pure functions over plain records, run
// once per host sample by the voice; nothing here allocates or reads a parameter.
namespace veskand::dsp
{
// Sources whose natural range is -1..1 (LFO, note random, smooth random, beat phase).
bool isBipolarSource (int source) noexcept;

// Destinations whose absolute form replaces a base value (1..6, 8..11, 13..34).
bool hasAbsoluteForm (int destination) noexcept;

// A slot's mode maps the source onto the route's polarity: bidir spreads it over -1..1, every
// other mode folds it into 0..1. The exp curve squares it, keeping the sign.
float shapeSourceValue (float value, bool bipolar, int mode) noexcept;
float applyCurve (float value, int curve) noexcept;

// The per-sample outcome of the matrix and the macros.
struct ModulationResults
{
    // Additive modulation per destination in the destination's own unit (semitones, dB, cents,
    // octaves of time ...). The amp entry is a multiplier starting at 1. "osc1 fine" and
    // "osc2 fine" are folded into "osc1 semi" and "osc2 semi", which hold the whole pitch offset.
    float sum[numModDestinations];
    // Absolute values 0..1 set by absolute-mode slots this sample; negative means unset.
    float absolute[numModDestinations];
    float slotOutputs[numMatrixSlots];
    // Bit d: destination d holds a sum or an absolute value that clear() must undo. Only these
    // are visited after the routes ran, so a matrix with few routes costs little per sample.
    uint64_t touched = 0;

    ModulationResults() noexcept { clear(); }
    void clear() noexcept;
    void clearTouched() noexcept;
    bool isAbsoluteSet (ModDestination d) const noexcept { return absolute[(int) d] >= 0.0f; }
    float abs (ModDestination d) const noexcept { return absolute[(int) d]; }
    float operator[] (ModDestination d) const noexcept { return sum[(int) d]; }
};

// The acting routes of the eight matrix slots and the four macros, worked out once from their
// settings (per chunk) and kept in evaluation order, each kind in its own list: a sample's
// evaluation then runs over the routes that act and nothing else, without a test per route.
// Slots 0..7 are the matrix slots, 8..11 the macros.
struct ModRouting
{
    static constexpr int numSlots = numMatrixSlots + numMacros;
    static constexpr int maxRoutes = numSlots * numTargetsPerSlot;

    // How a slot turns its source into the value its routes use: scale and offset fold or
    // spread the source (its mode), squared keeps the sign (its curve).
    struct SlotShape
    {
        int32_t sourceIndex = 0; // into the source values; 0 (always 0) for an unknown source
        float scale = 1.0f, offset = 0.0f;
        bool squared = false;
    };
    struct Additive
    {
        int32_t slot, accumulator;
        float depth; // negated in mode down
        float scale; // the destination's unit per full-depth route
    };
    struct AmpRoute
    {
        int32_t slot;
        float depth;
    };
    struct Absolute
    {
        int32_t slot, destination;
    };
    // What a route adds to its matrix slot's output (the monitor): coefficient x shaped value.
    struct OutputTerm
    {
        int32_t slot;
        float coefficient;
    };

    SlotShape slots[numSlots] {};
    // The slots that act, in order.
    int32_t liveSlots[numSlots] {};
    int numLiveSlots = 0;
    Additive additive[maxRoutes] {};
    int numAdditive = 0;
    AmpRoute amp[maxRoutes] {};
    int numAmp = 0;
    Absolute absolute[maxRoutes] {};
    int numAbsolute = 0;
    OutputTerm outputs[2 * maxRoutes] {};
    int numOutputs = 0;
    // Destinations the routes write, the sources the acting slots read (bit per id), and per
    // slot the destinations it writes.
    uint64_t touched = 0;
    uint32_t sourcesRead = 0;
    uint64_t slotDestinations[numSlots] {};

    // Destinations an absolute route writes.
    uint64_t absoluteWritten = 0;

    void build (const ModSlot (&matrixSlots)[numMatrixSlots], const ModSlot (&macroSlots)[numMacros]) noexcept;
    bool anyLive() const noexcept { return numLiveSlots > 0; }
    // The destinations written by the acting slots that read any of the given sources.
    uint64_t destinationsReading (uint32_t sources) const noexcept;
};

// The routes that write some of the destinations, in their order: when only some slots' sources
// move, only the destinations they reach are worked out again, from every route that writes them,
// so each sum adds up in the same order as the whole evaluation's.
struct ModRouteSelection
{
    ModRouting::Additive additive[ModRouting::maxRoutes] {};
    int numAdditive = 0;
    ModRouting::AmpRoute amp[ModRouting::maxRoutes] {};
    int numAmp = 0;
    ModRouting::Absolute absolute[ModRouting::maxRoutes] {};
    int numAbsolute = 0;
    uint64_t destinations = 0;

    void select (const ModRouting& routing, uint64_t destinationBits) noexcept;
};

// The shaped value of the listed slots (by default every acting slot) from the 17 source values.
void shapeSlotValues (const ModRouting& routing, const float (&sourceValues)[numModSources], float (&shaped)[ModRouting::numSlots],
                      const int32_t* slots, int count) noexcept;
inline void shapeSlotValues (const ModRouting& routing, const float (&sourceValues)[numModSources], float (&shaped)[ModRouting::numSlots]) noexcept
{
    shapeSlotValues (routing, sourceValues, shaped, routing.liveSlots, routing.numLiveSlots);
}
// A slot's shaped values of n source values side by side, each as shapeSlotValues gives it.
void shapeSlotRun (const ModRouting::SlotShape& shape, const float* sourceValues, float* shaped, int n) noexcept;
// One sample's sums, amp multiplier and absolute values from the shaped slot values (in the order
// the slots and their targets come, so that stacked routes add up the same way every time).
void applyRoutes (const ModRouting& routing, const float (&shaped)[ModRouting::numSlots], ModulationResults& results) noexcept;
// The same for the selected destinations only; the others keep what the last evaluation left.
void applyRoutes (const ModRouteSelection& selection, const float (&shaped)[ModRouting::numSlots], ModulationResults& results) noexcept;
// applyRoutes and boundModulationSums of a selection without amp or absolute routes for n
// samples side by side: from the n shaped values of each slot its routes read (shaped[slot]), the
// n bounded sums of each selected destination d into sums[d], each as the one-sample evaluation
// gives it. The other destinations' sums are left alone.
void applyAdditiveRoutes (const ModRouteSelection& selection, const float* const (&shaped)[ModRouting::numSlots],
                          float* const (&sums)[numModDestinations], int n) noexcept;
// The eight matrix slot outputs the monitor shows.
void computeSlotOutputs (const ModRouting& routing, const float (&shaped)[ModRouting::numSlots], float (&slotOutputs)[numMatrixSlots]) noexcept;

// All of the above at once: the eight matrix slots, then the four macro slots, over the 17
// source values.
void evaluateModulation (const ModSlot (&matrixSlots)[numMatrixSlots],
                         const ModSlot (&macroSlots)[numMacros],
                         const float (&sourceValues)[numModSources],
                         ModulationResults& results) noexcept;

// With osc 2 following osc 1, osc 2 takes osc 1's modulation (DCW, pulse width, level, pitch,
// their absolute values and the DCW envelope offsets).
void copyOsc1ModulationToOsc2 (ModulationResults& results) noexcept;
// The destinations with their partners on the other oscillator, the ones that copy joins.
uint64_t withOscillatorPartners (uint64_t destinations) noexcept;

// Keeps every sum within what two full-depth routes can give, so that any number of stacked
// routes leaves the exponential consumers (pitch, levels, times) finite.
void boundModulationSums (ModulationResults& results) noexcept;
// The same for the given destinations only (bounding a bounded sum again leaves it as it is).
void boundModulationSums (ModulationResults& results, uint64_t destinations) noexcept;
} // namespace veskand::dsp
