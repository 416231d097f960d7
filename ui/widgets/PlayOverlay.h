#pragma once

// The Pattern page: keyboard, wheels, pressure pad, phrase grid, transport and the arpeggiator and sequencer settings.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class PlayOverlay : public EmptyPlace
{
public:
    explicit PlayOverlay (VeskandAudioProcessor& processor) : EmptyPlace ("Pattern page")
    {
        juce::ignoreUnused (processor);
        setWantsKeyboardFocus (true);
    }
};
} // namespace veskand::ui::widgets
