#pragma once

// Fills a popup menu with the choices of a choice parameter: the current one ticked, each item
// writing the parameter as one gesture when picked. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

namespace varrin::apvts
{
// labels, when given, replace the choice texts one for one; a list of another length, a missing
// id or a parameter that is not a choice adds nothing.
void populateChoiceMenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& state,
                         const juce::String& parameterId, juce::StringArray labels = {});
} // namespace varrin::apvts
