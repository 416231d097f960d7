/*
 * Lets callers of the processor read and edit the step pattern and its play state while the
 * sequencer runs. The data lives in the sequencer's atomics, which PerformSequencer loads as it
 * plays, so no lock is taken. Relaxed order keeps each field whole but does not tie fields
 * together: a step's new note may be seen before its new flags. Pattern edits also set
 * presetDirty.
 */
#include "processor/VeskandAudioProcessor.h"

namespace
{
bool isStepIndex (int index) { return index >= 0 && index < PerformSequencer::maxSteps; }
}

int VeskandAudioProcessor::getPatternLength() const { return sequencer.settings.stepCount.load (std::memory_order_relaxed); }

// Shortening leaves the steps past the new end stored, so lengthening again brings them back.
void VeskandAudioProcessor::setPatternLength (int length)
{
    sequencer.settings.stepCount.store (juce::jlimit (1, PerformSequencer::maxSteps, length), std::memory_order_relaxed);
    presetDirty.store (true, std::memory_order_relaxed);
}

// -1 stands both for a rest and for an index out of range.
int VeskandAudioProcessor::getPatternStepNote (int index) const
{
    return isStepIndex (index) ? sequencer.steps[index].note.load (std::memory_order_relaxed) : -1;
}

int VeskandAudioProcessor::getPatternStepFlags (int index) const
{
    return isStepIndex (index) ? sequencer.steps[index].flags.load (std::memory_order_relaxed) : 0;
}

float VeskandAudioProcessor::getPatternStepVelocity (int index) const
{
    return isStepIndex (index) ? sequencer.steps[index].velocity.load (std::memory_order_relaxed) : PatternStep::defaultVelocity;
}

void VeskandAudioProcessor::setPatternStep (int index, int note, bool tie, bool accent, float velocity)
{
    if (isStepIndex (index))
    {
        auto& step = sequencer.steps[index];
        step.note.store (note, std::memory_order_relaxed);
        step.flags.store ((accent ? PatternStep::accentFlag : 0) | (tie ? PatternStep::tieFlag : 0), std::memory_order_relaxed);
        // The finite check comes first because a clamp does not reliably catch NaN; 1.4 is stored
        // as 1.
        step.velocity.store (std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : PatternStep::defaultVelocity,
                             std::memory_order_relaxed);
    }
    presetDirty.store (true, std::memory_order_relaxed);
}

// Resets the whole step array, beyond the current length too, and leaves the length alone.
void VeskandAudioProcessor::clearPattern()
{
    for (auto& step : sequencer.steps)
    {
        step.note.store (-1, std::memory_order_relaxed);
        step.flags.store (0, std::memory_order_relaxed);
        step.velocity.store (PatternStep::defaultVelocity, std::memory_order_relaxed);
    }
    presetDirty.store (true, std::memory_order_relaxed);
}

// Play state is no pattern edit, so presetDirty stays untouched.
void VeskandAudioProcessor::setPatternPlaying (bool playing) { sequencer.settings.patternPlaying.store (playing, std::memory_order_relaxed); }
bool VeskandAudioProcessor::isPatternPlaying() const { return sequencer.settings.patternPlaying.load (std::memory_order_relaxed); }
int VeskandAudioProcessor::getCurrentStep() const { return sequencer.currentStep.load (std::memory_order_relaxed); }
int VeskandAudioProcessor::getSequencedNote() const { return sequencer.sequencedNote.load (std::memory_order_relaxed); }
// An index outside the table yields 0xFFF, which allows all twelve pitch classes.
int VeskandAudioProcessor::getScaleMask (int scaleIndex) { return PerformSequencer::getScaleMask (scaleIndex); }
