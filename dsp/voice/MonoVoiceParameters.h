/*
 * Numbers the voice's parameters and its linear ramps as two separate index sets. Names shared by
 * both have different numbers, osc1Level being 26 as a parameter and 0 as a ramp, so an index of
 * one must not be used for the other.
 */
#pragma once

// The voice's main parameters, in the order they are bound; the ids live beside the binding.
namespace veskand::dsp
{
// Inserting an entry renumbers those after it, so the binding order has to change at the same
// place.
enum class VoiceParam : int
{
    phaseMode, mode, detuneMode, stereoWidth, osc1Wave, osc2Wave, subWave, subMode, subOctave, subSemitone,
    subFine, syncOsc1, syncOsc2, oscRelation, driveMode, drivePosition, driveAutoMakeup, filterModel, noiseColour, subRouting,
    velToFilterEnv, velToDrive, osc2PhaseOffset, lfo1Retrig, glideTime, octave, osc1Level, osc2Level, subLevel, subDriveSend,
    drive, osc2Detune, osc2DetuneHz, osc1DcwDepth, osc2DcwDepth, oscDrift, subDcwDepth, filterCutoff, filterReso, filterEnvAmount,
    lfo1Rate, lfo1Depth, lfo1Phase, noiseLevel, noiseRouting, osc1PulseWidth, osc2PulseWidth, osc1Semitone, osc1Fine, osc2Semitone,
    osc2Fine, driveGain, driveMix, filterEnabled, monoLowEnabled, monoLowFreq, reeseBeat, reeseSpread, reeseLock, pdMorphAmount,
    phaseMix, phaseStereo, phaseNotch, feedbackAmount, feedbackTone, feedbackPosition, mbdEnable, mbdMix, mbdLowAmount, mbdMidAmount,
    mbdHighAmount, mbdLowCross, mbdHighCross, mbdLowMode, mbdMidMode, mbdHighMode, modFxEnable, modFxMode, modFxRate, modFxDepth,
    modFxFeedback, modFxMix, postEqEnable, postEqTilt, postEqNotchHz, postEqNotchDepth,
    count
};

inline constexpr int numVoiceParams = (int) VoiceParam::count;
// Catches an added or removed entry, but not two that were swapped.
static_assert (numVoiceParams == 86);

// The smoothed base values that ramp linearly over 5 ms.
enum class Ramp : int
{
    // Cutoff, both crossovers and the notch frequency are absent because they have ramps of their
    // own. A new entry also needs its target set in updateSmootherTargets.
    osc1Level, osc2Level, subLevel, drive, osc2Detune, osc2DetuneHz, stereoWidth, osc1Dcw, osc2Dcw, drift,
    subDcw, resonance, filterEnvAmount, modWheel, aftertouch, pitchBend, lfoRate, lfoDepth, lfoPhase, noiseLevel,
    noiseRouting, osc1Pw, osc2Pw, osc1Pitch, osc2Pitch, driveGain, driveMix, filterOn, subDriveSend, monoLowOn,
    monoLowFreq, reeseBeat, reeseSpread, pdMorph, phaseMix, phaseStereo, phaseNotch, feedbackAmount, feedbackTone, filterAttack,
    filterDecay, filterSustain, filterRelease, mbdMix, mbdLow, mbdMid, mbdHigh, modFxRate, modFxDepth, modFxFeedback,
    modFxMix, postEqTilt, postEqNotchDepth,
    // Must stay last, since its value is the number of entries before it.
    count
};

inline constexpr int numLinearRamps = (int) Ramp::count;
static_assert (numLinearRamps == 53);
} // namespace veskand::dsp
