#include "dsp/voice/MonoVoice.h"
#include "dsp/maths/Float4Sse.h"
#include "dsp/maths/LibraryExp2.h"
#include "dsp/maths/LibrarySine.h"

#include <bit>
#include <cmath>
#include <limits>

// The control step of one host sample: the sources move on, the matrix runs, and every value the
// oscillators, the section and the effects take is worked out from the smoothed base values and
// the modulation. Split by concern; the chunk's plan says which concerns can change within the
// chunk, and only those run again after the chunk's first sample (the others would give the same
// values to the last bit).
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

// semitoneRatio of n semitones in place, in one run (exp2 of 0 is the 1 semitoneRatio takes there)
void semitoneRatioRun (float* semitones, int n) noexcept
{
    for (int k = 0; k < n; ++k)
        semitones[k] /= 12.0f;
    exp2Run (semitones, semitones, n);
}

// Copies of one value into [first, last), each stored from the local copy: filling from the
// member itself, the compiler copied it anew from memory for every element (a string move per
// element, most of a steady chunk's control cost).
template <typename T>
void fillWith (std::vector<T>& v, int first, int last, const T value) noexcept
{
    auto* out = v.data();
    for (int i = first; i < last; ++i)
        out[i] = value;
}

// The same float to the last bit: a sign of zero or a NaN counts as a move.
bool same (float x, float y) noexcept { return std::bit_cast<uint32_t> (x) == std::bit_cast<uint32_t> (y); }

// The same settings to the last bit apart from the cutoff (a sign of zero or a NaN counts as a
// move), which the control step compares on its own.
bool sameSettingsApartFromCutoff (const DriveFilterSection::Settings& a, const DriveFilterSection::Settings& b) noexcept
{
    return a.autoMakeup == b.autoMakeup && same (a.driveDb, b.driveDb) && same (a.driveGain, b.driveGain)
        && same (a.driveMix, b.driveMix) && same (a.filterAmount, b.filterAmount)
        && same (a.resonance, b.resonance) && same (a.phaseMix, b.phaseMix) && same (a.phaseNotch, b.phaseNotch)
        && same (a.phaseStereo, b.phaseStereo) && same (a.feedbackAmount, b.feedbackAmount)
        && same (a.feedbackToneHz, b.feedbackToneHz);
}

// The same band settings to the last bit.
bool sameBands (const DriveFilterSection::MultibandSettings& a, const DriveFilterSection::MultibandSettings& b) noexcept
{
    return a.enabled == b.enabled && same (a.mix, b.mix) && same (a.lowCrossHz, b.lowCrossHz) && same (a.highCrossHz, b.highCrossHz)
        && same (a.lowDb, b.lowDb) && same (a.midDb, b.midDb) && same (a.highDb, b.highDb) && a.lowModeChoice == b.lowModeChoice
        && a.midModeChoice == b.midModeChoice && a.highModeChoice == b.highModeChoice;
}

// One host sample's value, or four side by side.
void storeAt (float* to, float value) noexcept { *to = value; }
void storeAt (float* to, Float4Sse values) noexcept { values.store (to); }
int differingLanes (float a, float b) noexcept { return a != b ? 1 : 0; }
int differingLanes (Float4Sse a, Float4Sse b) noexcept { return simd::laneBits (a != b); }

constexpr uint32_t sourceBit (ModSource s) noexcept { return 1u << (int) s; }
constexpr uint64_t destinationBit (D d) noexcept { return uint64_t { 1 } << (int) d; }

constexpr uint64_t destinations (std::initializer_list<D> list) noexcept
{
    uint64_t bits = 0;
    for (auto d : list)
        bits |= destinationBit (d);
    return bits;
}

// The voice's slow random walks (the smooth random source, the drift): a new target in [-1, 1]
// every hold period, approached by a one-pole glide; write (i, value) takes each step's value.
// The walk runs on local copies: through the members, the chain would wait on a store and a
// load at every step (the output might be one of them).
template <typename Write>
void glideToHeldTargets (juce::Random& random, float& value, float& target, int& counter, int holdSamples, float coefficient,
                         int n, Write&& write) noexcept
{
    auto v = value, t = target;
    auto c = counter;
    for (int i = 0; i < n; ++i)
    {
        if (c < 1)
        {
            t = 2.0f * random.nextFloat() - 1.0f;
            c = holdSamples;
        }
        --c;
        v += (t - v) * coefficient;
        write (i, v);
    }
    value = v;
    target = t;
    counter = c;
}
} // namespace

// changedWheels: a bit per ControllerChange::Kind that changes within the chunk (its ramp moves
// from there on).
MonoVoice::ChunkPlan MonoVoice::planChunk (const ChunkFlags& flags, uint32_t changedWheels)
{
    const auto wheelMoves = [this, changedWheels] (Ramp r, ControllerChange::Kind kind)
    {
        return ramp (r).isSmoothing() || (changedWheels & (1u << (int) kind)) != 0;
    };
    using S = ModSource;
    // The sources that move within any sounding chunk, and those that move only now and then.
    auto moving = sourceBit (S::lfo1) | sourceBit (S::dcw1Env) | sourceBit (S::dcw2Env) | sourceBit (S::filterEnv)
                | sourceBit (S::ampEnv) | sourceBit (S::smoothRandom) | sourceBit (S::beatPhase);
    if (wheelMoves (Ramp::modWheel, ControllerChange::Kind::modWheel))
        moving |= sourceBit (S::modwheel);
    if (wheelMoves (Ramp::aftertouch, ControllerChange::Kind::pressure))
        moving |= sourceBit (S::aftertouch);
    if (noteValuesGliding)
        moving |= sourceBit (S::velocity) | sourceBit (S::key) | sourceBit (S::noteRandom);

    numMovingSlots = 0;
    for (int k = 0; k < routing.numLiveSlots; ++k)
    {
        const auto slot = routing.liveSlots[k];
        const auto source = routing.slots[slot].sourceIndex;
        if (source != 0 && (moving & (1u << source)) != 0)
            movingSlots[numMovingSlots++] = slot;
    }
    const auto modulated = routing.destinationsReading (moving);
    movingRoutes.select (routing, flags.follow ? withOscillatorPartners (modulated) : modulated);

    const auto smoothing = [this] (std::initializer_list<Ramp> list)
    {
        for (auto r : list)
            if (ramp (r).isSmoothing())
                return true;
        return false;
    };
    const auto touched = [modulated] (uint64_t bits) { return (modulated & bits) != 0; };
    const bool driveModeFades = section.isDriveModeFading();

    ChunkPlan plan;
    plan.matrix = numMovingSlots > 0;
    plan.pitchByBendAlone = ! smoothing ({ Ramp::stereoWidth, Ramp::reeseSpread, Ramp::reeseBeat, Ramp::osc2Detune,
                                           Ramp::osc2DetuneHz, Ramp::drift, Ramp::osc1Pitch, Ramp::osc2Pitch })
                         && ! touched (destinations ({ D::pitch, D::reeseSpread, D::reeseBeat, D::osc2Detune, D::osc2DetuneHz,
                                                       D::drift, D::osc1Semi, D::osc2Semi }));
    plan.pitch = wheelMoves (Ramp::pitchBend, ControllerChange::Kind::pitchBend) || ! plan.pitchByBendAlone;
    plan.shapes = smoothing ({ Ramp::osc1Dcw, Ramp::osc2Dcw, Ramp::pdMorph, Ramp::subDcw, Ramp::osc1Pw, Ramp::osc2Pw })
               || touched (destinations ({ D::osc1Dcw, D::osc2Dcw, D::pdMorph, D::subDcw, D::osc1Pw, D::osc2Pw }));
    plan.levels = smoothing ({ Ramp::osc1Level, Ramp::osc2Level, Ramp::subLevel })
               || touched (destinations ({ D::osc1Level, D::osc2Level, D::subLevel }));
    // the velocity scales of drive and filter envelope glide with the note values; the makeup
    // follows the drive mode, which a fade with a waiting change switches within the chunk; the
    // cutoff's and the filter envelope's sums are taken every sample by the cutoff, their
    // absolute values only here
    // (while routes alone move the section, only the fields they reach are worked out again)
    const auto sectionRoutes = destinations ({ D::drive, D::resonance, D::phaseMix, D::phaseNotch, D::feedback });
    const bool sectionRamps = smoothing ({ Ramp::drive, Ramp::driveGain, Ramp::driveMix, Ramp::filterOn, Ramp::filterEnvAmount,
                                           Ramp::resonance, Ramp::phaseMix, Ramp::phaseNotch, Ramp::phaseStereo,
                                           Ramp::feedbackAmount, Ramp::feedbackTone })
                           || cutoffRamp.isSmoothing() || noteValuesGliding || driveModeFades
                           || touched (destinations ({ D::cutoff, D::filterEnv }) & routing.absoluteWritten);
    plan.section = sectionRamps || touched (sectionRoutes);
    plan.sectionFields = sectionRamps ? allSectionFields : modulated & sectionRoutes;
    // switched-off bands still let their ramps run, so that they stand where they should when
    // the bands come on
    plan.bands = smoothing ({ Ramp::mbdMix, Ramp::mbdLow, Ramp::mbdMid, Ramp::mbdHigh })
              || mbdLowCrossRamp.isSmoothing() || mbdHighCrossRamp.isSmoothing()
              || (flags.multibandOn && (driveModeFades || touched (destinations ({ D::mbdLow, D::mbdMid, D::mbdHigh }))));
    plan.effects = smoothing ({ Ramp::modFxRate, Ramp::modFxDepth, Ramp::modFxFeedback, Ramp::modFxMix, Ramp::postEqTilt,
                                Ramp::postEqNotchDepth })
                || postEqNotchHzRamp.isSmoothing() || touched (destinations ({ D::modfxRate, D::modfxDepth, D::eqNotchHz }));
    plan.output = touched (destinations ({ D::output, D::amp }));
    plan.lfoOffsets = smoothing ({ Ramp::lfoRate, Ramp::lfoDepth }) || touched (destinations ({ D::lfo1Rate, D::lfo1Depth }));
    plan.noise = smoothing ({ Ramp::noiseRouting, Ramp::noiseLevel }) || touched (destinations ({ D::noiseLevel }));
    plan.send = smoothing ({ Ramp::subDriveSend });
    plan.sectionFades = driveModeFades;
    return plan;
}

// The chunk's control steps in passes: the sources first, each over the whole chunk, then the step
// of each host sample, which records only the frames that can change after the first sample; the
// others hold the first sample's values, filled in at the end.
void MonoVoice::runControlSteps (int numSamples, const ChunkFlags& flags, const ChunkPlan& plan)
{
    matrixEvaluated = false;
    advanceFreeSources (numSamples);

    // the first sample's LFO takes the offsets the previous chunk left; its matrix sets them for
    // the rest of the chunk, and again for every next sample when they move
    advanceLfo (0, 1);
    const auto fadesAtStart = subRoutingSwitch.isFading() || feedbackPositionSwitch.isFading();
    runControlStep (0, flags, plan);

    auto rest = plan;
    rest.pitchFrames = plan.pitch || glideNote != (double) targetNote || control.driftAmount > 0.0f || control.handedOver;
    // noise whose levels and switches hold is drawn after the steps, in a pass of its own
    rest.noiseInSteps = fadesAtStart || plan.send || plan.noise;
    rest.oversampledSteps = rest.noiseInSteps;
    // With nothing but the sources moving, what the steps would work out from them (the beat
    // phase, the cutoff and the amp gain) is worked out in passes of its own; so is a pitch that
    // only the bend's ramp and the glide move (a player's wheels restart the ramp every few
    // milliseconds).
    const bool pitchRides = plan.pitchByBendAlone && ! (control.driftAmount > 0.0f);
    // A matrix whose moving routes reach only the cutoff's sums (an LFO or an envelope on the
    // cutoff, the usual case) is evaluated in the cutoff's pass; the beat phase's sine would need
    // the phase of each step, which that pass no longer has.
    const bool matrixMovesCutoffAlone = plan.matrix
                                     && (movingRoutes.destinations & ~destinations ({ D::cutoff, D::filterEnv })) == 0
                                     && (routing.sourcesRead & sourceBit (ModSource::beatPhase)) == 0;
    const bool steady = ! ((plan.matrix && ! matrixMovesCutoffAlone) || plan.lfoOffsets || (rest.pitchFrames && ! pitchRides) || plan.shapes || plan.levels
                           || plan.section || plan.bands || plan.effects || plan.output || plan.noise || plan.send
                           || rest.oversampledSteps || noteValuesGliding || control.c.noisePre != 0.0f || control.noisePost != 0.0f);
    const bool cutoffPass = steady && (plan.matrix || control.envAmount * filterEnvVelocityScale + modulation[D::filterEnv] != 0.0f);
    renderEnvelopeSources (numSamples, ! steady || cutoffPass);
    frames.cutoffGainsWorkedOut = cutoffPass;
    if (steady)
    {
        advanceLfo (1, numSamples);
        if (rest.pitchFrames)
        {
            runPitchPass (numSamples);
        }
        else if (control.beatIncrement != 0.0f)
        {
            // both sides of osc 2 at one frequency leave the beat phase where it stands
            walkBeatPhase (numSamples, control.beatIncrement, nullptr);
        }

        // with no envelope amount and no moving route the cutoff stands where the first sample put it
        if (cutoffPass)
        {
            runCutoffPass (numSamples, plan.matrix, flags.follow);
        }
        else if (! frames.heldSettings.inPlace ({ control.settings }, numSamples))
        {
            std::fill (frames.settingsMoved.begin() + 1, frames.settingsMoved.begin() + numSamples, uint8_t { 0 });
            fillWith (frames.settings, 1, numSamples, control.settings);
        }
        juce::FloatVectorOperations::clear (noisePostLeft.data() + 1, numSamples - 1);
        juce::FloatVectorOperations::clear (noisePostRight.data() + 1, numSamples - 1);
    }
    else
    {
        // A pitch that nothing the steps work out can move (only the bend's ramp, the glide and
        // the drift do) takes the same pass ahead of the steps, which then leave the glide, the
        // pitch and the beat phase alone. The pass leaves the beat phase each step reads, so a
        // slot on it takes their sines in one run instead of one per step.
        auto stepPlan = rest;
        if (plan.pitchByBendAlone && ! control.handedOver)
        {
            auto* phases = frames.beatSine.data();
            if (rest.pitchFrames)
            {
                runPitchPass (numSamples, phases);
            }
            else
            {
                walkBeatPhase (numSamples, control.beatIncrement, phases);
            }
            if (plan.matrix && (routing.sourcesRead & sourceBit (ModSource::beatPhase)) != 0)
            {
                for (int i = 1; i < numSamples; ++i)
                    phases[i] *= juce::MathConstants<float>::twoPi;
                sineRun (phases + 1, phases + 1, numSamples - 1);
            }
            stepPlan.pitch = stepPlan.pitchFrames = false;
            stepPlan.pitchAhead = true;
        }
        stepPlan.cutoffAfter = true;

        // Moving routes whose sources the chunk holds arrays of (the LFO's offsets hold, and
        // osc 2 does not take osc 1's modulation) are evaluated ahead, a stretch at a time.
        const float* slotSources[ModRouting::numSlots] {};
        const bool matrixAhead = plan.matrix && ! plan.lfoOffsets && ! flags.follow
                              && movingRoutesInPasses (slotSources, stepPlan.pitchAhead ? frames.beatSine.data() : nullptr);

        frames.heldSettings.forget();
        if (matrixAhead)
        {
            advanceLfo (1, numSamples);
            stepPlan.matrix = false;
            runStepsWithMatrixAhead (numSamples, flags, stepPlan, slotSources);
        }
        else if (plan.lfoOffsets)
        {
            for (int i = 1; i < numSamples; ++i)
            {
                advanceLfo (i, i + 1);
                runControlStep (i, flags, stepPlan);
            }
        }
        else
        {
            advanceLfo (1, numSamples);
            for (int i = 1; i < numSamples; ++i)
                runControlStep (i, flags, stepPlan);
        }
        takeCutoffsAfterSteps (numSamples);
    }

    // the steps after the first leave the bands in the frames alone
    if (rest.bands)
        control.bands = frames.bands[(size_t) numSamples - 1];
    holdSteadyFrames (numSamples, rest);
    if (! steady && ! rest.noiseInSteps)
        drawHeldNoise (1, numSamples);
    control.sampleSources = sourcesAt (numSamples - 1);
    control.sampleSources.beatPhase = control.lastStepBeatPhase;
    takeMatrixChunkResults();
}

// Where source s stands at each host sample of the chunk, for the sources the chunk's arrays
// hold (those evaluateMovingRoutesAt writes); nullptr for the others.
const float* MonoVoice::chunkSourceValues (int s) const noexcept
{
    const auto& c = chunkSources;
    switch ((ModSource) s)
    {
        case ModSource::modwheel:     return c.modWheel.data();
        case ModSource::aftertouch:   return c.aftertouch.data();
        case ModSource::lfo1:         return c.lfoOut.data();
        case ModSource::dcw1Env:      return c.dcw1.data();
        case ModSource::dcw2Env:      return c.dcw2.data();
        case ModSource::filterEnv:    return c.filterEnv.data();
        case ModSource::ampEnv:       return c.ampEnv.data();
        case ModSource::smoothRandom: return c.smoothRandom.data();
        case ModSource::off: case ModSource::velocity: case ModSource::key: case ModSource::noteRandom:
        case ModSource::beatPhase: case ModSource::macro1: case ModSource::macro2: case ModSource::macro3:
        case ModSource::macro4:
            break;
    }
    return nullptr;
}

// The cutoff of host samples [1, numSamples) while nothing else of the step moves (the first
// sample's step worked out the rest), with the moving routes of a matrix that reaches only the
// cutoff's sums. A stretch of samples at a time, in passes with the arithmetic of
// evaluateMovingRoutesAt and updateCutoff: the moving slots' shaped values, the sums and their
// bounds, the semitones, their exponentials; then the comparison with the sample before, one
// sample after the other. The values of a step per sample, to the bit; the matrix is left as the
// last sample's step leaves it.
void MonoVoice::runCutoffPass (int numSamples, bool matrix, bool follow)
{
    // only the cutoff moves: the rest is stored from a local copy (see fillWith)
    frames.heldSettings.forget();
    const auto* filterEnv = chunkSources.filterEnv.data();
    auto settings = control.settings;
    const auto envScaled = control.envAmount * filterEnvVelocityScale;

    // amp and absolute routes, or a slot whose source the chunk holds no array of, take the
    // step's own evaluation sample by sample
    const float* slotSources[ModRouting::numSlots] {};
    const bool inPasses = ! matrix || movingRoutesInPasses (slotSources, nullptr);

    const auto base = control.cutoffBase;
    auto* const moved = frames.settingsMoved.data();
    auto* const stored = frames.settings.data();

    constexpr int stretch = 64;
    // the slots' shaped values and the two sums of a stretch; the slots that hold keep the value
    // the first sample's evaluation shaped, a sum no moving route reaches its first sample's
    alignas (16) float shapedRuns[ModRouting::numSlots][stretch];
    alignas (16) float envSums[stretch], cutoffSums[stretch], semitones[stretch];
    const float* shaped[ModRouting::numSlots] {};
    float* sums[numModDestinations] {};
    if (inPasses)
    {
        for (int k = 0; k < movingRoutes.numAdditive && matrix; ++k)
        {
            const auto slot = movingRoutes.additive[k].slot;
            shaped[slot] = shapedRuns[slot];
            if (slotSources[slot] == nullptr)
                std::fill (shapedRuns[slot], shapedRuns[slot] + stretch, shapedSlots[slot]);
        }
        sums[(int) D::filterEnv] = envSums;
        sums[(int) D::cutoff] = cutoffSums;
        std::fill (envSums, envSums + stretch, modulation[D::filterEnv]);
        std::fill (cutoffSums, cutoffSums + stretch, modulation[D::cutoff]);
    }

    for (int first = 1; first < numSamples; first += stretch)
    {
        const int count = std::min (stretch, numSamples - first);
        if (inPasses)
        {
            if (matrix)
            {
                for (int m = 0; m < numMovingSlots; ++m)
                {
                    const auto slot = movingSlots[m];
                    shapeSlotRun (routing.slots[slot], slotSources[slot] + first, shapedRuns[slot], count);
                }
                applyAdditiveRoutes (movingRoutes, shaped, sums, count);
            }
            for (int k = 0; k < count; ++k)
                semitones[k] = (envScaled + envSums[k]) * filterEnv[first + k] + cutoffSums[k];
        }
        else
        {
            for (int k = 0; k < count; ++k)
            {
                evaluateMovingRoutesAt (first + k, follow);
                semitones[k] = (envScaled + modulation[D::filterEnv]) * filterEnv[first + k] + modulation[D::cutoff];
            }
        }

        // takeCutoff's steps, its ratios in one run
        auto* ratio = semitones;
        semitoneRatioRun (ratio, count);
        alignas (16) float cutoffs[stretch];
        for (int k = 0; k < count; ++k)
            cutoffs[k] = cutoffOfRatio (base, ratio[k]);
        // through local pointers: a store of the settings could be a store to the frames' own
        // pointers, which the compiler then read again at every sample
        for (int k = 0; k < count; ++k)
        {
            moved[first + k] = cutoffs[k] != settings.cutoffHz ? DriveFilterSection::MovingSettings::cutoffAlone : 0;
            settings.cutoffHz = cutoffs[k];
            stored[first + k] = settings;
        }
        // the filters' gains here, where the blocks' divisions wait side by side, not on the
        // section's chain
        section.cutoffGains (cutoffs, count, frames.cutoffGains.data() + first);
    }
    control.settings.cutoffHz = settings.cutoffHz;
    if (matrix && inPasses && numSamples > 1)
        evaluateMovingRoutesAt (numSamples - 1, follow);
}

// Whether the moving routes can be evaluated in passes over stretches of the chunk (no amp or
// absolute route among them), with where each moving slot's source stands at every host sample
// of the chunk; false when one of them has no such array. beatSines: the beat phase's sines at
// every host sample, when they were worked out ahead.
bool MonoVoice::movingRoutesInPasses (const float* (&slotSources)[ModRouting::numSlots], const float* beatSines) const noexcept
{
    if (movingRoutes.numAmp != 0 || movingRoutes.numAbsolute != 0)
        return false;
    for (int k = 0; k < numMovingSlots; ++k)
    {
        const auto slot = movingSlots[k];
        const auto read = routing.slots[slot].sourceIndex;
        slotSources[slot] = read == (int) ModSource::beatPhase ? beatSines : chunkSourceValues (read);
        if (slotSources[slot] == nullptr)
            return false;
    }
    return true;
}

// The steps of host samples [1, numSamples) with the moving routes evaluated ahead of them, a
// stretch at a time in passes (the moving slots' shaped values, then the routes' bounded sums),
// as runCutoffPass takes them; each step takes its sample's sums. The matrix is left as the last
// step's evaluation would leave it.
void MonoVoice::runStepsWithMatrixAhead (int numSamples, const ChunkFlags& flags, const ChunkPlan& stepPlan,
                                         const float* const (&slotSources)[ModRouting::numSlots])
{
    constexpr int stretch = matrixStretch;
    alignas (16) float shapedRuns[ModRouting::numSlots][stretch];
    alignas (16) float sumRuns[ModRouting::maxRoutes][stretch];
    const float* shaped[ModRouting::numSlots] {};
    float* sums[numModDestinations] {};
    int destinations[ModRouting::maxRoutes];
    int numDestinations = 0;
    for (auto bits = movingRoutes.destinations; bits != 0; bits &= bits - 1)
    {
        const auto d = __builtin_ctzll (bits);
        destinations[numDestinations] = d;
        sums[d] = sumRuns[numDestinations++];
    }
    // the routes of slots that hold take the value the chunk's first evaluation shaped
    for (int k = 0; k < movingRoutes.numAdditive; ++k)
    {
        const auto slot = movingRoutes.additive[k].slot;
        shaped[slot] = shapedRuns[slot];
        if (slotSources[slot] == nullptr)
            std::fill (shapedRuns[slot], shapedRuns[slot] + stretch, shapedSlots[slot]);
    }

    // the shapes too, in passes of their own (but for osc 2 locked to osc 1, which reads what
    // osc 1's ramp stands at within the step)
    auto plan = stepPlan;
    const bool shapesAhead = plan.shapes && ! flags.reeseLock;
    plan.shapes = plan.shapes && ! shapesAhead;

    for (int first = 1; first < numSamples; first += stretch)
    {
        const int count = std::min (stretch, numSamples - first);
        for (int m = 0; m < numMovingSlots; ++m)
        {
            const auto slot = movingSlots[m];
            shapeSlotRun (routing.slots[slot], slotSources[slot] + first, shapedRuns[slot], count);
        }
        applyAdditiveRoutes (movingRoutes, shaped, sums, count);
        if (shapesAhead)
            shapeStretch (sums, first, count);
        for (int k = 0; k < count; ++k)
        {
            for (int j = 0; j < numDestinations; ++j)
                modulation.sum[destinations[j]] = sumRuns[j][k];
            runControlStep (first + k, flags, plan);
        }
    }
    if (shapesAhead && numSamples > 1)
        takeShapeFrame (numSamples - 1);
    if (numSamples > 1)
        evaluateMatrix (sourcesAt (numSamples - 1), flags.follow, false, stepPlan.pitchAhead ? &frames.beatSine[(size_t) numSamples - 1] : nullptr);
}

void MonoVoice::runControlStep (int i, const ChunkFlags& flags, const ChunkPlan& plan)
{
    const bool first = i == 0;
    const auto h = (size_t) i;
    if (noteValuesGliding)
        advanceNoteValues();
    const bool glideMoved = ! plan.pitchAhead && advanceGlide();
    const auto s = sourcesAt (i);

    if (first || plan.matrix)
        evaluateMatrix (s, flags.follow, first, plan.pitchAhead ? &frames.beatSine[h] : nullptr);

    if (! plan.pitchAhead)
    {
        if (first || plan.pitch || glideMoved || control.driftAmount > 0.0f || control.handedOver)
            updatePitch (flags, i, first || ! plan.pitchByBendAlone);
        control.lastStepBeatPhase = beatPhase;
        advanceBeatPhase (control.beatIncrement);
    }
    if (first || plan.pitchFrames)
        recordPitchFrame (i);

    if (first || plan.shapes)
    {
        updateShapes (flags);
        recordShapeFrame (i);
    }
    if (first || plan.levels)
    {
        updateLevels (flags);
        recordLevelFrame (i);
    }

    // The section takes these when its pass reaches this sample, if they differ from the
    // sample before's (a gliding velocity scale of a drive at 0 dB moves nothing); a drive mode
    // fade that runs then makes it take them again (the mode the makeup and the bands follow may
    // switch there).
    const bool sectionMoves = first || plan.section;
    if (sectionMoves)
        updateSectionSettings (flags, first ? allSectionFields : plan.sectionFields);
    bool cutoffMoved = false;
    if (plan.cutoffAfter)
    {
        frames.cutoffSemitones[h] = cutoffSemitones (s.filterEnv);
        frames.cutoffBase[h] = control.cutoffBase;
    }
    else
    {
        cutoffMoved = updateCutoff (s.filterEnv);
    }
    using Moving = DriveFilterSection::MovingSettings;
    if (first || plan.sectionFades || (sectionMoves && ! sameSettingsApartFromCutoff (control.settings, frames.settings[h - 1])))
        frames.settingsMoved[h] = Moving::anyMoved;
    else
        frames.settingsMoved[h] = cutoffMoved ? Moving::cutoffAlone : 0;
    frames.settings[h] = control.settings;

    if (first || plan.bands)
    {
        // bands the step before handed on stand as they are (a mode the bands follow that
        // fades has them handed on at every sample anyway)
        // worked out in place: a copy of the whole after its fields were stored one by one would
        // wait for those stores
        auto& bands = frames.bands[h];
        updateBands (flags, bands);
        frames.bandsMoved[h] = first || (flags.multibandOn && ! sameBands (bands, frames.bands[h - 1]));
        if (first)
            control.bands = bands;
    }

    if (first || plan.effects)
        updateEffects (flags, first);

    if (first || plan.output)
    {
        updateOutputFactors();
        ampGainBuffer[h] = control.outputFactor * s.ampEnv * control.absoluteAmp * modulation[D::amp];
    }

    if (first || plan.lfoOffsets)
        carryLfoOffsets (s);

    if (first || plan.noise)
    {
        updateNoiseLevels();
        frames.noisePre[h] = control.c.noisePre;
    }
    if (first || plan.noiseInSteps)
    {
        if (control.noisePost != 0.0f)
        {
            noisePostLeft[h] = noiseLeft.next() * control.noisePost;
            noisePostRight[h] = noiseRight.next() * control.noisePost;
        }
        else
        {
            noisePostLeft[h] = noisePostRight[h] = 0.0f;
        }
    }

    if (first || plan.send)
        control.send = juce::jlimit (0.0f, 1.0f, ramp (Ramp::subDriveSend).getNextValue());
    if (first || plan.oversampledSteps)
    {
        updateSend();
        recordOversampledSteps (i);
    }
}

// What the steps after the first did not record holds the first sample's value. A group that
// held the same values in the chunk before is in place already; one the steps recorded is not.
void MonoVoice::holdSteadyFrames (int numSamples, const ChunkPlan& plan)
{
    using V = juce::FloatVectorOperations;
    const auto n = (size_t) numSamples;
    const auto hold = [numSamples] (std::vector<float>& v) { V::fill (v.data() + 1, v[0], numSamples - 1); };
    auto& f = frames;
    // after a hand-over at the first sample the right side runs at its own frequency
    const auto rightHz = control.sources.osc2RightHz;
    if (plan.pitchFrames)
        f.heldPitch.forget();
    else if (! f.heldPitch.inPlace ({ f.osc1Hz[0], f.osc2LeftHz[0], f.subHz[0], rightHz }, numSamples))
    {
        for (auto* v : { &f.osc1Hz, &f.osc2LeftHz, &f.subHz })
            hold (*v);
        V::fill (f.osc2RightHz.data() + 1, rightHz, numSamples - 1);
    }
    if (plan.shapes)
        f.heldShapes.forget();
    else if (! f.heldShapes.inPlace ({ f.dcw1[0], f.dcw2[0], f.pw1[0], f.pw2[0], f.morph[0], f.subDcw[0] }, numSamples))
        for (auto* v : { &f.dcw1, &f.dcw2, &f.pw1, &f.pw2, &f.morph, &f.subDcw })
            hold (*v);
    if (plan.levels)
        f.heldLevels.forget();
    else if (! f.heldLevels.inPlace ({ f.g1[0], f.g2[0], f.gSub[0] }, numSamples))
        for (auto* v : { &f.g1, &f.g2, &f.gSub })
            hold (*v);
    if (plan.noise)
        f.heldNoise.forget();
    else if (! f.heldNoise.inPlace ({ f.noisePre[0] }, numSamples))
        hold (f.noisePre);
    if (plan.bands)
        f.heldBands.forget();
    else if (! f.heldBands.inPlace ({ control.bands }, numSamples))
    {
        std::fill (f.bandsMoved.begin() + 1, f.bandsMoved.begin() + (std::ptrdiff_t) n, uint8_t { 0 });
        fillWith (f.bands, 1, numSamples, control.bands);
    }
    if (! plan.output)
    {
        // the amp envelope times the factors the first sample worked out, in the step's order
        const auto outputFactor = control.outputFactor, absoluteAmp = control.absoluteAmp, amp = modulation[D::amp];
        const auto* env = chunkSources.ampEnv.data();
        auto* gain = ampGainBuffer.data();
        for (size_t h = 1; h < n; ++h)
            gain[h] = outputFactor * env[h] * absoluteAmp * amp;
    }
    const auto& c = control.c;
    const auto e6 = feedbackPositionSwitch.current() != 0 ? 1.0f : 0.0f;
    if (plan.oversampledSteps)
        f.heldOversampled.forget();
    else if (! f.heldOversampled.inPlace ({ c.currentSend, 1.0f - c.currentSend, e6 }, numSamples))
    {
        const auto count = 2 * (numSamples - 1);
        V::fill (f.send.data() + 2, c.currentSend, count);
        V::fill (f.bypass.data() + 2, 1.0f - c.currentSend, count);
        V::fill (f.feedbackPost.data() + 2, e6, count);
        V::clear (f.noiseLeft.data() + 2, count);
        V::clear (f.noiseRight.data() + 2, count);
    }
}

void MonoVoice::ChunkFrames::forgetHeldFills() noexcept
{
    heldPitch.forget();
    heldShapes.forget();
    heldLevels.forget();
    heldNoise.forget();
    heldSettings.forget();
    heldBands.forget();
    heldOversampled.forget();
}

void MonoVoice::recordPitchFrame (int i)
{
    const auto h = (size_t) i;
    const auto& o = control.sources;
    frames.osc1Hz[h] = o.osc1Hz;
    frames.osc2LeftHz[h] = o.osc2LeftHz;
    // the hand-over copies the left side, frequency included: the right one gets its own from
    // the next sample on
    frames.osc2RightHz[h] = control.handedOver ? o.osc2LeftHz : o.osc2RightHz;
    frames.subHz[h] = o.subHz;
    if (control.handedOver)
        frames.osc2HandOver = i;
}

void MonoVoice::recordShapeFrame (int i)
{
    const auto h = (size_t) i;
    const auto& o = control.sources;
    frames.dcw1[h] = o.dcw1;
    frames.dcw2[h] = o.dcw2;
    frames.pw1[h] = o.pw1;
    frames.pw2[h] = o.pw2;
    frames.morph[h] = o.morph;
    frames.subDcw[h] = o.subDcw;
}

// recordShapeFrame's way back: the shapes where a pass left them in the frames
void MonoVoice::takeShapeFrame (int i)
{
    const auto h = (size_t) i;
    auto& o = control.sources;
    o.dcw1 = frames.dcw1[h];
    o.dcw2 = frames.dcw2[h];
    o.pw1 = frames.pw1[h];
    o.pw2 = frames.pw2[h];
    o.morph = frames.morph[h];
    o.subDcw = frames.subDcw[h];
}

void MonoVoice::recordLevelFrame (int i)
{
    const auto h = (size_t) i;
    frames.g1[h] = control.c.g1;
    frames.g2[h] = control.c.g2;
    frames.gSub[h] = control.c.gSub;
}

// The switch fades of the sub routing and the feedback position, and the noise that enters before
// the section (drawn here, after this sample's host-rate noise, as the sequence has it).
void MonoVoice::recordOversampledSteps (int i)
{
    const auto& c = control.c;
    for (int j = 0; j < 2; ++j)
    {
        const auto k = (size_t) (2 * i + j);
        auto sendNow = c.currentSend;
        auto bypass = 1.0f - c.currentSend;
        if (subRoutingSwitch.isFading())
        {
            const auto w = subRoutingSwitch.incomingWeight();
            sendNow = c.currentSend * w + c.previousSend * (1.0f - w);
            bypass = (1.0f - c.previousSend) * (1.0f - w) + (1.0f - c.currentSend) * w;
            subRoutingSwitch.advance();
        }
        frames.send[k] = sendNow;
        frames.bypass[k] = bypass;

        // 0 feeds back before the drive, 1 after the filter
        auto e6 = feedbackPositionSwitch.current() != 0 ? 1.0f : 0.0f;
        if (feedbackPositionSwitch.isFading())
        {
            const auto w = feedbackPositionSwitch.incomingWeight();
            e6 = (feedbackPositionSwitch.previous() != 0 ? 1.0f - w : 0.0f) + (feedbackPositionSwitch.current() != 0 ? w : 0.0f);
            feedbackPositionSwitch.advance();
        }
        frames.feedbackPost[k] = e6;

        frames.noiseLeft[k] = c.noisePre != 0.0f ? noiseLeft.nextOversampled() : 0.0f;
        frames.noiseRight[k] = c.noisePre != 0.0f ? noiseRight.nextOversampled() : 0.0f;
    }
}

// The noise of host samples [from, numSamples) while its levels and the switches hold, in the
// steps' order: each side's draws go through a local copy of its generator, whose colour
// filters then stay in registers instead of going through memory at every draw.
void MonoVoice::drawHeldNoise (int from, int numSamples)
{
    const auto pre = control.c.noisePre, post = control.noisePost;
    if (pre != 0.0f && post != 0.0f && NoiseGenerator::drawsSidesInLanes (noiseLeft, noiseRight))
    {
        NoiseGenerator::drawSides (noiseLeft, noiseRight, post, { noisePostLeft.data(), noisePostRight.data() },
                                   { frames.noiseLeft.data(), frames.noiseRight.data() }, from, numSamples);
        frames.heldOversampled.forget();
        return;
    }
    const auto draw = [from, numSamples, pre, post] (NoiseGenerator& generator, float* postOut, float* preOut)
    {
        auto g = generator;
        for (int h = from; h < numSamples; ++h)
        {
            postOut[h] = post != 0.0f ? g.next() * post : 0.0f;
            preOut[2 * h] = pre != 0.0f ? g.nextOversampled() : 0.0f;
            preOut[2 * h + 1] = pre != 0.0f ? g.nextOversampled() : 0.0f;
        }
        generator = g;
    };
    draw (noiseLeft, noisePostLeft.data(), frames.noiseLeft.data());
    draw (noiseRight, noisePostRight.data(), frames.noiseRight.data());
    // the noise before the section is no longer the held silence
    if (pre != 0.0f)
        frames.heldOversampled.forget();
}

void MonoVoice::ChunkSources::prepare (int blockSize)
{
    for (auto* v : { &filterEnv, &ampEnv, &dcw1, &dcw2, &modWheel, &aftertouch, &pitchBend, &lfoRate, &lfoDepth, &lfoOut, &smoothRandom })
        v->assign ((size_t) blockSize, 0.0f);
    for (auto* held : { &heldModWheel, &heldAftertouch, &heldPitchBend, &heldLfoRate, &heldLfoDepth, &heldLfoOut })
        held->forget();
}

// A wheel's ramp over the chunk; a change of that wheel within the chunk gives the ramp its new
// target at the change's sample, as the start of a chunk cut there would have (of several at one
// sample, only the last: a cut chunk's start sees only that one).
void MonoVoice::rampWheel (LinearRamp& r, std::vector<float>& out, HeldFill<float, 1>& held,
                           ControllerChange::Kind kind, int numSamples)
{
    bool changes = false;
    for (int c = 0; c < numChunkChanges && ! changes; ++c)
        changes = chunkChanges[c].kind == kind;
    if (! changes && ! r.isSmoothing())
    {
        if (! held.inPlace ({ r.getTargetValue() }, numSamples))
            juce::FloatVectorOperations::fill (out.data(), r.getTargetValue(), numSamples);
        return;
    }
    held.forget();
    int from = 0;
    for (int c = 0; c < numChunkChanges; ++c)
    {
        const auto& change = chunkChanges[c];
        if (change.kind != kind)
            continue;
        bool lastAtItsSample = true;
        for (int later = c + 1; later < numChunkChanges && chunkChanges[later].sample == change.sample; ++later)
            lastAtItsSample = lastAtItsSample && chunkChanges[later].kind != kind;
        if (! lastAtItsSample)
            continue;
        const auto at = change.sample - chunkStartSample;
        r.fill (out.data() + from, at - from);
        r.setTargetValue (voiceValue (change));
        from = at;
    }
    r.fill (out.data() + from, numSamples - from);
}

// The envelopes, the wheels and the smooth random source over the chunk: none of them depends on
// anything the control step works out.
void MonoVoice::advanceFreeSources (int numSamples)
{
    auto& c = chunkSources;
    using K = ControllerChange::Kind;
    rampWheel (ramp (Ramp::modWheel), c.modWheel, c.heldModWheel, K::modWheel, numSamples);
    rampWheel (ramp (Ramp::aftertouch), c.aftertouch, c.heldAftertouch, K::pressure, numSamples);
    rampWheel (ramp (Ramp::pitchBend), c.pitchBend, c.heldPitchBend, K::pitchBend, numSamples);

    // Each envelope renders the chunk segment by segment (a held one is one fill); the smooth
    // random source is a chain from sample to sample. Of the envelopes only the amp's is always
    // read at every sample: the others render their first sample here and the rest once the
    // chunk knows who reads them (renderEnvelopeSources).
    ampEnvelope.render (c.ampEnv.data(), numSamples);
    filterEnvelope.render (c.filterEnv.data(), 1);
    dcw1Envelope.render (c.dcw1.data(), 1);
    dcw2Envelope.render (c.dcw2.data(), 1);

    auto* smoothRandom = c.smoothRandom.data();
    glideToHeldTargets (smoothRandomGenerator, smoothRandomValue, smoothRandomTarget, smoothRandomCounter, smoothRandomHoldSamples,
                        smoothRandomCoefficient, numSamples, [smoothRandom] (int i, float v) { smoothRandom[i] = v; });
}

// Host samples [1, numSamples) of the filter and DCW envelopes. Between the first and the last
// sample (which the monitor reads) an envelope whose values nothing reads in this chunk moves on
// without writing them: no slot reads it, and for the filter envelope no cutoff is worked out
// from it after the first sample.
void MonoVoice::renderEnvelopeSources (int numSamples, bool cutoffReadsFilterEnv)
{
    const auto read = [this] (ModSource s) { return (routing.sourcesRead & (1u << (int) s)) != 0; };
    const auto rest = [numSamples] (Envelope& envelope, std::vector<float>& values, bool everySample)
    {
        if (everySample)
        {
            envelope.render (values.data() + 1, numSamples - 1);
            return;
        }
        if (numSamples > 2)
            envelope.render (nullptr, numSamples - 2);
        if (numSamples > 1)
            envelope.render (values.data() + numSamples - 1, 1);
    };
    auto& c = chunkSources;
    rest (filterEnvelope, c.filterEnv, cutoffReadsFilterEnv || read (ModSource::filterEnv));
    rest (dcw1Envelope, c.dcw1, read (ModSource::dcw1Env));
    rest (dcw2Envelope, c.dcw2, read (ModSource::dcw2Env));
}

// The LFO over [from, to), with the rate and depth offsets the matrix last left.
void MonoVoice::advanceLfo (int from, int to)
{
    auto& c = chunkSources;
    auto& rateRamp = ramp (Ramp::lfoRate);
    auto& phaseRamp = ramp (Ramp::lfoPhase);
    auto& depthRamp = ramp (Ramp::lfoDepth);
    if (to - from > 1 && ! rateRamp.isSmoothing() && ! phaseRamp.isSmoothing() && ! depthRamp.isSmoothing())
    {
        // rate, phase and depth hold: tuned once, then only the phase moves on
        const auto rate = rateRamp.getTargetValue();
        updateLfoRate (juce::jlimit (0.001f, 200.0f, rate + lfoRateOffset), rate, phaseRamp.getTargetValue());
        const auto depthValue = depthRamp.getTargetValue();
        const auto count = to - from;
        // the held fills only know stretches from the second sample on
        const auto fill = [from, to] (HeldFill<float, 1>& held, std::vector<float>& v, float value)
        {
            if (from != 1)
                held.forget();
            else if (held.inPlace ({ value }, to))
                return;
            juce::FloatVectorOperations::fill (v.data() + from, value, to - from);
        };
        fill (c.heldLfoRate, c.lfoRate, rate);
        fill (c.heldLfoDepth, c.lfoDepth, depthValue);
        const auto depth = juce::jlimit (0.0f, 1.0f, depthValue + lfoDepthOffset);
        if (depth > 0.0f)
        {
            c.heldLfoOut.forget();
            lfo.render (c.lfoOut.data() + from, count, depth);
        }
        else
        {
            fill (c.heldLfoOut, c.lfoOut, 0.0f);
            lfo.advance (count);
        }
        return;
    }
    // sample by sample: the held fills no longer hold past the first sample
    if (to > 1)
        for (auto* held : { &c.heldLfoRate, &c.heldLfoDepth, &c.heldLfoOut })
            held->forget();
    for (int i = from; i < to; ++i)
    {
        const auto h = (size_t) i;
        const auto rate = rateRamp.getNextValue();
        const auto phase = phaseRamp.getNextValue();
        updateLfoRate (juce::jlimit (0.001f, 200.0f, rate + lfoRateOffset), rate, phase);
        const auto depthValue = depthRamp.getNextValue();
        c.lfoRate[h] = rate;
        c.lfoDepth[h] = depthValue;
        // at no depth the shape is not worked out (its sine is most of the LFO's cost)
        const auto depth = juce::jlimit (0.0f, 1.0f, depthValue + lfoDepthOffset);
        if (depth > 0.0f)
        {
            c.lfoOut[h] = lfo.tick() * depth;
        }
        else
        {
            c.lfoOut[h] = 0.0f;
            lfo.advance();
        }
    }
}

MonoVoice::SampleSources MonoVoice::sourcesAt (int i) const noexcept
{
    const auto h = (size_t) i;
    const auto& c = chunkSources;
    SampleSources s;
    s.filterEnv = c.filterEnv[h];
    s.ampEnv = c.ampEnv[h];
    s.dcw1 = c.dcw1[h];
    s.dcw2 = c.dcw2[h];
    s.modWheel = c.modWheel[h];
    s.aftertouch = c.aftertouch[h];
    s.lfoRate = c.lfoRate[h];
    s.lfoDepth = c.lfoDepth[h];
    s.lfoOut = c.lfoOut[h];
    s.smoothRandom = c.smoothRandom[h];
    s.beatPhase = beatPhase;
    return s;
}

// One sample of the glide towards the target note; returns whether the pitch moved.
bool MonoVoice::advanceGlide() noexcept
{
    const auto glideBefore = glideNote;
    glideNote += ((double) targetNote - glideNote) * glideCoefficient;
    return glideNote != glideBefore;
}

void MonoVoice::fillSourceValues (const SampleSources& s, const float* beatSine)
{
    auto& v = sourceValues;
    v[(int) ModSource::off] = 0.0f;
    v[(int) ModSource::velocity] = velocity;
    v[(int) ModSource::key] = keyValue;
    v[(int) ModSource::modwheel] = s.modWheel;
    v[(int) ModSource::aftertouch] = s.aftertouch;
    v[(int) ModSource::lfo1] = s.lfoOut;
    v[(int) ModSource::dcw1Env] = s.dcw1;
    v[(int) ModSource::dcw2Env] = s.dcw2;
    v[(int) ModSource::filterEnv] = s.filterEnv;
    v[(int) ModSource::ampEnv] = s.ampEnv;
    v[(int) ModSource::noteRandom] = noteRandomValue;
    v[(int) ModSource::smoothRandom] = s.smoothRandom;
    // its sine is only worked out when a slot reads it (the monitor gets it once per chunk)
    if ((routing.sourcesRead & sourceBit (ModSource::beatPhase)) != 0)
        v[(int) ModSource::beatPhase] = beatSine != nullptr ? *beatSine : std::sin (juce::MathConstants<float>::twoPi * s.beatPhase);
    for (int k = 0; k < numMacros; ++k)
        v[(int) ModSource::macro1 + k] = macroValues[k];
}

void MonoVoice::evaluateMatrix (const SampleSources& s, bool follow, bool allSlots, const float* beatSine)
{
    if (! routing.anyLive() && modulationAtRest)
        return;
    modulationAtRest = ! routing.anyLive();

    fillSourceValues (s, beatSine);
    if (allSlots)
    {
        shapeSlotValues (routing, sourceValues, shapedSlots);
        applyRoutes (routing, shapedSlots, modulation);
        if (follow)
            copyOsc1ModulationToOsc2 (modulation);
        boundModulationSums (modulation);
    }
    else
    {
        evaluateMovingRoutes (follow);
    }
    matrixEvaluated = true;
}

// The other destinations hold what the whole evaluation gave them.
void MonoVoice::evaluateMovingRoutes (bool follow)
{
    shapeSlotValues (routing, sourceValues, shapedSlots, movingSlots, numMovingSlots);
    applyRoutes (movingRoutes, shapedSlots, modulation);
    if (follow)
        copyOsc1ModulationToOsc2 (modulation);
    boundModulationSums (modulation, movingRoutes.destinations);
}

// The moving routes at sample i of a chunk whose note values hold and whose slots leave the beat
// phase alone: only the chunk's sources are written again, the rest stand as the chunk's first
// evaluation wrote them.
void MonoVoice::evaluateMovingRoutesAt (int i, bool follow)
{
    const auto h = (size_t) i;
    const auto& c = chunkSources;
    auto& v = sourceValues;
    v[(int) ModSource::modwheel] = c.modWheel[h];
    v[(int) ModSource::aftertouch] = c.aftertouch[h];
    v[(int) ModSource::lfo1] = c.lfoOut[h];
    v[(int) ModSource::dcw1Env] = c.dcw1[h];
    v[(int) ModSource::dcw2Env] = c.dcw2[h];
    v[(int) ModSource::filterEnv] = c.filterEnv[h];
    v[(int) ModSource::ampEnv] = c.ampEnv[h];
    v[(int) ModSource::smoothRandom] = c.smoothRandom[h];
    evaluateMovingRoutes (follow);
    matrixEvaluated = true;
}

// What the matrix hands on between chunks (the envelope times, osc 2's start phase) is what its
// last evaluation left.
void MonoVoice::takeMatrixChunkResults()
{
    if (! matrixEvaluated)
        return;
    osc2PhaseModulation = modulation[D::osc2Phase];
    const D firstOffsets[4] = { D::osc1DcwAtk, D::osc2DcwAtk, D::ampAtk, D::filterAtk };
    for (int g = 0; g < 4; ++g)
    {
        const auto* sums = &modulation.sum[(int) firstOffsets[g]];
        envelopeOffsets[g] = { sums[0], sums[1], sums[2], sums[3] };
    }
}

// The glide's note bent by the bend in semitones, in Hz.
float MonoVoice::bentNoteHz (float bend) noexcept
{
    const bool noteMoved = glideNote != cachedGlideNote;
    if (noteMoved)
    {
        cachedGlideNote = glideNote;
        cachedNoteHz = 440.0f * (float) std::exp2 ((glideNote - 69.0) / 12.0);
    }
    if (noteMoved || bend != cachedBend)
    {
        cachedBend = bend;
        cachedBentHz = cachedNoteHz * semitoneRatio (bend);
    }
    return cachedBentHz;
}

// Stereo spread, the beat between the two sides of osc 2, detune, drift and the oscillators' own
// pitches: everything of the pitch but the bent note.
void MonoVoice::updatePitchFactors (const ChunkFlags& flags)
{
    const auto& m = modulation;
    const auto base = [&m] (D d, LinearRamp& r) { return m.isAbsoluteSet (d) ? m.abs (d) : r.getNextValue(); };
    auto& k = control.pitch;

    const auto spread = juce::jlimit (0.0f, 1.0f, ramp (Ramp::stereoWidth).getNextValue() + ramp (Ramp::reeseSpread).getNextValue() + m[D::reeseSpread]);
    const auto s = 1.0f - 2.0f * spread;
    const auto beat = juce::jlimit (0.0f, 40.0f, ramp (Ramp::reeseBeat).getNextValue() + m[D::reeseBeat]);

    const auto detuneCents = ramp (Ramp::osc2Detune).getNextValue();
    const auto detuneHz = ramp (Ramp::osc2DetuneHz).getNextValue();
    if (flags.hzDetune)
    {
        const auto d = (m.isAbsoluteSet (D::osc2DetuneHz) ? lin (m.abs (D::osc2DetuneHz), -20.0f, 20.0f) : detuneHz) + m[D::osc2DetuneHz] + beat;
        k.leftScaled = k.rightScaled = false;
        k.leftOffset = d;
        k.rightOffset = s * d;
    }
    else
    {
        const auto c = (m.isAbsoluteSet (D::osc2Detune) ? lin (m.abs (D::osc2Detune), -100.0f, 100.0f) : detuneCents) + m[D::osc2Detune];
        if (c != cachedDetuneCents || s != cachedSpread)
        {
            cachedDetuneCents = c;
            cachedSpread = s;
            detuneRatioLeft = c != 0.0f ? std::exp2 (c / 1200.0f) : 1.0f;
            detuneRatioRight = c != 0.0f && s != 0.0f ? std::exp2 (s * c / 1200.0f) : 1.0f;
        }
        k.leftScaled = c != 0.0f;
        k.rightScaled = c != 0.0f && s != 0.0f;
        k.leftRatio = detuneRatioLeft;
        k.rightRatio = detuneRatioRight;
        k.leftOffset = beat;
        k.rightOffset = s * beat;
    }

    control.driftAmount = base (D::drift, ramp (Ramp::drift)) + m[D::drift];
    stepDrift();

    k.osc1Ratio = semitoneRatio (ramp (Ramp::osc1Pitch).getNextValue() + m[D::osc1Semi]);
    k.osc2Ratio = semitoneRatio (ramp (Ramp::osc2Pitch).getNextValue() + m[D::osc2Semi]);
    k.subRatio = flags.subRatio;
    k.nyquist = (float) sampleRate;
    k.rate = (float) sampleRate;
}

// drift: a slow random walk of up to 60 cents between osc 1 and osc 2, a step per host sample
void MonoVoice::stepDrift()
{
    auto octaves = 0.0f;
    if (control.driftAmount > 0.0f)
        walkDrift (&octaves, 1);
    control.pitch.drift = control.driftAmount > 0.0f ? std::exp2 (octaves) : 1.0f;
}

// The walk's next n steps, in octaves of osc 2 above osc 1 (the drift is 2 to their power).
void MonoVoice::walkDrift (float* octaves, int n)
{
    const auto scale = std::min (control.driftAmount, 1.0f);
    glideToHeldTargets (driftRandom, driftValue, driftTarget, driftCounter, driftHoldSamples, driftCoefficient, n,
                        [octaves, scale] (int i, float v) { octaves[i] = v * scale * 60.0f / 1200.0f; });
}

// The frequencies of the oscillators and the sub from the bent note, kept between 0 and the
// oversampled Nyquist frequency: one formula for a single host sample and for four.
template <typename V>
MonoVoice::SourcePitch<V> MonoVoice::pitchOf (V f0, const PitchFactors& k, const V* drift) noexcept
{
    SourcePitch<V> p;
    // A detune below the note's own frequency would run the oscillator backwards: it stops at 0 Hz.
    p.left = simd::max ((k.leftScaled ? f0 * V (k.leftRatio) : f0) + V (k.leftOffset), V (0.0f));
    p.right = simd::max ((k.rightScaled ? f0 * V (k.rightRatio) : f0) + V (k.rightOffset), V (0.0f));
    // Sides worked out alike stand 0 apart (NaN for an infinite note), which a division by the
    // rate leaves as it is; so does a drift of exactly 1 the products and the quotient it takes
    // part in. Those divisions are most of the cost of a pass over a moving bend.
    const bool sidesAlike = k.leftScaled == k.rightScaled && (! k.leftScaled || k.leftRatio == k.rightRatio)
                         && k.leftOffset == k.rightOffset && k.rate > 0.0f && k.rate <= std::numeric_limits<float>::max();
    const auto apart = simd::abs (p.left - p.right);
    p.beatIncrement = sidesAlike ? apart : apart / V (k.rate);

    const auto inRange = [&k] (V hz) { return simd::clamp (hz, 0.0f, k.nyquist); };
    if (drift == nullptr && k.drift == 1.0f)
    {
        p.osc1Hz = inRange (f0 * V (k.osc1Ratio));
        p.osc2LeftHz = inRange (p.left * V (k.osc2Ratio));
        p.osc2RightHz = inRange (p.right * V (k.osc2Ratio));
    }
    else
    {
        const auto d = drift != nullptr ? *drift : V (k.drift);
        p.osc1Hz = inRange (f0 * V (k.osc1Ratio) / d);
        p.osc2LeftHz = inRange (p.left * V (k.osc2Ratio) * d);
        p.osc2RightHz = inRange (p.right * V (k.osc2Ratio) * d);
    }
    p.subHz = inRange (f0 * V (k.subRatio));
    return p;
}

// Pitch bend and everything else of the pitch, for host sample i; the factors beside the bent
// note hold while only the bend and the glide move the pitch, but for a drift that runs.
void MonoVoice::updatePitch (const ChunkFlags& flags, int i, bool factorsMove)
{
    const auto noteHz = bentNoteHz (chunkSources.pitchBend[(size_t) i] + modulation[D::pitch]);
    if (factorsMove)
        updatePitchFactors (flags);
    else if (control.driftAmount > 0.0f)
        stepDrift();
    const auto p = pitchOf (noteHz, control.pitch);
    takePitch (p);
    // the hand-over copies the left side's frequency too: the right one gets its own from the
    // next sample on, so the next sample works the pitch out again
    control.handedOver = frames.osc2Shared && p.left != p.right;
    if (control.handedOver)
        frames.osc2Shared = false;
}

void MonoVoice::takePitch (const SourcePitch<float>& p) noexcept
{
    auto& o = control.sources;
    o.osc1Hz = p.osc1Hz;
    o.osc2LeftHz = p.osc2LeftHz;
    o.osc2RightHz = p.osc2RightHz;
    o.subHz = p.subHz;
    control.beatIncrement = p.beatIncrement;
}

// The pitch frames of host samples [1, numSamples) while only the bend's ramp, the glide and the
// drift move the pitch (the first sample's step worked out the rest): the bent note sample by
// sample, as the glide and the ramp are chains; the drift's walk likewise, its ratios in one run;
// the frequencies from them four at a time; then the beat phase, which beatPhases (when given)
// gets as each sample's step would read it. The same values as a step per sample, to the bit.
void MonoVoice::runPitchPass (int numSamples, float* beatPhases)
{
    auto& f = frames;
    auto* noteHz = f.noteHz.data();
    // a bend and a note that hold cost a comparison per sample
    const auto* bend = chunkSources.pitchBend.data();
    const auto bendOffset = modulation[D::pitch];
    if (glideNote != (double) targetNote)
        for (int i = 1; i < numSamples; ++i)
        {
            advanceGlide();
            noteHz[i] = bentNoteHz (bend[i] + bendOffset);
        }
    else if (numSamples > 1)
    {
        // The note holds: the bend's ratios from where it starts to move to where it comes to
        // rest, a run of exp2 at once (semitoneRatio's bits: its exp2 of 0 is the 1 it returns
        // there), copies of the ends' ratios beyond; then the note's frequency times them; the
        // products bentNoteHz gives.
        bentNoteHz (bend[1] + bendOffset);
        const auto lastBend = bend[numSamples - 1];
        int rest = numSamples - 1;
        while (rest > 1 && bend[rest - 1] == lastBend)
            --rest;
        int start = 1;
        while (start < rest && bend[start + 1] == bend[1])
            ++start;
        for (int i = start; i <= rest; ++i)
            noteHz[i] = (bend[i] + bendOffset) / 12.0f;
        exp2Run (noteHz + start, noteHz + start, rest - start + 1);
        std::fill (noteHz + 1, noteHz + start, noteHz[start]);
        std::fill (noteHz + rest + 1, noteHz + numSamples, noteHz[rest]);
        juce::FloatVectorOperations::multiply (noteHz + 1, cachedNoteHz, numSamples - 1);
        cachedBend = lastBend + bendOffset;
        cachedBentHz = noteHz[numSamples - 1];
    }

    const bool drifting = control.driftAmount > 0.0f;
    auto* drift = f.drift.data();
    if (drifting && numSamples > 1)
    {
        walkDrift (drift + 1, numSamples - 1);
        exp2Run (drift + 1, drift + 1, numSamples - 1);
    }

    // the first sample from which osc 2's two sides differ, or -1
    int firstApart = -1;
    // local copies: stored through the frames' pointers, the factors would be loaded anew for
    // every four samples
    const auto k = control.pitch;
    auto* osc1Hz = f.osc1Hz.data();
    auto* osc2LeftHz = f.osc2LeftHz.data();
    auto* osc2RightHz = f.osc2RightHz.data();
    auto* subHz = f.subHz.data();
    auto* beatIncrement = f.beatIncrement.data();
    const auto frameAt = [&] (int i, auto f0, auto d)
    {
        const auto p = drifting ? pitchOf (f0, k, &d) : pitchOf (f0, k);
        storeAt (osc1Hz + i, p.osc1Hz);
        storeAt (osc2LeftHz + i, p.osc2LeftHz);
        storeAt (osc2RightHz + i, p.osc2RightHz);
        storeAt (subHz + i, p.subHz);
        storeAt (beatIncrement + i, p.beatIncrement);
        if (const int apart = differingLanes (p.left, p.right); apart != 0 && firstApart < 0)
            firstApart = i + __builtin_ctz ((unsigned) apart);
    };
    int i = 1;
    for (; i + 4 <= numSamples; i += 4)
        frameAt (i, Float4Sse::load (noteHz + i), Float4Sse::load (drift + i));
    for (; i < numSamples; ++i)
        frameAt (i, noteHz[i], drift[i]);

    // a hand-over within the chunk: that sample's right side still takes the left one's frequency
    control.handedOver = false;
    if (f.osc2Shared && firstApart >= 0)
    {
        f.osc2RightHz[(size_t) firstApart] = f.osc2LeftHz[(size_t) firstApart];
        f.osc2HandOver = firstApart;
        f.osc2Shared = false;
        control.handedOver = firstApart == numSamples - 1;
    }
    if (numSamples > 1)
    {
        if (drifting)
            control.pitch.drift = drift[numSamples - 1];
        takePitch (pitchOf (noteHz[numSamples - 1], control.pitch));
    }

    // sides at one frequency leave the beat phase where it stands
    if (firstApart < 0)
    {
        if (numSamples > 1)
            control.lastStepBeatPhase = beatPhase;
        if (beatPhases != nullptr)
            std::fill (beatPhases + 1, beatPhases + std::max (1, numSamples), beatPhase);
        return;
    }
    const auto* increments = f.beatIncrement.data();
    auto phase = beatPhase, last = phase;
    for (int h = 1; h < numSamples; ++h)
    {
        last = phase;
        if (beatPhases != nullptr)
            beatPhases[h] = phase;
        phase = nextBeatPhase (phase, increments[h]);
    }
    control.lastStepBeatPhase = last;
    beatPhase = phase;
}

void MonoVoice::advanceBeatPhase (float increment) noexcept { beatPhase = nextBeatPhase (beatPhase, increment); }

// The beat phase over host samples [1, numSamples) at one increment; phases, when given, takes
// the phase each of those samples reads.
void MonoVoice::walkBeatPhase (int numSamples, float increment, float* phases) noexcept
{
    if (numSamples < 2)
        return;
    auto phase = beatPhase, last = phase;
    for (int i = 1; i < numSamples; ++i)
    {
        last = phase;
        if (phases != nullptr)
            phases[i] = phase;
        phase = nextBeatPhase (phase, increment);
    }
    control.lastStepBeatPhase = last;
    beatPhase = phase;
}

float MonoVoice::nextBeatPhase (float phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= std::floor (phase);
    return phase;
}

// DCW, morph and pulse widths of the oscillators and the sub.
void MonoVoice::updateShapes (const ChunkFlags& flags)
{
    const auto& m = modulation;
    const auto base = [&m] (D d, LinearRamp& r) { return m.isAbsoluteSet (d) ? m.abs (d) : r.getNextValue(); };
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

    auto& o = control.sources;
    o.dcw1 = dcwOsc1;
    o.pw1 = pw1;
    o.dcw2 = dcwOsc2;
    o.pw2 = pw2;
    o.morph = morph;
    o.subDcw = subDcw;
}

// updateShapes for host samples [first, first + count), each field in a pass of its own, while
// osc 2 is not locked to osc 1: the moving routes' sums of the stretch from sums (the others
// hold), the ramps' values from their fills.
void MonoVoice::shapeStretch (float* const (&sums)[numModDestinations], int first, int count)
{
    const auto& m = modulation;
    float base[matrixStretch];
    jassert (count <= matrixStretch);
    const auto field = [&] (D d, Ramp r, float low, float high, std::vector<float>& to, auto&& absoluteBase)
    {
        if (m.isAbsoluteSet (d))
            std::fill (base, base + count, absoluteBase (m.abs (d)));
        else
            ramp (r).fill (base, count);
        auto* out = to.data() + first;
        if (const auto* sum = sums[(int) d]; sum != nullptr)
            for (int k = 0; k < count; ++k)
                out[k] = juce::jlimit (low, high, base[k] + sum[k]);
        else
        {
            const auto held = m[d];
            for (int k = 0; k < count; ++k)
                out[k] = juce::jlimit (low, high, base[k] + held);
        }
    };
    const auto unit = [] (float a) { return a; };
    const auto width = [] (float a) { return lin (a, 0.05f, 0.95f); };
    field (D::osc1Dcw, Ramp::osc1Dcw, 0.0f, 1.0f, frames.dcw1, unit);
    field (D::osc2Dcw, Ramp::osc2Dcw, 0.0f, 1.0f, frames.dcw2, unit);
    field (D::pdMorph, Ramp::pdMorph, 0.0f, 1.0f, frames.morph, unit);
    field (D::subDcw, Ramp::subDcw, 0.0f, 1.0f, frames.subDcw, unit);
    field (D::osc1Pw, Ramp::osc1Pw, 0.05f, 0.95f, frames.pw1, width);
    field (D::osc2Pw, Ramp::osc2Pw, 0.05f, 0.95f, frames.pw2, width);
}

void MonoVoice::updateLevels (const ChunkFlags& flags)
{
    const auto& m = modulation;
    const auto level = [&m, this] (D d, Ramp r, float lowDb, float highDb)
    {
        const auto g = m.isAbsoluteSet (d) ? dbgain (lin (m.abs (d), lowDb, highDb)) : ramp (r).getNextValue();
        return g * levelFactor (m[d]);
    };
    auto& c = control.c;
    c.ring = flags.ring;
    c.g1 = level (D::osc1Level, Ramp::osc1Level, -90.0f, 6.0f);
    c.g2 = level (D::osc2Level, Ramp::osc2Level, -90.0f, 6.0f);
    c.gSub = level (D::subLevel, Ramp::subLevel, -120.0f, 0.0f);
}

// Drive, filter (all but the cutoff's envelope part, which moves every sample) and feedback: the
// fields of the given destinations' routes, and with allSectionFields every other one too (the
// others stand where the last whole update left them while their ramps rest).
void MonoVoice::updateSectionSettings (const ChunkFlags& flags, uint64_t fields)
{
    const auto& m = modulation;
    const auto base = [&m] (D d, LinearRamp& r) { return m.isAbsoluteSet (d) ? m.abs (d) : r.getNextValue(); };
    const auto unit = [&m, &base, this] (D d, Ramp r) { return juce::jlimit (0.0f, 1.0f, base (d, ramp (r)) + m[d]); };
    const auto takes = [fields] (D d) { return (fields & destinationBit (d)) != 0; };
    const bool all = fields == allSectionFields;
    auto& settings = control.settings;

    if (takes (D::drive))
        settings.driveDb = (m.isAbsoluteSet (D::drive) ? lin (m.abs (D::drive), 0.0f, 24.0f) : ramp (Ramp::drive).getNextValue()) * driveVelocityScale + m[D::drive];
    if (all)
    {
        settings.autoMakeup = flags.makeupOn;
        settings.driveGain = ramp (Ramp::driveGain).getNextValue();
        settings.driveMix = juce::jlimit (0.0f, 1.0f, ramp (Ramp::driveMix).getNextValue());
        settings.filterAmount = juce::jlimit (0.0f, 1.0f, ramp (Ramp::filterOn).getNextValue());

        control.cutoffBase = m.isAbsoluteSet (D::cutoff) ? expmap (m.abs (D::cutoff), 20.0f, 20000.0f) : cutoffRamp.getNextValue();
        control.envAmount = m.isAbsoluteSet (D::filterEnv) ? lin (m.abs (D::filterEnv), -48.0f, 48.0f) : ramp (Ramp::filterEnvAmount).getNextValue();
        settings.phaseStereo = juce::jlimit (0.0f, 1.0f, ramp (Ramp::phaseStereo).getNextValue());
        settings.feedbackToneHz = ramp (Ramp::feedbackTone).getNextValue();
    }
    if (takes (D::resonance))
        settings.resonance = unit (D::resonance, Ramp::resonance);
    if (takes (D::phaseMix))
        settings.phaseMix = unit (D::phaseMix, Ramp::phaseMix);
    if (takes (D::phaseNotch))
        settings.phaseNotch = unit (D::phaseNotch, Ramp::phaseNotch);
    if (takes (D::feedback))
        settings.feedbackAmount = unit (D::feedback, Ramp::feedbackAmount);
}

// The cutoff follows the filter envelope every sample; returns whether it moved.
bool MonoVoice::updateCutoff (float filterEnv) { return takeCutoff (cutoffSemitones (filterEnv)); }

float MonoVoice::cutoffSemitones (float filterEnv) const noexcept
{
    const auto& m = modulation;
    return (control.envAmount * filterEnvVelocityScale + m[D::filterEnv]) * filterEnv + m[D::cutoff];
}

// The cutoffs of host samples [1, numSamples) from what the steps left in the frames: takeCutoff's
// steps, their ratios in one run. A sample whose other settings moved stays marked so; one whose
// cutoff alone moved is marked so now.
void MonoVoice::takeCutoffsAfterSteps (int numSamples)
{
    auto& f = frames;
    auto* ratio = f.cutoffSemitones.data();
    const auto* base = f.cutoffBase.data();
    semitoneRatioRun (ratio + 1, numSamples - 1);
    using Moving = DriveFilterSection::MovingSettings;
    auto cutoffHz = control.settings.cutoffHz;
    for (int i = 1; i < numSamples; ++i)
    {
        const auto h = (size_t) i;
        const auto hz = cutoffOfRatio (base[i], ratio[i]);
        if (hz != cutoffHz && f.settingsMoved[h] == 0)
            f.settingsMoved[h] = Moving::cutoffAlone;
        cutoffHz = hz;
        f.settings[h].cutoffHz = hz;
    }
    control.settings.cutoffHz = cutoffHz;
}

// The cutoff the given semitones from its base give; returns whether it moved.
float MonoVoice::cutoffOfRatio (float base, float ratio) noexcept { return juce::jlimit (20.0f, 20000.0f, base * ratio); }

bool MonoVoice::takeCutoff (float semitones)
{
    const auto cutoffHz = cutoffOfRatio (control.cutoffBase, semitoneRatio (semitones));
    if (cutoffHz == control.settings.cutoffHz)
        return false;
    control.settings.cutoffHz = cutoffHz;
    return true;
}

void MonoVoice::updateBands (const ChunkFlags& flags, DriveFilterSection::MultibandSettings& bands)
{
    const auto& m = modulation;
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
}

void MonoVoice::updateEffects (const ChunkFlags& flags, bool chunkStart)
{
    const auto& m = modulation;
    const auto base = [&m] (D d, LinearRamp& r) { return m.isAbsoluteSet (d) ? m.abs (d) : r.getNextValue(); };
    auto& fx = control.fx;
    fx.rate = juce::jlimit (0.05f, 8.0f, (m.isAbsoluteSet (D::modfxRate) ? expmap (m.abs (D::modfxRate), 0.05f, 8.0f) : ramp (Ramp::modFxRate).getNextValue()) + m[D::modfxRate]);
    fx.depth = juce::jlimit (0.0f, 1.0f, base (D::modfxDepth, ramp (Ramp::modFxDepth)) + m[D::modfxDepth]);
    fx.feedback = juce::jlimit (0.0f, 0.95f, ramp (Ramp::modFxFeedback).getNextValue());
    fx.mix = juce::jlimit (0.0f, 1.0f, ramp (Ramp::modFxMix).getNextValue());
    fx.tiltDb = juce::jlimit (-12.0f, 12.0f, ramp (Ramp::postEqTilt).getNextValue());
    const auto notchBase = m.isAbsoluteSet (D::eqNotchHz) ? expmap (m.abs (D::eqNotchHz), 80.0f, 8000.0f) : postEqNotchHzRamp.getNextValue();
    fx.notchHz = juce::jlimit (50.0f, 12000.0f, notchBase * semitoneRatio (m[D::eqNotchHz]));
    fx.notchDepth = juce::jlimit (0.0f, 1.0f, ramp (Ramp::postEqNotchDepth).getNextValue());
    handEffectSettings (fx, flags, chunkStart);
}

void MonoVoice::updateOutputFactors()
{
    const auto& m = modulation;
    const auto outDb = (m.isAbsoluteSet (D::output) ? lin (m.abs (D::output), -60.0f, 6.0f) : 0.0f) + m[D::output];
    control.outputFactor = outDb != 0.0f ? dbgain (outDb) : 1.0f;
    control.absoluteAmp = m.isAbsoluteSet (D::amp) ? m.abs (D::amp) : 1.0f;
}

// LFO rate and depth for the next sample; an absolute value lands exactly one sample late.
void MonoVoice::carryLfoOffsets (const SampleSources& s)
{
    const auto& m = modulation;
    lfoRateOffset = (m.isAbsoluteSet (D::lfo1Rate) ? expmap (m.abs (D::lfo1Rate), 0.05f, 20.0f) - s.lfoRate : 0.0f) + m[D::lfo1Rate];
    lfoDepthOffset = (m.isAbsoluteSet (D::lfo1Depth) ? m.abs (D::lfo1Depth) - s.lfoDepth : 0.0f) + m[D::lfo1Depth];
}

// Noise: the part routed before the section, and the part added after the downsampling.
void MonoVoice::updateNoiseLevels()
{
    const auto& m = modulation;
    const auto routing01 = juce::jlimit (0.0f, 1.0f, ramp (Ramp::noiseRouting).getNextValue());
    const auto g = m.isAbsoluteSet (D::noiseLevel) ? dbgain (lin (m.abs (D::noiseLevel), -90.0f, 0.0f)) : ramp (Ramp::noiseLevel).getNextValue();
    const auto noiseLevel = g * levelFactor (m[D::noiseLevel]);
    control.c.noisePre = (1.0f - routing01) * noiseLevel;
    control.noisePost = noiseLevel * routing01;
}

// Sub routing: the send of the current and the previous switch position (the switch's fade
// may end within the chunk).
void MonoVoice::updateSend()
{
    auto& c = control.c;
    c.currentSend = subRoutingSwitch.current() == 1 ? 0.0f : control.send;
    c.previousSend = subRoutingSwitch.previous() != 0 ? 0.0f : control.send;
}
} // namespace veskand::dsp
