#include "processor/VeskandAudioProcessor.h"

#include <cmath>

// The editor's performance gestures (message thread only: the queue has exactly one producer).
// Values are made safe here, so the audio thread receives nothing it has to doubt.

namespace
{
float clampFinite (float value, float low, float high, float fallback)
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}
} // namespace

bool VeskandAudioProcessor::pushUiEvent (UiEventKind kind, int note, float value)
{
    return uiEvents.push ({ (uint8_t) kind, note, value });
}

void VeskandAudioProcessor::queueNoteOn (int note, float velocity)
{
    pushUiEvent (UiEventKind::NoteOn, juce::jlimit (0, 127, note), clampFinite (velocity, 0.0f, 1.0f, 0.0f));
}

void VeskandAudioProcessor::queueNoteOff (int note) { pushUiEvent (UiEventKind::NoteOff, juce::jlimit (0, 127, note), 0.0f); }
void VeskandAudioProcessor::queuePitchWheel (float bend) { pushUiEvent (UiEventKind::PitchWheel, 0, clampFinite (bend, -1.0f, 1.0f, 0.0f)); }
void VeskandAudioProcessor::queueModWheel (float value) { pushUiEvent (UiEventKind::ModWheel, 0, clampFinite (value, 0.0f, 1.0f, 0.0f)); }
void VeskandAudioProcessor::queuePressure (float value) { pushUiEvent (UiEventKind::Pressure, 0, clampFinite (value, 0.0f, 1.0f, 0.0f)); }
void VeskandAudioProcessor::queuePanic() { pushUiEvent (UiEventKind::Panic, 0, 0.0f); }

// Letting go of hold stops everything at the next block, the latched notes included.
void VeskandAudioProcessor::setHoldEnabled (bool enabled)
{
    if (holdEnabled.exchange (enabled) && ! enabled)
        queuePanic();
}
