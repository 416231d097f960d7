#pragma once

// The noise source card.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class NoiseCard : public EmptyPlace
{
public:
    explicit NoiseCard (VeskandAudioProcessor& processor) : EmptyPlace ("Noise")
    {
        juce::ignoreUnused (processor);
    }
};
} // namespace veskand::ui::widgets
