#include "processor/VeskandAudioProcessor.h"

bool VeskandAudioProcessor::pushUiEvent (UiEventKind kind, int note, float value)
{
    return uiEvents.push ({ (uint8_t) kind, note, value });
}

void VeskandAudioProcessor::queueNoteOn (int note, float velocity)
{
    pushUiEvent (UiEventKind::NoteOn, juce::jlimit (0, 127, note), juce::jlimit (0.0f, 1.0f, velocity));
}

void VeskandAudioProcessor::queueNoteOff (int note) { pushUiEvent (UiEventKind::NoteOff, juce::jlimit (0, 127, note), 0.0f); }
void VeskandAudioProcessor::queuePitchWheel (float bend) { pushUiEvent (UiEventKind::PitchWheel, 0, juce::jlimit (-1.0f, 1.0f, bend)); }
void VeskandAudioProcessor::queueModWheel (float value) { pushUiEvent (UiEventKind::ModWheel, 0, juce::jlimit (0.0f, 1.0f, value)); }
void VeskandAudioProcessor::queuePressure (float value) { pushUiEvent (UiEventKind::Pressure, 0, juce::jlimit (0.0f, 1.0f, value)); }
void VeskandAudioProcessor::queuePanic() { pushUiEvent (UiEventKind::Panic, 0, 0.0f); }

void VeskandAudioProcessor::setHoldEnabled (bool enabled)
{
    if (holdEnabled.exchange (enabled) && ! enabled)
        queuePanic();
}
