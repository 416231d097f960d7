#pragma once

// The Matrix page: the eight modulation slots, one routing row each.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class MatrixPage : public EmptyPlace
{
public:
    explicit MatrixPage (VeskandAudioProcessor& processor) : EmptyPlace ("Matrix page")
    {
        juce::ignoreUnused (processor);
        setWantsKeyboardFocus (true);
    }
};
} // namespace veskand::ui::widgets
