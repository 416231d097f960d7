#include "dsp/voice/MonoVoice.h"
#include "dsp/effects/MonoLow.h"

#include <cmath>

// The render loop: per chunk the switched parameters, smoother targets and the matrix snapshot;
// per host sample the control step (sources, matrix, every value handed to a block); per host
// sample two oversampled steps (oscillators, sub, noise, drive/filter section); then the base-rate
// output stage (amp, voice effects, mono-low) that adds into the caller's buffer.
namespace veskand::dsp
{
namespace
{
using D = ModDestination;

float lin (float v, float a, float b) noexcept { return a + (b - a) * juce::jlimit (0.0f, 1.0f, v); }

float expmap (float v, float a, float b) noexcept
{
    return std::exp (std::log (a) + (std::log (b) - std::log (a)) * juce::jlimit (0.0f, 1.0f, v));
}

float dbgain (float db) noexcept { return db > -90.0f ? std::pow (10.0f, db / 20.0f) : 0.0f; }

// A modulation of a level in dB, neutral when nothing modulates it.
float levelFactor (float db) noexcept { return db != 0.0f ? dbgain (db) : 1.0f; }

float semitoneRatio (float semitones) noexcept { return semitones != 0.0f ? std::exp2 (semitones / 12.0f) : 1.0f; }

constexpr float tailThreshold = 1.0e-5f;
} // namespace

bool MonoVoice::effectTailsRinging() const noexcept
{
    return modFxLeft.getTailLevel() > tailThreshold || modFxRight.getTailLevel() > tailThreshold;
}

void MonoVoice::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples <= 0 || blockSize == 0 || buffer.getNumChannels() < 1)
        return;
    if (! ampEnvelope.isActive() && ! effectTailsRinging())
        return;

    // Never add outside the caller's buffer: a range that does not fit is cut to what does.
    const auto first = std::max (0, startSample);
    const auto end = std::min (buffer.getNumSamples(), startSample + numSamples);

    for (auto position = first; position < end;)
    {
        const auto count = std::min (end - position, blockSize);
        renderChunk (buffer, position, count);
        position += count;
    }
}

void MonoVoice::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const bool idle = ! ampEnvelope.isActive();
    const bool tailOnly = idle && effectTailsRinging();
    if ((idle && ! tailOnly) || numSamples < 1)
        return;

    updateDiscreteParameters();
    updateSmootherTargets();

    if (! tailOnly)
    {
        snapshotModulation();
        readMacroValues();
        handEnvelopeSettings (false);

        // An octave change glides a held note to its new octave.
        if (currentNote >= 0)
        {
            targetNote = (float) juce::jlimit (0, 127, currentNote + (readInt (VoiceParam::octave, 2) - 2) * 12);
            setNoteValue (NoteValue::key, targetNote / 127.0f, true);
            updateGlideCoefficient();
        }
    }

    lfo.setTempo (tempoBpm);
    readLfoSwitches();
    updateLfoRate (ramp (Ramp::lfoRate).getCurrentValue(), ramp (Ramp::lfoRate).getCurrentValue(),
                   ramp (Ramp::lfoPhase).getCurrentValue());

    const auto flags = readChunkFlags();

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::clear (workBuffer.getWritePointer (ch), numSamples);

    if (tailOnly)
    {
        std::fill_n (ampGainBuffer.begin(), numSamples, 0.0f);
        std::fill_n (noisePostLeft.begin(), numSamples, 0.0f);
        std::fill_n (noisePostRight.begin(), numSamples, 0.0f);
    }
    else
    {
        auto* left = oversampledBuffer.getWritePointer (0);
        auto* right = oversampledBuffer.getWritePointer (1);

        chunkMono = true;
        const bool settled = rampsSettled();
        using S = ModSource;
        constexpr auto moving = (1u << (int) S::lfo1) | (1u << (int) S::dcw1Env) | (1u << (int) S::dcw2Env) | (1u << (int) S::filterEnv)
                              | (1u << (int) S::ampEnv) | (1u << (int) S::smoothRandom) | (1u << (int) S::beatPhase);
        // the note's own values move too while they glide to a new note's
        constexpr auto perNote = (1u << (int) S::velocity) | (1u << (int) S::key) | (1u << (int) S::noteRandom);
        matrixHeld = settled && (sourcesRead & (noteValuesGliding ? moving | perNote : moving)) == 0;
        matrixEvaluated = false;
        bool steadyChunk = false;
        for (int i = 0; i < numSamples; ++i)
        {
            if (steadyChunk)
            {
                renderOversampledPair (left + 2 * i, right + 2 * i, computeSteadyStep (i));
                continue;
            }
            renderOversampledPair (left + 2 * i, right + 2 * i, computeControlStep (i, flags));
            steadyChunk = settled && controlIsSteady();
        }

        auto* downLeft = workBuffer.getWritePointer (0);
        auto* downRight = workBuffer.getWritePointer (1);
        if (chunkMono && downsamplerMirrored)
        {
            downsampler.process (0, left, downLeft, numSamples);
            std::copy_n (downLeft, numSamples, downRight);
        }
        else
        {
            if (downsamplerMirrored)
                downsampler.copyChannel (0, 1);
            downsamplerMirrored = false;
            downsampler.process (0, left, downLeft, numSamples);
            downsampler.process (1, right, downRight, numSamples);
        }
        downsampler.snapToZero();
        publishMonitor();
    }

    renderOutputStage (buffer, startSample, numSamples, tailOnly, flags);

    for (auto r : { Ramp::filterAttack, Ramp::filterDecay, Ramp::filterSustain, Ramp::filterRelease })
        ramp (r).skip (numSamples);
}

MonoVoice::ChunkFlags MonoVoice::readChunkFlags() const
{
    ChunkFlags flags;
    flags.ring = readInt (VoiceParam::mode, 0) == 1;
    flags.hzDetune = readInt (VoiceParam::detuneMode, 0) != 0;
    flags.follow = read (VoiceParam::oscRelation, 0.0f) >= 1.5f;
    flags.makeupOn = readSwitch (VoiceParam::driveAutoMakeup, false);
    flags.reeseLock = readSwitch (VoiceParam::reeseLock, false);
    flags.multibandOn = readSwitch (VoiceParam::mbdEnable, false);
    flags.lowModeChoice = readInt (VoiceParam::mbdLowMode, 0);
    flags.midModeChoice = readInt (VoiceParam::mbdMidMode, 0);
    flags.highModeChoice = readInt (VoiceParam::mbdHighMode, 0);
    flags.modFxOn = readSwitch (VoiceParam::modFxEnable, false);
    flags.modFxMode = readInt (VoiceParam::modFxMode, 0);
    flags.postEqOn = readSwitch (VoiceParam::postEqEnable, false);
    flags.subRatio = std::exp2 ((float) (readInt (VoiceParam::subOctave, 2) - 2) + read (VoiceParam::subSemitone, 0.0f) / 12.0f
                                + read (VoiceParam::subFine, 0.0f) / 1200.0f);

    return flags;
}

MonoVoice::OversampledControl MonoVoice::computeControlStep (int i, const ChunkFlags& flags)
{
    const auto& m = modulation;
    const auto os = 2.0f * (float) sampleRate;

    // glides, envelopes and wheels
    if (noteValuesGliding)
        advanceNoteValues();
    glideNote += ((double) targetNote - glideNote) * glideCoefficient;
    const auto filterEnv = filterEnvelope.getNextSample();
    const auto ampEnv = ampEnvelope.getNextSample();
    const auto modWheel = ramp (Ramp::modWheel).getNextValue();
    const auto aftertouch = ramp (Ramp::aftertouch).getNextValue();
    const auto dcw1 = dcw1Envelope.getNextSample();
    const auto dcw2 = dcw2Envelope.getNextSample();

    // LFO, with the rate and depth offsets the previous sample's matrix left
    const auto lfoRate = ramp (Ramp::lfoRate).getNextValue();
    const auto lfoPhase = ramp (Ramp::lfoPhase).getNextValue();
    updateLfoRate (juce::jlimit (0.001f, 200.0f, lfoRate + lfoRateOffset), lfoRate, lfoPhase);
    const auto lfoDepth = ramp (Ramp::lfoDepth).getNextValue();
    const auto lfoOut = lfo.tick() * juce::jlimit (0.0f, 1.0f, lfoDepth + lfoDepthOffset);
    steady.modWheel = modWheel;
    steady.aftertouch = aftertouch;
    steady.lfoRate = lfoRate;
    steady.lfoPhase = lfoPhase;
    steady.lfoDepth = lfoDepth;

    // smooth random: a new target every hold period, approached by a one-pole glide
    if (smoothRandomCounter < 1)
    {
        smoothRandomTarget = 2.0f * smoothRandomGenerator.nextFloat() - 1.0f;
        smoothRandomCounter = smoothRandomHoldSamples;
    }
    --smoothRandomCounter;
    smoothRandomValue += (smoothRandomTarget - smoothRandomValue) * smoothRandomCoefficient;

    evaluateMatrix (lfoOut, dcw1, dcw2, filterEnv, ampEnv, modWheel, aftertouch, flags.follow);

    // A base value, or the absolute value a slot set for this sample (then its ramp waits).
    const auto base = [&m] (D d, juce::SmoothedValue<float>& r) { return m.isAbsoluteSet (d) ? m.abs (d) : r.getNextValue(); };

    // pitch
    const auto bend = ramp (Ramp::pitchBend).getNextValue() + m[D::pitch];
    if (glideNote != cachedGlideNote)
    {
        cachedGlideNote = glideNote;
        cachedNoteHz = 440.0f * (float) std::exp2 ((glideNote - 69.0) / 12.0);
    }
    const auto f0 = cachedNoteHz * semitoneRatio (bend);

    // stereo spread and the beat between the two sides of osc 2
    const auto spread = juce::jlimit (0.0f, 1.0f, ramp (Ramp::stereoWidth).getNextValue() + ramp (Ramp::reeseSpread).getNextValue() + m[D::reeseSpread]);
    const auto s = 1.0f - 2.0f * spread;
    const auto beat = juce::jlimit (0.0f, 40.0f, ramp (Ramp::reeseBeat).getNextValue() + m[D::reeseBeat]);

    const auto detuneCents = ramp (Ramp::osc2Detune).getNextValue();
    const auto detuneHz = ramp (Ramp::osc2DetuneHz).getNextValue();
    float fL, fR;
    if (flags.hzDetune)
    {
        const auto d = (m.isAbsoluteSet (D::osc2DetuneHz) ? lin (m.abs (D::osc2DetuneHz), -20.0f, 20.0f) : detuneHz) + m[D::osc2DetuneHz] + beat;
        fL = f0 + d;
        fR = f0 + s * d;
    }
    else
    {
        const auto c = (m.isAbsoluteSet (D::osc2Detune) ? lin (m.abs (D::osc2Detune), -100.0f, 100.0f) : detuneCents) + m[D::osc2Detune];
        fL = (c != 0.0f ? f0 * std::exp2 (c / 1200.0f) : f0) + beat;
        fR = (c != 0.0f && s != 0.0f ? f0 * std::exp2 (s * c / 1200.0f) : f0) + s * beat;
    }
    // A detune below the note's own frequency would run the oscillator backwards: it stops at 0 Hz.
    fL = std::max (fL, 0.0f);
    fR = std::max (fR, 0.0f);

    steady.beatIncrement = std::abs (fL - fR) / (float) sampleRate;
    beatPhase += steady.beatIncrement;
    if (beatPhase >= 1.0f)
        beatPhase -= std::floor (beatPhase);

    // drift: a slow random walk of up to 60 cents between osc 1 and osc 2
    auto dr = 1.0f;
    const auto driftAmount = base (D::drift, ramp (Ramp::drift)) + m[D::drift];
    steady.driftAmount = driftAmount;
    if (driftAmount > 0.0f)
    {
        if (driftCounter < 1)
        {
            driftTarget = 2.0f * driftRandom.nextFloat() - 1.0f;
            driftCounter = driftHoldSamples;
        }
        --driftCounter;
        driftValue += (driftTarget - driftValue) * driftCoefficient;
        dr = std::exp2 (driftValue * std::min (driftAmount, 1.0f) * 60.0f / 1200.0f);
    }

    // oscillator frequencies, kept between 0 and the oversampled Nyquist frequency
    const auto p1 = semitoneRatio (ramp (Ramp::osc1Pitch).getNextValue() + m[D::osc1Semi]);
    const auto p2 = semitoneRatio (ramp (Ramp::osc2Pitch).getNextValue() + m[D::osc2Semi]);
    const auto nyquist = 0.5f * os;
    const auto inRange = [nyquist] (float hz) { return juce::jlimit (0.0f, nyquist, hz); };
    osc1Left.setFrequency (inRange (f0 * p1 / dr));
    osc1Right.setFrequency (inRange (f0 * p1 / dr));
    osc2Left.setFrequency (inRange (fL * p2 * dr));
    osc2Right.setFrequency (inRange (fR * p2 * dr));
    // the hand-over copies the left side's frequency too: the right one gets its own from the
    // next sample on, so that sample cannot be a steady one
    steady.handedOver = osc2RightShared && fL != fR;
    if (steady.handedOver)
        unshareRightOscillator (osc2Left, osc2Right, osc1Right, osc2RightShared);

    sub.setFrequency (inRange (f0 * flags.subRatio));

    // DCW, morph and pulse widths
    const bool reeseLock = flags.reeseLock;
    const auto dcwOsc1 = juce::jlimit (0.0f, 1.0f, base (D::osc1Dcw, ramp (Ramp::osc1Dcw)) + m[D::osc1Dcw]);
    const auto dcwOsc2Base = m.isAbsoluteSet (D::osc2Dcw) ? m.abs (D::osc2Dcw)
                           : reeseLock                    ? ramp (Ramp::osc1Dcw).getCurrentValue()
                                                          : ramp (Ramp::osc2Dcw).getNextValue();
    const auto dcwOsc2 = juce::jlimit (0.0f, 1.0f, dcwOsc2Base + m[D::osc2Dcw]);
    const auto morph = juce::jlimit (0.0f, 1.0f, base (D::pdMorph, ramp (Ramp::pdMorph)) + m[D::pdMorph]);
    const auto subDcw = juce::jlimit (0.0f, 1.0f, base (D::subDcw, ramp (Ramp::subDcw)) + m[D::subDcw]);

    const auto pwBase = [&m, this] (D d, Ramp r) { return m.isAbsoluteSet (d) ? lin (m.abs (d), 0.05f, 0.95f) : ramp (r).getNextValue(); };
    const auto pw1 = juce::jlimit (0.05f, 0.95f, pwBase (D::osc1Pw, Ramp::osc1Pw) + m[D::osc1Pw]);
    const auto pw2Base = (! m.isAbsoluteSet (D::osc2Pw) && reeseLock) ? pw1 : pwBase (D::osc2Pw, Ramp::osc2Pw);
    const auto pw2 = juce::jlimit (0.05f, 0.95f, pw2Base + m[D::osc2Pw]);

    for (auto* osc : { &osc1Left, &osc1Right })
    {
        osc->setDcwDepth (dcwOsc1);
        osc->setPulseWidth (pw1);
        osc->setMorph (morph);
    }
    for (auto* osc : { &osc2Left, &osc2Right })
    {
        osc->setDcwDepth (dcwOsc2);
        osc->setPulseWidth (pw2);
        osc->setMorph (morph);
    }
    sub.setDcw (subDcw);

    // levels
    OversampledControl c;
    c.ring = flags.ring;
    const auto level = [&m, this] (D d, Ramp r, float lowDb, float highDb)
    {
        const auto g = m.isAbsoluteSet (d) ? dbgain (lin (m.abs (d), lowDb, highDb)) : ramp (r).getNextValue();
        return g * levelFactor (m[d]);
    };
    c.g1 = level (D::osc1Level, Ramp::osc1Level, -90.0f, 6.0f);
    c.g2 = level (D::osc2Level, Ramp::osc2Level, -90.0f, 6.0f);
    c.gSub = level (D::subLevel, Ramp::subLevel, -120.0f, 0.0f);

    // drive, filter and feedback of the section
    DriveFilterSection::Settings settings;
    settings.driveDb = (m.isAbsoluteSet (D::drive) ? lin (m.abs (D::drive), 0.0f, 24.0f) : ramp (Ramp::drive).getNextValue()) * driveVelocityScale + m[D::drive];
    settings.autoMakeup = flags.makeupOn;
    settings.driveGain = ramp (Ramp::driveGain).getNextValue();
    settings.driveMix = juce::jlimit (0.0f, 1.0f, ramp (Ramp::driveMix).getNextValue());
    settings.filterAmount = juce::jlimit (0.0f, 1.0f, ramp (Ramp::filterOn).getNextValue());

    const auto cutoffBase = m.isAbsoluteSet (D::cutoff) ? expmap (m.abs (D::cutoff), 20.0f, 20000.0f) : cutoffRamp.getNextValue();
    const auto envAmount = m.isAbsoluteSet (D::filterEnv) ? lin (m.abs (D::filterEnv), -48.0f, 48.0f) : ramp (Ramp::filterEnvAmount).getNextValue();
    const auto cutoffSemitones = (envAmount * filterEnvVelocityScale + m[D::filterEnv]) * filterEnv + m[D::cutoff];
    settings.cutoffHz = juce::jlimit (20.0f, 20000.0f, cutoffBase * semitoneRatio (cutoffSemitones));
    steady.cutoffBase = cutoffBase;
    steady.envAmount = envAmount;
    settings.resonance = juce::jlimit (0.0f, 1.0f, base (D::resonance, ramp (Ramp::resonance)) + m[D::resonance]);
    settings.phaseMix = juce::jlimit (0.0f, 1.0f, base (D::phaseMix, ramp (Ramp::phaseMix)) + m[D::phaseMix]);
    settings.phaseNotch = juce::jlimit (0.0f, 1.0f, base (D::phaseNotch, ramp (Ramp::phaseNotch)) + m[D::phaseNotch]);
    settings.phaseStereo = juce::jlimit (0.0f, 1.0f, ramp (Ramp::phaseStereo).getNextValue());

    // multiband drive
    DriveFilterSection::MultibandSettings bands;
    bands.enabled = flags.multibandOn;
    const auto bandDb = [&m, this] (D d, Ramp r)
    {
        const auto b = m.isAbsoluteSet (d) ? lin (m.abs (d), 0.0f, 24.0f) : ramp (r).getNextValue();
        return juce::jlimit (0.0f, 24.0f, b + m[d]);
    };
    bands.lowDb = bandDb (D::mbdLow, Ramp::mbdLow);
    bands.midDb = bandDb (D::mbdMid, Ramp::mbdMid);
    bands.highDb = bandDb (D::mbdHigh, Ramp::mbdHigh);
    bands.mix = juce::jlimit (0.0f, 1.0f, ramp (Ramp::mbdMix).getNextValue());
    bands.lowCrossHz = juce::jlimit (60.0f, 600.0f, mbdLowCrossRamp.getNextValue());
    bands.highCrossHz = juce::jlimit (800.0f, 8000.0f, mbdHighCrossRamp.getNextValue());
    bands.lowModeChoice = flags.lowModeChoice;
    bands.midModeChoice = flags.midModeChoice;
    bands.highModeChoice = flags.highModeChoice;

    // voice effects
    EffectSettings fx;
    fx.rate = juce::jlimit (0.05f, 8.0f, (m.isAbsoluteSet (D::modfxRate) ? expmap (m.abs (D::modfxRate), 0.05f, 8.0f) : ramp (Ramp::modFxRate).getNextValue()) + m[D::modfxRate]);
    fx.depth = juce::jlimit (0.0f, 1.0f, base (D::modfxDepth, ramp (Ramp::modFxDepth)) + m[D::modfxDepth]);
    fx.feedback = juce::jlimit (0.0f, 0.95f, ramp (Ramp::modFxFeedback).getNextValue());
    fx.mix = juce::jlimit (0.0f, 1.0f, ramp (Ramp::modFxMix).getNextValue());
    fx.tiltDb = juce::jlimit (-12.0f, 12.0f, ramp (Ramp::postEqTilt).getNextValue());
    const auto notchBase = m.isAbsoluteSet (D::eqNotchHz) ? expmap (m.abs (D::eqNotchHz), 80.0f, 8000.0f) : postEqNotchHzRamp.getNextValue();
    fx.notchHz = juce::jlimit (50.0f, 12000.0f, notchBase * semitoneRatio (m[D::eqNotchHz]));
    fx.notchDepth = juce::jlimit (0.0f, 1.0f, ramp (Ramp::postEqNotchDepth).getNextValue());
    handEffectSettings (fx, flags, i == 0);

    // amplitude
    const auto outDb = (m.isAbsoluteSet (D::output) ? lin (m.abs (D::output), -60.0f, 6.0f) : 0.0f) + m[D::output];
    steady.outputFactor = outDb != 0.0f ? dbgain (outDb) : 1.0f;
    steady.absoluteAmp = m.isAbsoluteSet (D::amp) ? m.abs (D::amp) : 1.0f;
    ampGainBuffer[(size_t) i] = steady.outputFactor * ampEnv * steady.absoluteAmp * m[D::amp];

    // LFO rate and depth for the next sample; an absolute value lands exactly one sample late
    lfoRateOffset = (m.isAbsoluteSet (D::lfo1Rate) ? expmap (m.abs (D::lfo1Rate), 0.05f, 20.0f) - lfoRate : 0.0f) + m[D::lfo1Rate];
    lfoDepthOffset = (m.isAbsoluteSet (D::lfo1Depth) ? m.abs (D::lfo1Depth) - lfoDepth : 0.0f) + m[D::lfo1Depth];

    // noise: the part routed before the section, and the part added after the downsampling
    const auto routing = juce::jlimit (0.0f, 1.0f, ramp (Ramp::noiseRouting).getNextValue());
    const auto noiseLevel = level (D::noiseLevel, Ramp::noiseLevel, -90.0f, 0.0f);
    c.noisePre = (1.0f - routing) * noiseLevel;
    const auto noisePost = noiseLevel * routing;
    steady.noisePost = noisePost;
    noisePostLeft[(size_t) i] = noisePost != 0.0f ? noiseLeft.next() * noisePost : 0.0f;
    noisePostRight[(size_t) i] = noisePost != 0.0f ? noiseRight.next() * noisePost : 0.0f;

    // sub routing
    const auto send = juce::jlimit (0.0f, 1.0f, ramp (Ramp::subDriveSend).getNextValue());
    steady.send = send;
    c.currentSend = subRoutingSwitch.current == 1 ? 0.0f : send;
    c.previousSend = subRoutingSwitch.previous != 0 ? 0.0f : send;

    settings.feedbackAmount = juce::jlimit (0.0f, 1.0f, base (D::feedback, ramp (Ramp::feedbackAmount)) + m[D::feedback]);
    settings.feedbackToneHz = ramp (Ramp::feedbackTone).getNextValue();

    section.setParameters (settings);
    if (bands.enabled || i == 0)
        section.setMultibandParameters (bands);
    steady.settings = settings;
    steady.c = c;
    return c;
}

bool MonoVoice::rampsSettled() const noexcept
{
    for (const auto& r : ramps)
        if (r.isSmoothing())
            return false;
    for (const auto* r : { &cutoffRamp, &mbdLowCrossRamp, &mbdHighCrossRamp, &postEqNotchHzRamp })
        if (r->isSmoothing())
            return false;
    return true;
}

bool MonoVoice::controlIsSteady() const noexcept
{
    return matrixHeld && ! noteValuesGliding && ! steady.handedOver && glideNote == (double) targetNote && ! (steady.driftAmount > 0.0f)
        && ! section.isDriveModeFading();
}

// The control step of a steady chunk: only what still moves is worked out again, in the same
// arithmetic as computeControlStep, so the outcome is the same to the last bit. Setters that
// would get the values they already hold are not called.
MonoVoice::OversampledControl MonoVoice::computeSteadyStep (int i)
{
    const auto& m = modulation;

    const auto filterEnv = filterEnvelope.getNextSample();
    const auto ampEnv = ampEnvelope.getNextSample();
    const auto dcw1 = dcw1Envelope.getNextSample();
    const auto dcw2 = dcw2Envelope.getNextSample();

    const auto lfoOut = lfo.tick() * juce::jlimit (0.0f, 1.0f, steady.lfoDepth + lfoDepthOffset);

    if (smoothRandomCounter < 1)
    {
        smoothRandomTarget = 2.0f * smoothRandomGenerator.nextFloat() - 1.0f;
        smoothRandomCounter = smoothRandomHoldSamples;
    }
    --smoothRandomCounter;
    smoothRandomValue += (smoothRandomTarget - smoothRandomValue) * smoothRandomCoefficient;

    evaluateMatrix (lfoOut, dcw1, dcw2, filterEnv, ampEnv, steady.modWheel, steady.aftertouch, false);

    beatPhase += steady.beatIncrement;
    if (beatPhase >= 1.0f)
        beatPhase -= std::floor (beatPhase);

    const auto cutoffSemitones = (steady.envAmount * filterEnvVelocityScale + m[D::filterEnv]) * filterEnv + m[D::cutoff];
    const auto cutoffHz = juce::jlimit (20.0f, 20000.0f, steady.cutoffBase * semitoneRatio (cutoffSemitones));
    if (cutoffHz != steady.settings.cutoffHz)
    {
        steady.settings.cutoffHz = cutoffHz;
        section.setParameters (steady.settings);
    }

    ampGainBuffer[(size_t) i] = steady.outputFactor * ampEnv * steady.absoluteAmp * m[D::amp];

    noisePostLeft[(size_t) i] = steady.noisePost != 0.0f ? noiseLeft.next() * steady.noisePost : 0.0f;
    noisePostRight[(size_t) i] = steady.noisePost != 0.0f ? noiseRight.next() * steady.noisePost : 0.0f;

    auto& c = steady.c;
    c.currentSend = subRoutingSwitch.current == 1 ? 0.0f : steady.send;
    c.previousSend = subRoutingSwitch.previous != 0 ? 0.0f : steady.send;
    return c;
}

void MonoVoice::unshareRightOscillator (PdOscillator& left, PdOscillator& right, PdOscillator& rightPartner, bool& shared)
{
    right = left;
    right.setSyncPartner (&rightPartner);
    shared = false;
}

// Sources that are silent are not run: an oscillator at zero level (unless its partner syncs to
// it), the sub at zero level, noise at zero level. Their DCW envelopes keep time.
void MonoVoice::renderOversampledPair (float* left, float* right, const OversampledControl& c)
{
    // A synced oscillator reads its partner's wrap on the same side, so both sides must run.
    if (osc1Left.isSynced() || osc2Left.isSynced())
    {
        if (osc1RightShared)
            unshareRightOscillator (osc1Left, osc1Right, osc2Right, osc1RightShared);
        if (osc2RightShared)
            unshareRightOscillator (osc2Left, osc2Right, osc1Right, osc2RightShared);
    }

    const bool runOsc1 = c.g1 != 0.0f || osc2Left.isSynced();
    const bool runOsc2 = c.g2 != 0.0f || osc1Left.isSynced();

    // The two sides are equal while every source that runs is shared (an oscillator that does not
    // run is silent on both), no noise enters and the section treats both alike.
    const bool mono = (! runOsc1 || osc1RightShared) && (! runOsc2 || osc2RightShared) && c.noisePre == 0.0f
                   && section.sidesShareSettings();
    if (! mono && sidesMirrored)
    {
        mixDcBlockRight = mixDcBlockLeft;
        section.mirrorLeftToRight();
        sidesMirrored = false;
    }
    const bool bothSides = ! mono || ! sidesMirrored;
    if (bothSides)
        chunkMono = false;

    for (int j = 0; j < 2; ++j)
    {
        float o1L = 0.0f, o1R = 0.0f, o2L = 0.0f, o2R = 0.0f;
        if (runOsc1)
        {
            o1L = osc1Left.tick();
            o1R = osc1RightShared ? o1L : osc1Right.tick();
        }
        else
        {
            osc1Left.dcwEnvelope.getNextSample();
            if (! osc1RightShared)
                osc1Right.dcwEnvelope.getNextSample();
        }
        if (runOsc2)
        {
            o2L = osc2Left.tick();
            o2R = osc2RightShared ? o2L : osc2Right.tick();
        }
        else
        {
            osc2Left.dcwEnvelope.getNextSample();
            if (! osc2RightShared)
                osc2Right.dcwEnvelope.getNextSample();
        }

        const float s = c.gSub != 0.0f ? sub.next() * c.gSub : 0.0f;
        float nL = 0.0f, nR = 0.0f;
        if (c.noisePre != 0.0f)
        {
            nL = noiseLeft.nextOversampled();
            nR = noiseRight.nextOversampled();
        }

        // sub routing: equal-power fade between the old and the new send
        auto sendNow = c.currentSend;
        auto bypass = 1.0f - c.currentSend;
        if (subRoutingSwitch.isFading())
        {
            const auto th = subRoutingSwitch.fadeAngle();
            sendNow = c.currentSend * std::sin (th) + c.previousSend * std::cos (th);
            bypass = (1.0f - c.previousSend) * std::cos (th) + (1.0f - c.currentSend) * std::sin (th);
            subRoutingSwitch.advance();
        }

        // feedback position: 0 feeds back before the drive, 1 after the filter
        auto e6 = feedbackPositionSwitch.current != 0 ? 1.0f : 0.0f;
        if (feedbackPositionSwitch.isFading())
        {
            const auto th = feedbackPositionSwitch.fadeAngle();
            e6 = (feedbackPositionSwitch.previous != 0 ? std::cos (th) : 0.0f) + (feedbackPositionSwitch.current != 0 ? std::sin (th) : 0.0f);
            feedbackPositionSwitch.advance();
        }

        auto l = c.noisePre * nL + (c.ring ? (c.g1 * o1L) * (c.g2 * o2L) : c.g1 * o1L + c.g2 * o2L);
        l = mixDcBlockLeft.process (l);
        l += sendNow * s;

        if (bothSides)
        {
            auto r = c.noisePre * nR + (c.ring ? (c.g1 * o1R) * (c.g2 * o2R) : c.g1 * o1R + c.g2 * o2R);
            r = mixDcBlockRight.process (r);
            r += sendNow * s;
            section.process (l, r, e6);
            left[j] = l + bypass * s;
            right[j] = r + bypass * s;
        }
        else
        {
            section.processMono (l, e6);
            left[j] = right[j] = l + bypass * s;
        }
    }
}

// A switched-off effect only needs its settings once per chunk, for the moment it comes on.
void MonoVoice::handEffectSettings (const EffectSettings& fx, const ChunkFlags& flags, bool chunkStart)
{
    if (flags.modFxOn || chunkStart || modFxLeft.isEnabled())
    {
        for (auto* line : { &modFxLeft, &modFxRight })
        {
            line->setEnabled (flags.modFxOn);
            line->setMode (flags.modFxMode);
            line->setRate (fx.rate);
            line->setDepth (fx.depth);
            line->setFeedback (fx.feedback);
            line->setMix (fx.mix);
        }
    }

    if (flags.postEqOn || chunkStart || postEqLeft.isEnabled())
    {
        for (auto* eq : { &postEqLeft, &postEqRight })
        {
            eq->setEnabled (flags.postEqOn);
            eq->setTiltDb (fx.tiltDb);
            eq->setNotchHz (fx.notchHz);
            eq->setNotchDepth (fx.notchDepth);
        }
    }
}

// In tail chunks the effects ring out on their smoothed settings, without modulation.
void MonoVoice::setEffectsFromSmoothers (const ChunkFlags& flags, bool chunkStart)
{
    EffectSettings fx;
    fx.rate = ramp (Ramp::modFxRate).getNextValue();
    fx.depth = ramp (Ramp::modFxDepth).getNextValue();
    fx.feedback = ramp (Ramp::modFxFeedback).getNextValue();
    fx.mix = ramp (Ramp::modFxMix).getNextValue();
    fx.tiltDb = ramp (Ramp::postEqTilt).getNextValue();
    fx.notchHz = postEqNotchHzRamp.getNextValue();
    fx.notchDepth = ramp (Ramp::postEqNotchDepth).getNextValue();
    handEffectSettings (fx, flags, chunkStart);
}

void MonoVoice::renderOutputStage (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool tailOnly, const ChunkFlags& flags)
{
    const auto* workLeft = workBuffer.getReadPointer (0);
    const auto* workRight = workBuffer.getReadPointer (1);
    auto* outLeft = buffer.getWritePointer (0, startSample);
    auto* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;
    const auto monoLowLimit = sampleRate > 0.0 ? 0.45f * (float) sampleRate : 20000.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // note-start fade: a 3 ms smoothstep so that even an instant attack starts without a click
        auto u = ampGainBuffer[(size_t) i];
        if (startFadeRemaining > 0)
        {
            const auto x = 1.0f - (float) startFadeRemaining / (float) startFadeLength;
            u *= (3.0f - 2.0f * x) * x * x;
            --startFadeRemaining;
        }

        if (tailOnly)
            setEffectsFromSmoothers (flags, i == 0);

        auto l = (workLeft[i] + noisePostLeft[(size_t) i]) * u;
        auto r = (workRight[i] + noisePostRight[(size_t) i]) * u;
        l = outputDcBlockLeft.process (postEqLeft.process (modFxLeft.process (l)));
        r = outputDcBlockRight.process (postEqRight.process (modFxRight.process (r)));

        const auto monoLowOn = ramp (Ramp::monoLowOn).getNextValue();
        const auto monoLowHz = juce::jlimit (0.0f, monoLowLimit, ramp (Ramp::monoLowFreq).getNextValue());
        const auto ms = applyMonoLow (monoLowFilter, l, r, monoLowOn, monoLowHz);

        if (outRight != nullptr)
        {
            outLeft[i] += ms.mid + ms.side;
            outRight[i] += ms.mid - ms.side;
        }
        else
        {
            outLeft[i] += 2.0f * ms.mid * 0.7071068f;
        }
    }
}
} // namespace veskand::dsp
