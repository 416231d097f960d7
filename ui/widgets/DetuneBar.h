#pragma once

// The oscillator link bar between the two oscillator cards: detune, drift, phase, stereo, morph and the oscillator relation.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class DetuneBar : public EmptyPlace
{
public:
    explicit DetuneBar (VeskandAudioProcessor& processor) : EmptyPlace ("Osc link")
    {
        juce::ignoreUnused (processor);
    }
};
} // namespace veskand::ui::widgets
