#pragma once

// The filter panel: model, cutoff, resonance, envelope and the response strip.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class VoiceFilterPanel : public EmptyPlace
{
public:
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor) : EmptyPlace ("Filter")
    {
        juce::ignoreUnused (processor, parameters);
    }
};
} // namespace veskand::ui::widgets
