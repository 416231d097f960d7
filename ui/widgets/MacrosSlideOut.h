#pragma once

// The Macros page: the four macro performance cards and the macro assignment inspector.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class MacrosSlideOut : public EmptyPlace
{
public:
    explicit MacrosSlideOut (VeskandAudioProcessor& processor) : EmptyPlace ("Macros page")
    {
        juce::ignoreUnused (processor);
        setWantsKeyboardFocus (true);
    }
};
} // namespace veskand::ui::widgets
