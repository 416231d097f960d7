/*
 * Keeps the state of a single note, from its start through legato moves to its release. Whether
 * the amp envelope was still active when a note arrives decides between jumping and gliding, for
 * the pitch as for the velocity-derived values. Legato leaves phases and envelopes running.
 * Switched parameters take two paths that read the same settings: snapped at note-on, latched at
 * the start of a chunk. Settings go to the envelopes before these are triggered.
 */
#include "dsp/voice/MonoVoice.h"

#include <cmath>

// Starting, moving and releasing the voice's one note, and latching the switched parameters
// (waves, modes, positions) at note-on and at every chunk.
namespace veskand::dsp
{
namespace
{
// Choice 2 is no shift, 0 is -24 semitones and 3 is +12. renderChunk repeats this formula for held
// notes, so both have to change together.
int octaveShift (int octaveChoice) noexcept { return (octaveChoice - 2) * 12; }
} // namespace

void MonoVoice::noteOn (int note, float newVelocity, bool legato)
{
    // Has to be read before the envelopes are triggered below, after which the voice no longer
    // counts as idle.
    const bool wasIdle = ! ampEnvelope.isActive();

    // Kept without the octave shift, so that each chunk can work out the target again from the
    // current octave.
    currentNote = note;
    const auto shifted = juce::jlimit (0, 127, note + octaveShift (readInt (VoiceParam::octave, 2)));
    targetNote = (float) shifted;
    if (wasIdle)
        glideNote = targetNote; // from silence the pitch jumps

    const auto v = std::isfinite (newVelocity) ? juce::jlimit (0.0f, 1.0f, newVelocity) : 1.0f;
    const auto velocityScale = [this, v] (VoiceParam amount)
    {
        // Velocity 0.5 at amount 0.4 gives -0.5 * 0.4 + 1 = 0.8; amount 0 gives 1 at any velocity.
        return (v - 1.0f) * juce::jlimit (0.0f, 1.0f, read (amount, 0.0f)) + 1.0f;
    };
    const auto random = 2.0f * noteRandomGenerator.nextFloat() - 1.0f;
    // The order of the five values must match the NoteValue indices by which takeNoteValues
    // unpacks them.
    setNoteValues ({ v, (float) shifted / 127.0f, random, velocityScale (VoiceParam::velToFilterEnv), velocityScale (VoiceParam::velToDrive) },
                   ! wasIdle);

    updateGlideCoefficient();

    if (! legato)
    {
        // Degrees become cycles: 90 gives 0.25.
        const auto osc2StartPhase = (read (VoiceParam::osc2PhaseOffset, 0.0f) + osc2PhaseModulation) / 360.0f;
        const auto phaseMode = readInt (VoiceParam::phaseMode, 0);
        // Mode 2 resets at each note that is not legato, mode 1 only from silence; otherwise the
        // phases run on.
        if (phaseMode == 2 || (phaseMode == 1 && wasIdle))
            resetOscillatorPhases (osc2StartPhase);

        if (readInt (VoiceParam::lfo1Retrig, 0) == 1)
            lfo.restart();
    }

    // Comes before the triggers below, so that the envelopes start with this note's times.
    applyOscillatorSettings();

    if (wasIdle)
    {
        // Targets first, then the snap: a note from silence starts on its settings instead of
        // ramping from old ones.
        updateSmootherTargets();
        snapSmoothers();
        startFadeRemaining = startFadeLength;
    }

    if (! legato)
    {
        for (auto* osc : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
            osc->dcwEnvelope.noteOn();
        for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
            env->noteOn();
    }
}

void MonoVoice::noteOff()
{
    for (auto* osc : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
        osc->dcwEnvelope.noteOff();
    for (auto* env : { &ampEnvelope, &filterEnvelope, &dcw1Envelope, &dcw2Envelope })
        env->noteOff();

    // Stops the per-chunk octave retargeting during the release; targetNote is left as it is.
    currentNote = -1;
}

void MonoVoice::setNoteValues (const NoteValues& values, bool glide)
{
    // renderChunk sets the key value again every chunk, and restarting an unchanged glide each
    // time would hold it back. A request to jump still gets through while a glide to the same
    // target is running.
    if (values == noteValueTarget && (glide || ! noteValuesGliding))
        return;

    // Starts from the values in use, not from the old target, so a glide interrupted halfway bends
    // without a step.
    noteValueStart = { velocity, keyValue, noteRandomValue, filterEnvVelocityScale, driveVelocityScale };
    noteValueTarget = values;
    noteGlideRemaining = glide ? noteGlideLength : 0;
    noteValuesGliding = noteGlideRemaining > 0;
    if (! noteValuesGliding)
        takeNoteValues (1.0f);
}

void MonoVoice::setNoteValue (NoteValue which, float value, bool glide)
{
    // Built on the targets, so the other four values still arrive where they were heading.
    auto values = noteValueTarget;
    values[(size_t) which] = value;
    setNoteValues (values, glide);
}

// One sample of the glide: a smoothstep from the start to the target values, landing on them.
void MonoVoice::advanceNoteValues()
{
    // Call only while noteValuesGliding is set, or the counter falls below 0. With a glide length
    // of 4 the first step has x = 0.25 and an amount of 0.15625.
    --noteGlideRemaining;
    noteValuesGliding = noteGlideRemaining > 0;
    const auto x = 1.0f - (float) noteGlideRemaining / (float) noteGlideLength;
    takeNoteValues (noteValuesGliding ? (3.0f - 2.0f * x) * x * x : 1.0f);
}

void MonoVoice::takeNoteValues (float amount)
{
    // An amount of 1 takes the targets themselves, free of interpolation rounding.
    NoteValues v = noteValueTarget;
    if (amount < 1.0f)
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = noteValueStart[k] + (noteValueTarget[k] - noteValueStart[k]) * amount;

    velocity = v[(size_t) NoteValue::velocity];
    keyValue = v[(size_t) NoteValue::key];
    noteRandomValue = v[(size_t) NoteValue::noteRandom];
    filterEnvVelocityScale = v[(size_t) NoteValue::filterEnvScale];
    driveVelocityScale = v[(size_t) NoteValue::driveScale];
}

// One-pole approach to the target note: 63 % of the interval in "glideTime" seconds.
void MonoVoice::updateGlideCoefficient()
{
    const auto t = read (VoiceParam::glideTime, 0.0f);
    if (t <= 0.0f || sampleRate <= 0.0)
    {
        // A coefficient of 1 covers the whole interval in one step.
        glideCoefficient = 1.0;
        return;
    }

    // Times above 2 s count as 2 s. At 48 kHz, 0.1 s gives about 0.000208.
    glideCoefficient = 1.0 - std::exp (-1.0 / (sampleRate * std::min (t, 2.0f)));
}

void MonoVoice::resetOscillatorPhases (float osc2StartPhase)
{
    // Wraps into one cycle: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    const auto osc2Phase = osc2StartPhase - std::floor (osc2StartPhase);

    osc1Left.restart (0.0f);
    osc1Right.restart (0.0f);
    osc2Left.restart (osc2Phase);
    osc2Right.restart (osc2Phase);
    sub.restart();
    lfo.restart();
}

void MonoVoice::latchWavesAndSources()
{
    const bool follow = read (VoiceParam::oscRelation, 0.0f) >= 1.5f;
    const auto w1 = readInt (VoiceParam::osc1Wave, 0);
    // The lock shares only the wave; following shares it too.
    const auto w2 = (follow || readSwitch (VoiceParam::reeseLock, false)) ? w1 : readInt (VoiceParam::osc2Wave, 0);

    osc1Left.setWave (w1);
    osc1Right.setWave (w1);
    osc2Left.setWave (w2);
    osc2Right.setWave (w2);

    const auto subMode = readInt (VoiceParam::subMode, 0);
    const auto subWave = readInt (VoiceParam::subWave, 0);
    sub.setMode (subMode);
    sub.setWave (subWave);

    const auto colour = readInt (VoiceParam::noiseColour, 0);
    noiseLeft.setColour (colour);
    noiseRight.setColour (colour);
}

void MonoVoice::applyOscillatorSettings()
{
    latchWavesAndSources();

    // The chunk update leaves hard sync alone, so a flipped switch waits for the next note-on,
    // legato included.
    const bool sync1 = readSwitch (VoiceParam::syncOsc1, false);
    const bool sync2 = readSwitch (VoiceParam::syncOsc2, false);
    osc1Left.setHardSync (sync1);
    osc1Right.setHardSync (sync1);
    osc2Left.setHardSync (sync2);
    osc2Right.setHardSync (sync2);

    handEnvelopeSettings (true);

    section.snapAtNoteOn (readInt (VoiceParam::driveMode, 0), readInt (VoiceParam::filterModel, 0),
                          readInt (VoiceParam::drivePosition, 0));
    subRoutingSwitch.snap (readInt (VoiceParam::subRouting, 0));
    feedbackPositionSwitch.snap (readSwitch (VoiceParam::feedbackPosition, false) ? 1 : 0);
}

void MonoVoice::updateDiscreteParameters()
{
    latchWavesAndSources();

    // Must read the same parameters with the same fallbacks as the snaps in
    // applyOscillatorSettings.
    section.latch (readInt (VoiceParam::driveMode, 0), readInt (VoiceParam::filterModel, 0),
                   readInt (VoiceParam::drivePosition, 0));
    subRoutingSwitch.latch (readInt (VoiceParam::subRouting, 0));
    feedbackPositionSwitch.latch (readSwitch (VoiceParam::feedbackPosition, false) ? 1 : 0);
}
} // namespace veskand::dsp
