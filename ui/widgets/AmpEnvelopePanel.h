#pragma once

// The amplitude envelope panel: the envelope curve and its four knobs.
// Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class AmpEnvelopePanel : public EmptyPlace
{
public:
    AmpEnvelopePanel (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor) : EmptyPlace ("Amp env")
    {
        juce::ignoreUnused (processor, parameters);
    }
};
} // namespace veskand::ui::widgets
