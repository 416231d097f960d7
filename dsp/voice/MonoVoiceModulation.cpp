/*
 * Carries parameter values, controller inputs and matrix slots into the form the control steps
 * use, and carries source values back out for display. At the start of a chunk the render loop
 * sets the smoother targets first. Unless only effect tails ring, it then takes the matrix, the
 * macros and the envelope settings. The LFO's switches are read before the LFO is tuned, because
 * the tuning compares them too. The monitor is filled after the chunk's control steps, from the
 * state they left.
 */
#include "dsp/voice/MonoVoice.h"

#include <cstring>

#include <cmath>

// The voice's modulation side: where the smoothed base values get their targets, the per-chunk
// copy of the matrix, the 17 sources and the monitor, and the settings of envelopes and LFO.
namespace veskand::dsp
{
namespace
{
// A null pointer, a NaN or an infinity gives the fallback, so that none of them gets into a ramp
// or an envelope time. Relaxed order is enough because each value is used alone; two parameters
// changed together may be seen one chunk apart.
float load (const std::atomic<float>* value, float missing) noexcept
{
    if (value != nullptr)
    {
        const auto v = value->load (std::memory_order_relaxed);
        if (std::isfinite (v))
            return v;
    }
    return missing;
}

// The limit comes before the cast because converting a float that int cannot hold is undefined.
// The cast cuts towards zero, so 1.9 gives 1, and an unbound value gives 0.
int loadInt (const std::atomic<float>* value) noexcept
{
    return (int) juce::jlimit (-1.0e6f, 1.0e6f, load (value, 0.0f));
}

// Level in dB to gain, silent at or below the floor of its knob.
float levelGain (float db, float floorDb) noexcept
{
    // -6 dB gives 10^(-0.3), about 0.501. At the floor the result is exactly 0 instead of a tiny
    // gain, which matters because the renderer skips a source only where its gain equals 0.
    return db > floorDb ? std::pow (10.0f, db / 20.0f) : 0.0f;
}
} // namespace

// Moves targets only; the current values follow by ramping unless snapSmoothers is called next.
// Tail chunks run this too, so the effects keep following their knobs while they ring out.
void MonoVoice::updateSmootherTargets()
{
    using P = VoiceParam;
    // The choice arrives as a float, so 1.5 separates choice 2 from choice 1. While following,
    // oscillator 2 takes level, DCW depth, pulse width and pitch from oscillator 1 but keeps its
    // own detune. The envelope and wave code repeat this test and have to agree with it.
    const bool follow = read (P::oscRelation, 0.0f) >= 1.5f;
    const auto set = [this] (Ramp r, float value) { ramp (r).setTargetValue (value); };
    // The limits apply to the fallback as well: a cutoff read as 0 becomes 20 Hz, and a pulse
    // width read as 0 becomes 0.05.
    const auto clamped = [this] (P p, float missing, float low, float high) { return juce::jlimit (low, high, read (p, missing)); };

    set (Ramp::osc1Level, levelGain (read (P::osc1Level, 0.0f), -90.0f));
    set (Ramp::osc2Level, levelGain (read (follow ? P::osc1Level : P::osc2Level, 0.0f), -90.0f));
    // The sub's floor is lower than the oscillators': at -100 dB it still gets a gain of 0.00001,
    // where an oscillator would already be silent.
    set (Ramp::subLevel, levelGain (read (P::subLevel, 0.0f), -110.0f));
    set (Ramp::drive, read (P::drive, 0.0f));
    set (Ramp::osc2Detune, read (P::osc2Detune, 0.0f));
    set (Ramp::osc2DetuneHz, read (P::osc2DetuneHz, 0.0f));
    set (Ramp::stereoWidth, clamped (P::stereoWidth, 0.0f, 0.0f, 1.0f));
    set (Ramp::osc1Dcw, clamped (P::osc1DcwDepth, 0.0f, 0.0f, 1.0f));
    set (Ramp::osc2Dcw, clamped (follow ? P::osc1DcwDepth : P::osc2DcwDepth, 0.0f, 0.0f, 1.0f));
    set (Ramp::drift, clamped (P::oscDrift, 0.0f, 0.0f, 1.0f));
    set (Ramp::subDcw, clamped (P::subDcwDepth, 0.0f, 0.0f, 1.0f));
    // This ramp is a member of its own, outside the array indexed by Ramp, as are the two
    // crossovers and the notch frequency.
    cutoffRamp.setTargetValue (clamped (P::filterCutoff, 0.0f, 20.0f, 20000.0f));
    set (Ramp::resonance, clamped (P::filterReso, 0.0f, 0.0f, 1.0f));
    set (Ramp::filterEnvAmount, read (P::filterEnvAmount, 0.0f));
    set (Ramp::modWheel, modWheelInput.load (std::memory_order_relaxed));
    set (Ramp::aftertouch, aftertouchInput.load (std::memory_order_relaxed));
    set (Ramp::pitchBend, pitchBendSemitones);
    set (Ramp::lfoRate, clamped (P::lfo1Rate, 0.0f, 0.05f, 20.0f));
    set (Ramp::lfoDepth, clamped (P::lfo1Depth, 0.0f, 0.0f, 1.0f));
    set (Ramp::lfoPhase, clamped (P::lfo1Phase, 0.0f, -180.0f, 180.0f));
    set (Ramp::noiseLevel, levelGain (read (P::noiseLevel, 0.0f), -90.0f));
    set (Ramp::noiseRouting, clamped (P::noiseRouting, 0.0f, 0.0f, 1.0f));
    set (Ramp::osc1Pw, clamped (P::osc1PulseWidth, 0.0f, 0.05f, 0.95f));
    set (Ramp::osc2Pw, clamped (follow ? P::osc1PulseWidth : P::osc2PulseWidth, 0.0f, 0.05f, 0.95f));
    // Fine tune is in cents: 7 semitones and -50 cents give 6.5 semitones.
    set (Ramp::osc1Pitch, read (P::osc1Semitone, 0.0f) + read (P::osc1Fine, 0.0f) * 0.01f);
    set (Ramp::osc2Pitch, follow ? read (P::osc1Semitone, 0.0f) + read (P::osc1Fine, 0.0f) * 0.01f
                                 : read (P::osc2Semitone, 0.0f) + read (P::osc2Fine, 0.0f) * 0.01f);
    set (Ramp::driveGain, levelGain (read (P::driveGain, 0.0f), -90.0f));
    set (Ramp::driveMix, clamped (P::driveMix, 0.0f, 0.0f, 1.0f));
    // A switch becomes a ramp between 0 and 1, so that toggling it passes through values in
    // between instead of stepping.
    set (Ramp::filterOn, readSwitch (P::filterEnabled, false) ? 1.0f : 0.0f);
    set (Ramp::subDriveSend, clamped (P::subDriveSend, 1.0f, 0.0f, 1.0f));
    set (Ramp::monoLowOn, readSwitch (P::monoLowEnabled, true) ? 1.0f : 0.0f);
    set (Ramp::monoLowFreq, clamped (P::monoLowFreq, 120.0f, 40.0f, 300.0f));
    set (Ramp::reeseBeat, clamped (P::reeseBeat, 0.0f, 0.0f, 20.0f));
    set (Ramp::reeseSpread, clamped (P::reeseSpread, 0.0f, 0.0f, 1.0f));
    set (Ramp::pdMorph, clamped (P::pdMorphAmount, 0.0f, 0.0f, 1.0f));
    set (Ramp::phaseMix, clamped (P::phaseMix, 0.5f, 0.0f, 1.0f));
    set (Ramp::phaseStereo, clamped (P::phaseStereo, 0.0f, 0.0f, 1.0f));
    set (Ramp::phaseNotch, clamped (P::phaseNotch, 1.0f, 0.0f, 1.0f));
    set (Ramp::feedbackAmount, clamped (P::feedbackAmount, 0.0f, 0.0f, 1.0f));
    set (Ramp::feedbackTone, clamped (P::feedbackTone, 2500.0f, 80.0f, 12000.0f));
    // These four are read once per chunk by handEnvelopeSettings, and renderChunk then skips them
    // ahead by the chunk's length.
    set (Ramp::filterAttack, juce::jlimit (0.001f, 8.0f, load (filterBinding.attack, 0.005f)));
    set (Ramp::filterDecay, juce::jlimit (0.001f, 8.0f, load (filterBinding.decay, 0.5f)));
    set (Ramp::filterSustain, juce::jlimit (0.0f, 1.0f, load (filterBinding.sustain, 0.6f)));
    set (Ramp::filterRelease, juce::jlimit (0.001f, 8.0f, load (filterBinding.release, 0.3f)));
    set (Ramp::mbdMix, clamped (P::mbdMix, 1.0f, 0.0f, 1.0f));
    set (Ramp::mbdLow, clamped (P::mbdLowAmount, 0.0f, 0.0f, 24.0f));
    set (Ramp::mbdMid, clamped (P::mbdMidAmount, 0.0f, 0.0f, 24.0f));
    set (Ramp::mbdHigh, clamped (P::mbdHighAmount, 0.0f, 0.0f, 24.0f));
    // The two crossover ranges do not meet, so the low base value stays at least 200 Hz under the
    // high one.
    mbdLowCrossRamp.setTargetValue (clamped (P::mbdLowCross, 200.0f, 60.0f, 600.0f));
    mbdHighCrossRamp.setTargetValue (clamped (P::mbdHighCross, 2200.0f, 800.0f, 8000.0f));
    set (Ramp::modFxRate, clamped (P::modFxRate, 0.6f, 0.05f, 8.0f));
    set (Ramp::modFxDepth, clamped (P::modFxDepth, 0.5f, 0.0f, 1.0f));
    set (Ramp::modFxFeedback, clamped (P::modFxFeedback, 0.0f, 0.0f, 0.95f));
    set (Ramp::modFxMix, clamped (P::modFxMix, 0.5f, 0.0f, 1.0f));
    set (Ramp::postEqTilt, clamped (P::postEqTilt, 0.0f, -12.0f, 12.0f));
    postEqNotchHzRamp.setTargetValue (clamped (P::postEqNotchHz, 800.0f, 80.0f, 8000.0f));
    set (Ramp::postEqNotchDepth, clamped (P::postEqNotchDepth, 0.0f, 0.0f, 1.0f));
}

// Has to run after updateSmootherTargets. In the other order the ramps would jump to the previous
// targets and then glide audibly into the new note.
void MonoVoice::snapSmoothers()
{
    for (auto& r : ramps)
        r.setCurrentAndTargetValue (r.getTargetValue());
    // Ramps outside the array need listing here, or they would start a note from wherever the last
    // one left them.
    for (auto* r : { &cutoffRamp, &mbdLowCrossRamp, &mbdHighCrossRamp, &postEqNotchHzRamp })
        r->setCurrentAndTargetValue (r->getTargetValue());
}

void MonoVoice::snapshotModulation()
{
    // A slot none of whose targets would act is stored as off, so the per-sample evaluation
    // skips it at its first test.
    const auto readTargets = [] (const SlotPointers& pointers, ModSlot& slot)
    {
        bool live = false;
        for (int j = 0; j < numTargetsPerSlot; ++j)
        {
            slot.targets[j].destination = loadInt (pointers.destinations[j]);
            slot.targets[j].depth = juce::jlimit (-1.0f, 1.0f, load (pointers.depths[j], 0.0f));
            // A target acts only with both a destination and a depth: destination 3 at depth 0
            // does not count, nor does destination 0 at depth 0.5.
            live = live || (slot.targets[j].destination != 0 && slot.targets[j].depth != 0.0f);
        }
        if (! live)
            slot.source = 0;
    };

    for (int i = 0; i < numMatrixSlots; ++i)
    {
        auto& slot = matrixSlots[i];
        // The source is stored before readTargets runs, because that call may overwrite it with 0
        // to mark the slot as off.
        slot.source = loadInt (slotPointers[i].source);
        slot.mode = loadInt (slotPointers[i].mode);
        slot.curve = loadInt (slotPointers[i].curve);
        readTargets (slotPointers[i], slot);
    }

    for (int k = 0; k < numMacros; ++k)
    {
        auto& slot = macroModSlots[k];
        // Macro k is the source k places after macro1, so the macro sources must stay consecutive
        // in ModSource.
        slot.source = (int) ModSource::macro1 + k;
        slot.mode = (int) ModMode::up;
        slot.curve = (int) ModCurve::lin;
        readTargets (macroPointers[k], slot);
    }

    // the routing is a function of the slots alone
    if (routingBuilt && std::memcmp (matrixSlots, builtMatrixSlots, sizeof (matrixSlots)) == 0
        && std::memcmp (macroModSlots, builtMacroSlots, sizeof (macroModSlots)) == 0)
        return;
    // Reached on the first call or when some byte of the slots differs from the last build. The
    // comparison is bytewise, so 0.0 and -0.0 count as different, which costs no more than an
    // extra build. The copies must be renewed with each build, or later chunks would compare
    // against stale slots.
    routing.build (matrixSlots, macroModSlots);
    std::memcpy (builtMatrixSlots, matrixSlots, sizeof (matrixSlots));
    std::memcpy (builtMacroSlots, macroModSlots, sizeof (macroModSlots));
    routingBuilt = true;
}

void MonoVoice::readMacroValues()
{
    for (int k = 0; k < numMacros; ++k)
    {
        const auto macro = processor.getMacroValue (k);
        // The finite test is needed beside the limit: comparisons with NaN are false, so jlimit
        // would let it through.
        macroValues[k] = std::isfinite (macro) ? juce::jlimit (0.0f, 1.0f, macro) : 0.0f;
    }
}

// The editor's timer reads the values of the latest sample; they are handed over once per
// chunk, which it cannot tell from once per sample.
void MonoVoice::publishMonitor()
{
    fillSourceValues (control.sampleSources);
    // The phase counts in cycles, so 0.25 is shown as sin(pi / 2) = 1. This overwrites the entry
    // and therefore has to follow fillSourceValues.
    sourceValues[(int) ModSource::beatPhase] = std::sin (juce::MathConstants<float>::twoPi * control.sampleSources.beatPhase);
    computeSlotOutputs (routing, shapedSlots, modulation.slotOutputs);
    for (int s = 0; s < numModSources; ++s)
        monitor.sourceValues[s].store (sourceValues[s], std::memory_order_relaxed);
    // Only the matrix slots are published, not those of the macros. Each store stands alone, so a
    // reader may catch values from two neighbouring chunks.
    for (int i = 0; i < numMatrixSlots; ++i)
        monitor.slotOutputs[i].store (modulation.slotOutputs[i], std::memory_order_relaxed);
    monitor.filterEnvelopeValue.store (sourceValues[(int) ModSource::filterEnv], std::memory_order_relaxed);
}

// At note-on every group is handed over; per chunk only the groups whose values moved, because
// each hand-over recomputes the rates of up to four envelopes.
void MonoVoice::handEnvelopeSettings (bool unconditionally)
{
    const bool follow = read (VoiceParam::oscRelation, 0.0f) >= 1.5f;
    // The filter envelope's base comes from the ramps' current values, while the other groups read
    // their bindings directly.
    const Envelope::Parameters filterBase { ramp (Ramp::filterAttack).getCurrentValue(), ramp (Ramp::filterDecay).getCurrentValue(),
                                            ramp (Ramp::filterSustain).getCurrentValue(), ramp (Ramp::filterRelease).getCurrentValue() };
    const auto osc1 = modulatedEnvelopeSettings (osc1DcwBinding.read(), envelopeOffsets[0]);
    // A following oscillator 2 takes the finished settings of oscillator 1, modulation included,
    // so the offsets at index 1 have no effect then.
    const auto osc2 = follow ? osc1 : modulatedEnvelopeSettings (osc2DcwBinding.read(), envelopeOffsets[1]);

    const auto hand = [unconditionally] (EnvelopeSettings& cache, const Envelope::Parameters& settings, auto&... envelopes)
    {
        if (unconditionally)
            cache.apply (settings, envelopes...);
        else
            cache.update (settings, envelopes...);
    };

    hand (ampSettings, modulatedEnvelopeSettings (ampBinding.read(), envelopeOffsets[2]), ampEnvelope);
    hand (filterSettings, modulatedEnvelopeSettings (filterBase, envelopeOffsets[3]), filterEnvelope);
    // One group serves both sides' oscillator envelopes and the voice's own dcw1Envelope. Notes
    // start and release all three together, so they need equal settings.
    hand (osc1DcwSettings, osc1, osc1Left.dcwEnvelope, osc1Right.dcwEnvelope, dcw1Envelope);
    hand (osc2DcwSettings, osc2, osc2Left.dcwEnvelope, osc2Right.dcwEnvelope, dcw2Envelope);
}

// Shape and sync are switches: read once per chunk.
void MonoVoice::readLfoSwitches()
{
    lfoShape = juce::jlimit (0, 3, loadInt (lfoShapeValue));
    // Only the value 1 means synced; an unbound switch reads as 0 and leaves the LFO free.
    lfoSynced = loadInt (lfoSyncValue) == 1;
}

// Runs every sample; the LFO is only re-tuned when one of its inputs moved.
void MonoVoice::updateLfoRate (float freeRateHz, float rateValue, float phaseDegrees)
{
    // Shape and sync belong to the compared inputs, so flipping a switch re-tunes the LFO even
    // while rate and phase hold still.
    const LfoInputs inputs { freeRateHz, rateValue, phaseDegrees, lfoShape, lfoSynced };
    if (inputs == lastLfoInputs)
        return;

    lastLfoInputs = inputs;
    lfo.updateRate (freeRateHz, rateValue, phaseDegrees, lfoShape, lfoSynced);
}
} // namespace veskand::dsp
