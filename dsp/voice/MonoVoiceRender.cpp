#include "dsp/voice/MonoVoice.h"
#include "dsp/effects/MonoLow.h"
#include "dsp/maths/Float4Sse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// The render loop: per chunk the switched parameters, smoother targets and the matrix snapshot;
// then passes over the chunk: the control step of every host sample (sources, matrix, every value
// handed to a block, kept in the chunk's frames); each oscillator and the sub over the whole chunk
// at the oversampled rate; the mix and the drive/filter section, two oversampled steps per host
// sample; the downsampler; then the base-rate output stage (amp, voice effects, mono-low) that
// adds into the caller's buffer.
namespace veskand::dsp
{
namespace
{
constexpr float tailThreshold = 1.0e-5f;

// The end of the run of host samples from `from` on (before limit) whose gains are all 0 or all
// not 0, four gains at a time.
int endOfRun (const float* gains, int from, int limit) noexcept
{
    const bool runs = gains[from] != 0.0f;
    const int allAlike = runs ? 0xf : 0;
    int end = from + 1;
    for (; end + 4 <= limit; end += 4)
        if (const int differing = simd::laneBits (Float4Sse::load (gains + end) != Float4Sse (0.0f)) ^ allAlike)
            return end + __builtin_ctz ((unsigned) differing);
    while (end < limit && (gains[end] != 0.0f) == runs)
        ++end;
    return end;
}

// The sub at its level (a silent sub is +0 however its samples were left): both sides of the
// choice are computed, so that a loop over it needs no branch. One sample or four.
forcedinline float subAtLevel (float sample, float gSub) noexcept
{
    const float scaled = sample * gSub;
    return gSub != 0.0f ? scaled : 0.0f;
}
forcedinline Float4Sse subAtLevel (Float4Sse samples, Float4Sse gSub) noexcept
{
    return simd::select (gSub != Float4Sse (0.0f), samples * gSub, Float4Sse (0.0f));
}

// A host sample's value for its two oversampled samples: host sample i (an index) for one
// oversampled sample, or host samples i and i + 1 (a HostPair) for four, each value in two lanes.
struct HostPair
{
    size_t i;
};
forcedinline float hostValues (const float* values, size_t i) noexcept { return values[i]; }
forcedinline Float4Sse hostValues (const float* values, HostPair pair) noexcept
{
    // two floats on any 4-byte boundary: movq's load takes no alignment, a double's would
    return simd::repeatLowLanes (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (values + pair.i))));
}
template <typename V> forcedinline V oversampledValues (const float* values, size_t j) noexcept
{
    if constexpr (std::is_same_v<V, float>)
        return values[j];
    else
        return Float4Sse::load (values + j);
}
forcedinline void storeValues (float* to, float value) noexcept { *to = value; }
forcedinline void storeValues (float* to, Float4Sse values) noexcept { values.store (to); }

// f (i, j) over host samples [h, end): two at a time (i a HostPair), the last one alone (i an
// index); j is the first oversampled sample.
template <typename F> forcedinline void forEachHostPair (int h, int end, F&& f) noexcept
{
    auto i = (size_t) h;
    for (; i + 2 <= (size_t) end; i += 2)
        f (HostPair { i }, 2 * i);
    for (; i < (size_t) end; ++i)
        for (size_t j = 2 * i; j < 2 * i + 2; ++j)
            f (i, j);
}
} // namespace

void MonoVoice::ChunkFrames::prepare (int blockSize)
{
    const auto hosts = (size_t) blockSize;
    for (auto* v : { &osc1Hz, &osc2LeftHz, &osc2RightHz, &subHz, &dcw1, &dcw2, &pw1, &pw2, &morph, &subDcw, &noteHz, &beatIncrement, &drift, &beatSine,
                     &cutoffSemitones, &cutoffBase,
                     &g1, &g2, &gSub, &noisePre })
        v->assign (hosts, 0.0f);
    for (auto* v : { &send, &bypass, &feedbackPost, &noiseLeft, &noiseRight, &osc1Left, &osc1Right, &osc2Left, &osc2Right, &sub,
                     &sentSub, &bypassedSub })
        v->assign (2 * hosts, 0.0f);
    settings.assign (hosts, {});
    bands.assign (hosts, {});
    settingsMoved.assign (hosts, 0);
    bandsMoved.assign (hosts, 0);
    cutoffGains.assign (hosts + MultiModeFilter::aheadBlock, 0.0f);
    cutoffGainsWorkedOut = false;
    osc2HandOver = -1;
    osc2Shared = true;
}

bool MonoVoice::effectTailsRinging() const noexcept
{
    return modFxLeft.getTailLevel() > tailThreshold || modFxRight.getTailLevel() > tailThreshold;
}

void MonoVoice::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    render (buffer, startSample, numSamples, nullptr, 0);
}

void MonoVoice::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const ControllerChange* changes,
                        int numChanges)
{
    // the changes up to a sample that starts a chunk (or ends the render) as the setters take them
    int next = 0;
    const auto takeUpTo = [&] (int sample)
    {
        for (; next < numChanges && changes[next].sample <= sample; ++next)
            takeController (changes[next]);
    };
    const auto takeAll = [&] { takeUpTo (std::numeric_limits<int>::max()); };

    if (numSamples <= 0 || blockSize == 0 || buffer.getNumChannels() < 1)
        return takeAll();
    if (! ampEnvelope.isActive() && ! effectTailsRinging())
        return takeAll();

    // Never add outside the caller's buffer: a range that does not fit is cut to what does.
    const auto first = std::max (0, startSample);
    const auto end = std::min (buffer.getNumSamples(), startSample + numSamples);

    // A chunk that cannot take its changes in renders up to the first of them and the next
    // chunk starts there, as a render cut at each change would.
    for (auto position = first; position < end;)
    {
        takeUpTo (position);
        const auto count = std::min (end - position, blockSize);
        auto inside = next;
        while (inside < numChanges && changes[inside].sample < position + count)
            ++inside;
        position += renderChunk (buffer, position, count, changes + next, inside - next);
    }
    takeAll();
}

void MonoVoice::takeController (const ControllerChange& change) noexcept
{
    const auto value = voiceValue (change);
    switch (change.kind)
    {
        case ControllerChange::Kind::pitchBend: setPitchBendSemitones (value); break;
        case ControllerChange::Kind::modWheel:  setModWheel (value); break;
        case ControllerChange::Kind::pressure:  setAftertouch (value); break;
    }
}

// Whether cutting the chunk at a controller change would do nothing at the cut but move the wheel
// ramps' targets: the voice sounds on through the chunk (a cut chunk stops where the envelope
// ends), the filter envelope's times hold (their ramps are read at a chunk's start and skipped at
// its end), no drive mode fade waits on a latch, the voice effects rest (a chunk's start hands
// them their settings) and no route moves an envelope's times (taken at a chunk's end).
bool MonoVoice::takesChangesWithin (int numSamples, const ChunkFlags& flags) const
{
    using D = ModDestination;
    if (! ampEnvelope.soundsThrough (numSamples) || section.isDriveModeFading())
        return false;
    for (auto r : { Ramp::filterAttack, Ramp::filterDecay, Ramp::filterSustain, Ramp::filterRelease })
        if (ramps[(size_t) r].isSmoothing())
            return false;
    if (flags.modFxOn || flags.postEqOn || ! (modFxLeft.isIdle() && modFxRight.isIdle() && postEqLeft.isIdle() && postEqRight.isIdle()))
        return false;
    uint64_t envelopeTimes = 0;
    for (int d = (int) D::osc1DcwAtk; d <= (int) D::filterRel; ++d)
        envelopeTimes |= uint64_t { 1 } << d;
    return (routing.destinationsReading (~0u) & envelopeTimes) == 0;
}

// Returns the samples rendered: all of them, or those before the first change when the chunk
// cannot take the changes in.
int MonoVoice::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const ControllerChange* changes,
                            int numChanges)
{
    const bool idle = ! ampEnvelope.isActive();
    const bool tailOnly = idle && effectTailsRinging();
    if ((idle && ! tailOnly) || numSamples < 1)
        return numSamples;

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

    numChunkChanges = 0;
    if (numChanges > 0)
    {
        if (tailOnly || ! takesChangesWithin (numSamples, flags))
            numSamples = changes[0].sample - startSample;
        else
            numChunkChanges = numChanges;
    }
    chunkChanges = changes;
    chunkStartSample = startSample;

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

        // A synced oscillator reads its partner's wrap on the same side, so both sides must run.
        const bool synced = osc1Left.isSynced() || osc2Left.isSynced();
        const bool osc2SharedAtStart = osc2RightShared && ! synced;
        frames.osc2Shared = osc2SharedAtStart;
        frames.osc2HandOver = -1;

        chunkMono = true;
        uint32_t changedWheels = 0;
        for (int c = 0; c < numChunkChanges; ++c)
            changedWheels |= 1u << (int) chunkChanges[c].kind;
        const auto plan = planChunk (flags, changedWheels);
        runControlSteps (numSamples, flags, plan);

        renderSources (numSamples);
        downsampledInLoop = false;
        renderSection (left, right, numSamples, flags, osc2SharedAtStart);

        // (unless the section's loop took the downsampler: see renderSection)
        auto* downLeft = workBuffer.getWritePointer (0);
        auto* downRight = workBuffer.getWritePointer (1);
        if (chunkMono && downsamplerMirrored)
        {
            if (! downsampledInLoop)
                downsampler.process (0, left, downLeft, numSamples);
            std::copy_n (downLeft, numSamples, downRight);
        }
        else
        {
            if (downsamplerMirrored)
                downsampler.copyChannel (0, 1);
            downsamplerMirrored = false;
            downsampler.process (left, right, downLeft, downRight, numSamples);
        }
        downsampler.snapToZero();
        publishMonitor();
    }

    renderOutputStage (buffer, startSample, numSamples, tailOnly, flags);

    for (auto r : { Ramp::filterAttack, Ramp::filterDecay, Ramp::filterSustain, Ramp::filterRelease })
        ramp (r).skip (numSamples);
    numChunkChanges = 0;
    return numSamples;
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
// it), the sub at zero level. Their DCW envelopes keep time. Each source renders the whole chunk
// at once; what it would not have run leaves zeros.
void MonoVoice::renderSources (int numSamples)
{
    const auto n = (size_t) numSamples;
    if (osc1Left.isSynced() || osc2Left.isSynced())
    {
        renderSyncedSources (numSamples);
    }
    else
    {
        const PdOscillatorInputs osc1Inputs { frames.osc1Hz.data(), frames.dcw1.data(), frames.pw1.data(), frames.morph.data() };
        const PdOscillatorInputs osc2LeftInputs { frames.osc2LeftHz.data(), frames.dcw2.data(), frames.pw2.data(), frames.morph.data() };
        const PdOscillatorInputs osc2RightInputs { frames.osc2RightHz.data(), frames.dcw2.data(), frames.pw2.data(), frames.morph.data() };
        renderOscillatorPair (osc1Left, osc1Right, osc2Right, osc1RightShared, frames.g1.data(), -1, osc1Inputs, osc1Inputs,
                              frames.osc1Left.data(), frames.osc1Right.data(), numSamples);
        renderOscillatorPair (osc2Left, osc2Right, osc1Right, osc2RightShared, frames.g2.data(), frames.osc2HandOver, osc2LeftInputs,
                              osc2RightInputs, frames.osc2Left.data(), frames.osc2Right.data(), numSamples);
    }
    renderSub (numSamples);

    // what a note-on takes over from the oscillators is what the last control step set
    const auto last = n - 1;
    for (auto* osc : { &osc1Left, &osc1Right })
    {
        osc->setFrequency (frames.osc1Hz[last]);
        osc->setDcwDepth (frames.dcw1[last]);
        osc->setPulseWidth (frames.pw1[last]);
        osc->setMorph (frames.morph[last]);
    }
    for (auto* osc : { &osc2Left, &osc2Right })
    {
        osc->setDcwDepth (frames.dcw2[last]);
        osc->setPulseWidth (frames.pw2[last]);
        osc->setMorph (frames.morph[last]);
    }
    osc2Left.setFrequency (frames.osc2LeftHz[last]);
    osc2Right.setFrequency (frames.osc2RightHz[last]);
    sub.setFrequency (frames.subHz[last]);
    sub.setDcw (frames.subDcw[last]);
}

// One oscillator's two sides over the chunk, in runs of samples in which it sounds. While the
// right side is shared it takes the left side's output; from the hand-over sample on it runs
// from a copy of the left side's state.
void MonoVoice::renderOscillatorPair (PdOscillator& left, PdOscillator& right, PdOscillator& rightPartner, bool& shared,
                                      const float* gains, int handOver, const PdOscillatorInputs& leftInputs,
                                      const PdOscillatorInputs& rightInputs, float* outLeft, float* outRight, int numSamples)
{
    for (int h = 0; h < numSamples;)
    {
        if (shared && h == handOver)
            unshareRightOscillator (left, right, rightPartner, shared);

        // up to the next change of running, or the hand-over
        const bool runs = gains[h] != 0.0f;
        const int end = endOfRun (gains, h, shared && handOver > h ? handOver : numSamples);

        if (runs)
        {
            left.render (outLeft, h, end, leftInputs);
            if (shared)
                std::copy (outLeft + 2 * h, outLeft + 2 * end, outRight + 2 * h);
            else
                right.render (outRight, h, end, rightInputs);
        }
        else
        {
            std::fill (outLeft + 2 * h, outLeft + 2 * end, 0.0f);
            std::fill (outRight + 2 * h, outRight + 2 * end, 0.0f);
            left.dcwEnvelope.skip (2 * (end - h));
            if (! shared)
                right.dcwEnvelope.skip (2 * (end - h));
        }
        h = end;
    }
}

// With sync the two oscillators of a side step in turn, the synced one reading its partner's
// wrap of the same sample; an oscillator its partner syncs to runs even when silent.
void MonoVoice::renderSyncedSources (int numSamples)
{
    if (osc1RightShared)
        unshareRightOscillator (osc1Left, osc1Right, osc2Right, osc1RightShared);
    if (osc2RightShared)
    {
        unshareRightOscillator (osc2Left, osc2Right, osc1Right, osc2RightShared);
        frames.osc2RightHz[0] = frames.osc2LeftHz[0];
    }

    const bool osc1Runs = osc2Left.isSynced(), osc2Runs = osc1Left.isSynced();
    const PdOscillatorInputs osc1Inputs { frames.osc1Hz.data(), frames.dcw1.data(), frames.pw1.data(), frames.morph.data() };
    const PdOscillatorInputs osc2LeftInputs { frames.osc2LeftHz.data(), frames.dcw2.data(), frames.pw2.data(), frames.morph.data() };
    const PdOscillatorInputs osc2RightInputs { frames.osc2RightHz.data(), frames.dcw2.data(), frames.pw2.data(), frames.morph.data() };
    PdOscillator::renderSyncedPair ({ &osc1Left, osc1Inputs, frames.g1.data(), osc1Runs, frames.osc1Left.data() },
                                    { &osc2Left, osc2LeftInputs, frames.g2.data(), osc2Runs, frames.osc2Left.data() }, numSamples);
    PdOscillator::renderSyncedPair ({ &osc1Right, osc1Inputs, frames.g1.data(), osc1Runs, frames.osc1Right.data() },
                                    { &osc2Right, osc2RightInputs, frames.g2.data(), osc2Runs, frames.osc2Right.data() }, numSamples);
}

void MonoVoice::renderSub (int numSamples)
{
    auto* out = frames.sub.data();
    for (int h = 0; h < numSamples;)
    {
        const bool runs = frames.gSub[(size_t) h] != 0.0f;
        const int end = endOfRun (frames.gSub.data(), h, numSamples);
        if (runs)
            sub.render (out, h, end, frames.subHz.data(), frames.subDcw.data());
        else
            std::fill (out + 2 * h, out + 2 * end, 0.0f);
        h = end;
    }
}

// The mix of the sources, its DC blocker and the drive/filter section, in runs of host samples
// over which the sides stay as they are (equal or apart): per run the mix first, then the section
// over the run with the mix's DC blocker and the sub's parts stepped in its loop. The settings are
// handed in per host sample as the control step left them: the first host sample's here, the
// later ones' by the section within its loop.
void MonoVoice::renderSection (float* left, float* right, int numSamples, const ChunkFlags& flags, bool osc2SharedAtStart)
{
    const bool osc1Shared = osc1RightShared;
    const bool osc1SyncsOsc2 = osc2Left.isSynced(), osc2SyncsOsc1 = osc1Left.isSynced();
    const auto& f = frames;

    // The two sides are equal while every source that runs is shared (an oscillator that does
    // not run is silent on both), no noise enters and the section treats both alike (which only
    // settings handed in can change).
    bool sectionShares = section.sidesShareSettings();
    const auto monoAt = [&] (int h)
    {
        const auto i = (size_t) h;
        const bool runOsc1 = f.g1[i] != 0.0f || osc1SyncsOsc2;
        const bool runOsc2 = f.g2[i] != 0.0f || osc2SyncsOsc1;
        const bool osc2Shared = osc2SharedAtStart && (f.osc2HandOver < 0 || h < f.osc2HandOver);
        return (! runOsc1 || osc1Shared) && (! runOsc2 || osc2Shared) && f.noisePre[i] == 0.0f && sectionShares;
    };

    // a mono run that the section stopped where the settings parted the sides took them there
    int taken = -1;
    for (int h = 0; h < numSamples;)
    {
        const auto i = (size_t) h;
        // a drive mode fade may switch the mode the makeup and the bands follow at any sample
        const bool modeFades = section.isDriveModeFading();
        if (h != taken)
        {
            if (f.settingsMoved[i] != 0 || modeFades)
                section.setParameters (f.settings[i]);
            if (f.bandsMoved[i] != 0 || (modeFades && (h == 0 || flags.multibandOn)))
                section.setMultibandParameters (f.bands[i]);
        }
        sectionShares = section.sidesShareSettings();

        if (! monoAt (h) && sidesMirrored)
        {
            mixDcBlockRight = mixDcBlockLeft;
            section.mirrorLeftToRight();
            sidesMirrored = false;
        }
        const bool bothSides = ! sidesMirrored;
        if (bothSides)
            chunkMono = false;

        // the run goes on while the sides stay as they are, the section taking the settings that
        // move within it (a fading drive mode hands the settings in again at every sample)
        int end = h + 1;
        bool moves = false;
        if (! modeFades)
        {
            while (end < numSamples && (bothSides || monoAt (end)))
            {
                moves = moves || f.settingsMoved[(size_t) end] != 0 || f.bandsMoved[(size_t) end] != 0;
                ++end;
            }
        }

        mixSources (left, right, h, end, flags.ring, bothSides);
        const int first = 2 * h, count = 2 * (end - h);
        DriveFilterSection::Ports ports;
        ports.blockers[0] = &mixDcBlockLeft;
        ports.blockers[1] = &mixDcBlockRight;
        ports.added = f.sentSub.data() + first;
        ports.bypassed = f.bypassedSub.data() + first;
        if (! bothSides)
            ports.mirror = right + first;
        if (moves)
        {
            const DriveFilterSection::MovingSettings moving { f.settings.data() + h, f.settingsMoved.data() + h, f.bands.data() + h,
                                                              f.bandsMoved.data() + h,
                                                              f.cutoffGainsWorkedOut ? f.cutoffGains.data() + h : nullptr };
            const int done = bothSides ? section.process (left + first, right + first, f.feedbackPost.data() + first, end - h, ports, moving)
                                       : section.processMono (left + first, f.feedbackPost.data() + first, end - h, ports, moving);
            if (h + done < end)
                taken = h + done;
            h += done;
        }
        else
        {
            if (bothSides)
                section.process (left + first, right + first, f.feedbackPost.data() + first, count, ports);
            else if (downsamplesInLoop (h, end, numSamples))
                processMonoDownsampling (left, numSamples, ports);
            else
                section.processMono (left + first, f.feedbackPost.data() + first, count, ports);
            h = end;
        }
    }
}

// Whether a mono run over held settings takes the downsampler into the section's loop: a run
// over the whole chunk (the downsampler then runs one channel), long enough to pay for the
// handing over, whose loop waits on a resonant filter's feedback chain.
bool MonoVoice::downsamplesInLoop (int h, int end, int numSamples) const noexcept
{
    constexpr int shortestRun = 16;
    const auto& settings = frames.settings[0];
    return h == 0 && end == numSamples && numSamples >= shortestRun && downsamplerMirrored && settings.resonance > 0.0f
        && settings.filterAmount > 0.0f;
}

// The section over a mono chunk with the downsampler in its loop: the same samples as running
// the downsampler after the section.
void MonoVoice::processMonoDownsampling (float* left, int numSamples, DriveFilterSection::Ports& ports)
{
    HalfBandDownsampler::Run<false> run (downsampler);
    ports.downsampling = &run;
    ports.downsampled = workBuffer.getWritePointer (0);
    section.processMono (left, frames.feedbackPost.data(), 2 * numSamples, ports);
    run.finish();
    ports.downsampling = nullptr;
    ports.downsampled = nullptr;
    downsampledInLoop = true;
}

// What enters the section over host samples [h, end), before its DC blocker: the sources mixed
// (or ring-modulated) with the noise, one side only while the sides are equal; and the sub's parts
// at its level that the section adds after the blocker and after itself.
void MonoVoice::mixSources (float* left, float* right, int h, int end, bool ring, bool bothSides)
{
    if (ring)
        mixSources<true> (left, right, h, end, bothSides);
    else
        mixSources<false> (left, right, h, end, bothSides);
}

template <bool ring>
void MonoVoice::mixSources (float* left, float* right, int h, int end, bool bothSides)
{
    // two host samples at a time, four oversampled samples in the lanes of a vector: the same
    // steps lane by lane as one sample at a time, the host values held over their two samples.
    // The arrays' addresses are held in locals: a vector store may alias anything, so the frames'
    // pointers would otherwise be fetched again after each one.
    auto& f = frames;
    const float *g1s = f.g1.data(), *g2s = f.g2.data(), *noisePre = f.noisePre.data();
    const auto mixed = [=] (auto i, size_t j, const float* osc1, const float* osc2, const float* noise)
    {
        using V = decltype (hostValues (g1s, i));
        const V g1 = hostValues (g1s, i), g2 = hostValues (g2s, i);
        const V o1 = oversampledValues<V> (osc1, j), o2 = oversampledValues<V> (osc2, j);
        const V n = hostValues (noisePre, i) * oversampledValues<V> (noise, j);
        if constexpr (ring)
            return n + (g1 * o1) * (g2 * o2);
        else
            return n + (g1 * o1 + g2 * o2);
    };
    const float *left1 = f.osc1Left.data(), *left2 = f.osc2Left.data(), *leftNoise = f.noiseLeft.data();
    const float *right1 = f.osc1Right.data(), *right2 = f.osc2Right.data(), *rightNoise = f.noiseRight.data();
    const auto sides = [=] (auto i, size_t j)
    {
        storeValues (left + j, mixed (i, j, left1, left2, leftNoise));
        if (bothSides)
            storeValues (right + j, mixed (i, j, right1, right2, rightNoise));
    };
    forEachHostPair (h, end, sides);

    // a sub silent over the whole run sends and bypasses +0 times its share: loops without the
    // choice, which the compiler turns into vector steps
    const auto first = (size_t) (2 * h), last = (size_t) (2 * end);
    const float *send = f.send.data(), *bypass = f.bypass.data(), *subSamples = f.sub.data(), *gSub = f.gSub.data();
    float *sentSub = f.sentSub.data(), *bypassedSub = f.bypassedSub.data();
    const bool silent = std::all_of (gSub + h, gSub + end, [] (float g) { return g == 0.0f; });
    if (silent)
    {
        for (auto j = first; j < last; ++j)
        {
            sentSub[j] = send[j] * 0.0f;
            bypassedSub[j] = bypass[j] * 0.0f;
        }
    }
    else
    {
        forEachHostPair (h, end, [=] (auto i, size_t j)
                         {
                             using V = decltype (hostValues (gSub, i));
                             const auto atLevel = subAtLevel (oversampledValues<V> (subSamples, j), hostValues (gSub, i));
                             storeValues (sentSub + j, oversampledValues<V> (send, j) * atLevel);
                             storeValues (bypassedSub + j, oversampledValues<V> (bypass, j) * atLevel);
                         });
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

float MonoVoice::nextStartFadeGain() noexcept
{
    const auto x = 1.0f - (float) startFadeRemaining / (float) startFadeLength;
    --startFadeRemaining;
    return (3.0f - 2.0f * x) * x * x;
}

forcedinline void MonoVoice::addToOutput (float* outLeft, float* outRight, int i, MidSide ms) noexcept
{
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

void MonoVoice::renderOutputStage (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool tailOnly, const ChunkFlags& flags)
{
    const auto* workLeft = workBuffer.getReadPointer (0);
    const auto* workRight = workBuffer.getReadPointer (1);
    auto* outLeft = buffer.getWritePointer (0, startSample);
    auto* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;
    const auto monoLowLimit = sampleRate > 0.0 ? 0.45f * (float) sampleRate : 20000.0f;

    // Switched-off effects whose fades are over give their input back for the whole chunk (only
    // a chunk's settings switch them on; a tail chunk hands settings in per sample): they cost a
    // test per chunk. With mono-low's ramps at rest as well, the samples run without a call.
    const bool effectsIdle = ! tailOnly && modFxLeft.isIdle() && modFxRight.isIdle() && postEqLeft.isIdle() && postEqRight.isIdle();
    if (effectsIdle && ! ramp (Ramp::monoLowOn).isSmoothing() && ! ramp (Ramp::monoLowFreq).isSmoothing())
    {
        modFxLeft.skipIdle (numSamples);
        modFxRight.skipIdle (numSamples);
        renderPlainOutput (outLeft, outRight, numSamples, ramp (Ramp::monoLowOn).getTargetValue(),
                           juce::jlimit (0.0f, monoLowLimit, ramp (Ramp::monoLowFreq).getTargetValue()));
        return;
    }

    if (! tailOnly)
    {
        renderEffectedOutput (outLeft, outRight, numSamples, monoLowLimit);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // note-start fade: a 3 ms smoothstep so that even an instant attack starts without a click
        auto u = ampGainBuffer[(size_t) i];
        if (startFadeRemaining > 0)
            u *= nextStartFadeGain();

        if (tailOnly)
            setEffectsFromSmoothers (flags, i == 0);

        auto l = (workLeft[i] + noisePostLeft[(size_t) i]) * u;
        auto r = (workRight[i] + noisePostRight[(size_t) i]) * u;
        l = outputDcBlockLeft.process (postEqLeft.process (modFxLeft.process (l)));
        r = outputDcBlockRight.process (postEqRight.process (modFxRight.process (r)));

        const auto monoLowOn = ramp (Ramp::monoLowOn).getNextValue();
        const auto monoLowHz = juce::jlimit (0.0f, monoLowLimit, ramp (Ramp::monoLowFreq).getNextValue());
        const auto ms = applyMonoLow (monoLowFilter, l, r, monoLowOn, monoLowHz);
        addToOutput (outLeft, outRight, i, ms);
    }
}

// The output stage's samples outside a tail chunk, whose effect settings hold over the chunk: the
// same operations as the loop above, each effect over the whole chunk in turn (in place in the
// work buffer), so that each keeps its state in registers and the two sides' chains overlap.
void MonoVoice::renderEffectedOutput (float* outLeft, float* outRight, int numSamples, float monoLowLimit) noexcept
{
    auto* left = workBuffer.getWritePointer (0);
    auto* right = workBuffer.getWritePointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        auto u = ampGainBuffer[(size_t) i];
        if (startFadeRemaining > 0)
            u *= nextStartFadeGain();
        left[i] = (left[i] + noisePostLeft[(size_t) i]) * u;
        right[i] = (right[i] + noisePostRight[(size_t) i]) * u;
    }

    ModFxLine::processPair (modFxLeft, left, modFxRight, right, numSamples);
    PostEq::processPair (postEqLeft, left, postEqRight, right, numSamples);

    auto dcLeft = outputDcBlockLeft, dcRight = outputDcBlockRight;
    auto& monoLowOnRamp = ramp (Ramp::monoLowOn);
    auto& monoLowFreqRamp = ramp (Ramp::monoLowFreq);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = dcLeft.process (left[i]);
        const auto r = dcRight.process (right[i]);
        const auto monoLowOn = monoLowOnRamp.getNextValue();
        const auto monoLowHz = juce::jlimit (0.0f, monoLowLimit, monoLowFreqRamp.getNextValue());
        addToOutput (outLeft, outRight, i, applyMonoLow (monoLowFilter, l, r, monoLowOn, monoLowHz));
    }
    outputDcBlockLeft = dcLeft;
    outputDcBlockRight = dcRight;
}

// The output stage's samples with the effects idle and mono-low held: the same operations as the
// loop above without the effects, whose states stay in registers.
void MonoVoice::renderPlainOutput (float* outLeft, float* outRight, int numSamples, float monoLowOn, float monoLowHz) noexcept
{
    const auto* workLeft = workBuffer.getReadPointer (0);
    const auto* workRight = workBuffer.getReadPointer (1);
    const auto* gains = ampGainBuffer.data();
    const auto* noiseLeft = noisePostLeft.data();
    const auto* noiseRight = noisePostRight.data();

    auto dcLeft = outputDcBlockLeft, dcRight = outputDcBlockRight;
    // the corner the loop above hands in every sample moves at most once while it holds
    followMonoLowCorner (monoLowFilter, monoLowHz);
    auto sideFilter = monoLowFilter;

    // out is the caller's right channel, or null for a mono fold
    const auto sample = [&] (int i, float u, float* out)
    {
        auto l = (workLeft[i] + noiseLeft[i]) * u;
        auto r = (workRight[i] + noiseRight[i]) * u;
        l = dcLeft.process (l);
        r = dcRight.process (r);
        addToOutput (outLeft, out, i, monoLowSample (sideFilter, l, r, monoLowOn));
    };

    const int fading = std::min (numSamples, startFadeRemaining);
    for (int i = 0; i < fading; ++i)
        sample (i, gains[i] * nextStartFadeGain(), outRight);
    if (outRight != nullptr)
        for (int i = fading; i < numSamples; ++i)
            sample (i, gains[i], outRight);
    else
        for (int i = fading; i < numSamples; ++i)
            sample (i, gains[i], nullptr);

    outputDcBlockLeft = dcLeft;
    outputDcBlockRight = dcRight;
    monoLowFilter = sideFilter;
}

} // namespace veskand::dsp
