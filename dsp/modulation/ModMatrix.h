#pragma once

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

// Runs the eight matrix slots, then the four macro slots, over the 17 source values.
void evaluateModulation (const ModSlot (&matrixSlots)[numMatrixSlots],
                         const ModSlot (&macroSlots)[numMacros],
                         const float (&sourceValues)[numModSources],
                         ModulationResults& results) noexcept;

// With osc 2 following osc 1, osc 2 takes osc 1's modulation (DCW, pulse width, level, pitch,
// their absolute values and the DCW envelope offsets).
void copyOsc1ModulationToOsc2 (ModulationResults& results) noexcept;

// Keeps every sum within what two full-depth routes can give, so that any number of stacked
// routes leaves the exponential consumers (pitch, levels, times) finite.
void boundModulationSums (ModulationResults& results) noexcept;
} // namespace veskand::dsp
