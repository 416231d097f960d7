#pragma once

// The sub oscillator card.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class SubCard : public EmptyPlace
{
public:
    explicit SubCard (VeskandAudioProcessor& processor) : EmptyPlace ("Sub")
    {
        juce::ignoreUnused (processor);
    }
};
} // namespace veskand::ui::widgets
