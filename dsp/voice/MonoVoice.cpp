#include "dsp/voice/MonoVoice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veskand::dsp
{
namespace
{
// The ids of VoiceParam, in its order.
constexpr const char* voiceParameterIds[numVoiceParams] = {
    "phaseMode", "mode", "detuneMode", "stereoWidth", "osc1Wave", "osc2Wave", "subWave", "subMode", "subOctave", "subSemitone",
    "subFine", "syncOsc1", "syncOsc2", "oscRelation", "driveMode", "drivePosition", "driveAutoMakeup", "filterModel", "noiseColour", "subRouting",
    "velToFilterEnv", "velToDrive", "osc2PhaseOffset", "lfo1Retrig", "glideTime", "octave", "osc1Level", "osc2Level", "subLevel", "subDriveSend",
    "drive", "osc2Detune", "osc2DetuneHz", "osc1DcwDepth", "osc2DcwDepth", "oscDrift", "subDcwDepth", "filterCutoff", "filterReso", "filterEnvAmount",
    "lfo1Rate", "lfo1Depth", "lfo1Phase", "noiseLevel", "noiseRouting", "osc1PulseWidth", "osc2PulseWidth", "osc1Semitone", "osc1Fine", "osc2Semitone",
    "osc2Fine", "driveGain", "driveMix", "filterEnabled", "monoLowEnabled", "monoLowFreq", "reeseBeat", "reeseSpread", "reeseLock", "pdMorphAmount",
    "phaseMix", "phaseStereo", "phaseNotch", "feedbackAmount", "feedbackTone", "feedbackPosition", "mbdEnable", "mbdMix", "mbdLowAmount", "mbdMidAmount",
    "mbdHighAmount", "mbdLowCross", "mbdHighCross", "mbdLowMode", "mbdMidMode", "mbdHighMode", "modFxEnable", "modFxMode", "modFxRate", "modFxDepth",
    "modFxFeedback", "modFxMix", "postEqEnable", "postEqTilt", "postEqNotchHz", "postEqNotchDepth",
};

int nearest (double x) { return (int) std::floor (x + 0.5); }

// One-pole coefficient for a time constant of `seconds`; 1 (no smoothing) without a rate.
float onePoleCoefficient (double rate, double seconds)
{
    return rate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (seconds * rate))) : 1.0f;
}
} // namespace

MonoVoice::MonoVoice (VoiceParameterSource& parameterSource, MacroValueSource& macroValues)
    : source (parameterSource),
      processor (macroValues)
{
    monitor.clear();
    // Known from the start: the filter's delay is the same at every rate and block size, so a host
    // reads the right latency before the first prepare and prepare never has a change to announce.
    static const auto downsamplingLatency = (int) measureDownsamplingDelay();
    latencySamples = downsamplingLatency;
}

void MonoVoice::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    const auto os = 2.0 * newSampleRate;

    for (auto* osc : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
        osc->prepare (os);
    sub.prepare (os);

    driftRandom.setSeed (0x5A0D1234);
    driftValue = driftTarget = 0.0f;
    driftCounter = 0;
    driftHoldSamples = std::max (1, nearest (0.22 * sampleRate));
    driftCoefficient = onePoleCoefficient (sampleRate, 0.035);

    noteRandomGenerator.setSeed (0x051A7E11);
    smoothRandomGenerator.setSeed (0x05A771CE);
    noteRandomValue = smoothRandomValue = smoothRandomTarget = beatPhase = 0.0f;
    smoothRandomCounter = 0;
    smoothRandomHoldSamples = std::max (1, nearest (0.125 * sampleRate));
    smoothRandomCoefficient = onePoleCoefficient (sampleRate, 0.05);

    section.prepare (os);
    modFxLeft.prepare (sampleRate);
    modFxRight.prepare (sampleRate);
    modFxLeft.setLfoOffset (0.0f);
    modFxRight.setLfoOffset (juce::MathConstants<float>::halfPi);
    postEqLeft.prepare (sampleRate);
    postEqRight.prepare (sampleRate);
    subRoutingSwitch.prepare (os);
    feedbackPositionSwitch.prepare (os);

    noiseLeft.prepare (sampleRate, NoiseGenerator::leftSeed);
    noiseRight.prepare (sampleRate, NoiseGenerator::rightSeed);

    osc1Left.setSyncPartner (&osc2Left);
    osc2Left.setSyncPartner (&osc1Left);
    shareRightOscillators();

    mixDcBlockLeft.prepare (os, 15.0f);
    mixDcBlockRight.prepare (os, 15.0f);
    outputDcBlockLeft.prepare (sampleRate, 10.0f);
    outputDcBlockRight.prepare (sampleRate, 10.0f);
    monoLowFilter.prepare (sampleRate, 120.0f);

    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->setSampleRate (sampleRate);

    lfo.prepare (sampleRate);
    lastLfoInputs = {};

    blockSize = std::max (maxBlockSize, 64);
    oversampledBuffer.setSize (2, 2 * blockSize, false, true, true);
    frames.prepare (blockSize);
    frames.forgetHeldFills();
    chunkSources.prepare (blockSize);
    downsampler.reset();
    sidesMirrored = downsamplerMirrored = true;

    ampGainBuffer.assign ((size_t) blockSize, 0.0f);
    noisePostLeft.assign ((size_t) blockSize, 0.0f);
    noisePostRight.assign ((size_t) blockSize, 0.0f);
    startFadeLength = std::max (1, nearest (0.003 * sampleRate));
    // as long as the start fade: short enough to keep the new note's attack, long enough that
    // a full velocity swing on the amp stays near a steady tone's roughness
    noteGlideLength = startFadeLength;
    startFadeRemaining = 0;
    // a note started while the last one still sounds needs no start fade, only no corner
    ampEnvelope.setRetriggerBlend (startFadeLength);
    workBuffer.setSize (2, blockSize, false, true, true);
    workBuffer.clear();

    bindParameters();
    bindModulation();
    const auto lookup = [this] (const juce::String& id) { return source.getRawValue (id.toRawUTF8()); };
    ampBinding.bind (lookup, "amp");
    filterBinding.bind (lookup, "filter");
    osc1DcwBinding.bind (lookup, "osc1Dcw");
    osc2DcwBinding.bind (lookup, "osc2Dcw");
    bindLfoParameters();

    // 5 ms ramps; without a usable rate the values jump.
    const auto rampSteps = sampleRate > 0.0 ? (int) std::floor (0.005 * sampleRate) : 0;
    for (auto& r : ramps)
        r.reset (rampSteps);
    for (auto* r : { &cutoffRamp, &mbdLowCrossRamp, &mbdHighCrossRamp, &postEqNotchHzRamp })
        r->reset (rampSteps);

    updateSmootherTargets();
    snapshotModulation();
    snapSmoothers();

    readLfoSwitches();
    updateLfoRate (ramp (Ramp::lfoRate).getCurrentValue(), ramp (Ramp::lfoRate).getCurrentValue(),
                   ramp (Ramp::lfoPhase).getCurrentValue());
}

void MonoVoice::reset()
{
    for (auto* osc : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
        osc->reset();
    sub.reset();
    section.reset();
    noiseLeft.reset();
    noiseRight.reset();
    for (auto* blocker : { &mixDcBlockLeft, &mixDcBlockRight, &outputDcBlockLeft, &outputDcBlockRight, &monoLowFilter })
        blocker->reset();
    modFxLeft.reset();
    modFxRight.reset();
    postEqLeft.reset();
    postEqRight.reset();

    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->reset();
    for (auto* settings : { &ampSettings, &filterSettings, &osc1DcwSettings, &osc2DcwSettings })
        settings->markNotApplied();

    lfo.reset();
    downsampler.reset();
    sidesMirrored = downsamplerMirrored = true;

    shareRightOscillators();

    subRoutingSwitch.finish();
    feedbackPositionSwitch.finish();
    startFadeRemaining = 0;

    lfoRateOffset = lfoDepthOffset = osc2PhaseModulation = 0.0f;
    for (auto& offsets : envelopeOffsets)
        offsets = {};

    glideNote = 0.0;
    targetNote = 0.0f;
    glideCoefficient = 1.0;
    currentNote = -1;

    driftRandom.setSeed (0x5A0D1234);
    driftValue = driftTarget = 0.0f;
    driftCounter = 0;
    noteRandomGenerator.setSeed (0x051A7E11);
    smoothRandomGenerator.setSeed (0x05A771CE);
    smoothRandomValue = smoothRandomTarget = beatPhase = 0.0f;
    smoothRandomCounter = 0;
    setNoteValues ({ 1.0f, 0.5f, 0.0f, 1.0f, 1.0f }, false);

    monitor.clear();
}

void MonoVoice::shareRightOscillators()
{
    osc1Right = osc1Left;
    osc1Right.setSyncPartner (&osc2Right);
    osc2Right = osc2Left;
    osc2Right.setSyncPartner (&osc1Right);
    osc1RightShared = osc2RightShared = true;
    cachedGlideNote = -1.0;
}

// The voice's own sound is made at the oversampled rate and only passes the downsampling
// filter, so its delay is that filter's alone (the reported latency of the oversampler also counts
// the upsampling filter, which the sound never goes through). The delay at low frequencies is the
// centroid of the filter's impulse response; the two polyphase branches are probed with an
// impulse on an even and on an odd oversampled sample, through a filter of its own.
float MonoVoice::measureDownsamplingDelay()
{
    constexpr int length = 512;
    HalfBandDownsampler filter;
    std::vector<float> up ((size_t) (2 * length)), down ((size_t) length);
    double weighted = 0.0, total = 0.0;

    for (int branch = 0; branch < 2; ++branch)
    {
        filter.reset();
        std::fill (up.begin(), up.end(), 0.0f);
        up[(size_t) branch] = 1.0f;
        filter.process (0, up.data(), down.data(), length);

        for (int m = 0; m < length; ++m)
        {
            const auto h = (double) down[(size_t) m];
            weighted += (2.0 * m - branch) * h;
            total += h;
        }
    }

    return total > 0.0 ? (float) (0.5 * weighted / total) : 0.0f;
}

void MonoVoice::bindParameters()
{
    for (int i = 0; i < numVoiceParams; ++i)
        parameters[(size_t) i] = source.getRawValue (voiceParameterIds[i]);
}

void MonoVoice::bindModulation()
{
    const auto lookup = [this] (const juce::String& id) { return source.getRawValue (id.toRawUTF8()); };

    for (int i = 0; i < numMatrixSlots; ++i)
    {
        const juce::String slot (i + 1);
        auto& p = slotPointers[i];
        p.source = lookup ("mod" + slot + "Source");
        p.mode = lookup ("matrix" + slot + "Mode");
        p.curve = lookup ("matrix" + slot + "Curve");
        for (int j = 0; j < numTargetsPerSlot; ++j)
        {
            const auto target = "mod" + slot + "Target" + juce::String (j + 1);
            p.destinations[j] = lookup (target + "Dest");
            p.depths[j] = lookup (target + "Depth");
        }
    }

    for (int k = 0; k < numMacros; ++k)
    {
        auto& p = macroPointers[k];
        for (int j = 0; j < numTargetsPerSlot; ++j)
        {
            const auto target = "macro" + juce::String (k + 1) + "Target" + juce::String (j + 1);
            p.destinations[j] = lookup (target + "Dest");
            p.depths[j] = lookup (target + "Depth");
        }
    }
}

void MonoVoice::bindLfoParameters()
{
    lfoShapeValue = source.getRawValue ("lfo1Shape");
    lfoSyncValue = source.getRawValue ("lfo1Sync");
    lfo.setRateRange (source.getRange ("lfo1Rate", lfo.getRateRange()));
}
} // namespace veskand::dsp
