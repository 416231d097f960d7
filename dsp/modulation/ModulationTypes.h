#pragma once

#include <cstdint>

// The modulation matrix as the engine, the processor and the editor all address it. The numbers
// are stored in every saved sound (as choice indices), so the order of each enumeration is fixed.
namespace veskand::dsp
{
enum class ModSource : int32_t
{
    off = 0, velocity, key, modwheel, aftertouch, lfo1, dcw1Env, dcw2Env, filterEnv, ampEnv,
    noteRandom, smoothRandom, beatPhase, macro1, macro2, macro3, macro4
};
inline constexpr int numModSources = 17;

enum class ModDestination : int32_t
{
    off = 0, cutoff, drive, amp, osc1Dcw, osc2Dcw, subLevel, pitch, osc1Level, osc2Level,
    osc2Detune, osc2DetuneHz, osc2Phase, subDcw, resonance, filterEnv, drift, lfo1Rate, lfo1Depth, output,
    noiseLevel, osc1Pw, osc2Pw, pdMorph, reeseBeat, reeseSpread, phaseMix, phaseNotch, feedback, mbdLow,
    mbdMid, mbdHigh, modfxRate, modfxDepth, eqNotchHz, osc1DcwAtk, osc1DcwDec, osc1DcwSus, osc1DcwRel, osc2DcwAtk,
    osc2DcwDec, osc2DcwSus, osc2DcwRel, ampAtk, ampDec, ampSus, ampRel, filterAtk, filterDec, filterSus,
    filterRel, macro1, macro2, macro3, macro4, osc1Semi, osc1Fine, osc2Semi, osc2Fine
};
inline constexpr int numModDestinations = 59;

enum class ModMode : int32_t { up = 0, down = 1, bidir = 2, abs = 3 };
enum class ModCurve : int32_t { lin = 0, exp = 1 };

inline constexpr int numMatrixSlots = 8;
inline constexpr int numMacros = 4;
inline constexpr int numTargetsPerSlot = 8;

struct ModTarget
{
    int32_t destination = 0; // a ModDestination id
    float depth = 0.0f;      // -1..1
};

struct ModSlot
{
    int32_t source = 0; // a ModSource id
    ModTarget targets[numTargetsPerSlot] {};
    int32_t mode = 0;  // a ModMode id
    int32_t curve = 0; // a ModCurve id
};
} // namespace veskand::dsp
