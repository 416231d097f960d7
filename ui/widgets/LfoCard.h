#pragma once

// The LFO card with its shape preview.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class LfoCard : public EmptyPlace
{
public:
    LfoCard (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor) : EmptyPlace ("LFO")
    {
        juce::ignoreUnused (processor, parameters);
    }
};
} // namespace veskand::ui::widgets
