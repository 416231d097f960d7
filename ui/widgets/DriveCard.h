#pragma once

// The drive card with its transfer-curve thumbnail.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class DriveCard : public EmptyPlace
{
public:
    DriveCard (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor) : EmptyPlace ("Drive")
    {
        juce::ignoreUnused (processor, parameters);
    }
};
} // namespace veskand::ui::widgets
