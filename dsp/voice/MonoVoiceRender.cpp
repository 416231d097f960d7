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
        const auto plan = planChunk (flags);
        for (int i = 0; i < numSamples; ++i)
        {
            runControlStep (i, flags, plan);
            renderOversampledPair (left + 2 * i, right + 2 * i, control.c);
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

        // sub routing and feedback position: crossfades from the old route to the new one
        auto sendNow = c.currentSend;
        auto bypass = 1.0f - c.currentSend;
        if (subRoutingSwitch.isFading())
        {
            const auto w = subRoutingSwitch.incomingWeight();
            sendNow = c.currentSend * w + c.previousSend * (1.0f - w);
            bypass = (1.0f - c.previousSend) * (1.0f - w) + (1.0f - c.currentSend) * w;
            subRoutingSwitch.advance();
        }

        // 0 feeds back before the drive, 1 after the filter
        auto e6 = feedbackPositionSwitch.current() != 0 ? 1.0f : 0.0f;
        if (feedbackPositionSwitch.isFading())
        {
            const auto w = feedbackPositionSwitch.incomingWeight();
            e6 = (feedbackPositionSwitch.previous() != 0 ? 1.0f - w : 0.0f) + (feedbackPositionSwitch.current() != 0 ? w : 0.0f);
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
