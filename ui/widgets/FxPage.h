#pragma once

// The Fx page: the voice effects and the master rack.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class FxPage : public EmptyPlace
{
public:
    explicit FxPage (VeskandAudioProcessor& processor) : EmptyPlace ("Fx page")
    {
        juce::ignoreUnused (processor);
        setWantsKeyboardFocus (true);
    }
};
} // namespace veskand::ui::widgets
