#pragma once

// A card's knob as every card makes it: caption, value text and tooltip, bound to its parameter
// and, where the parameter takes modulation, wired to its matrix destination (ring, source drops,
// assign menu). Bound through the knob itself, so a drag that the editor's closing cuts short
// still ends the host's edit gesture before the binding goes.

#include "varrin/widgets/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
struct BoundKnob
{
    juce::String caption, tooltip, parameterId;
    std::function<juce::String (double)> text;
    int destination = 0; // 0: the parameter takes no modulation
    bool bipolar = false;
};

std::unique_ptr<varrin::widgets::Knob> makeBoundKnob (juce::AudioProcessorValueTreeState& tree, VeskandAudioProcessor& processor,
                                                      const BoundKnob& spec);

// Binds a knob (again) to a parameter and its destination, for a knob whose parameter changes.
void bindKnob (varrin::widgets::Knob& knob, juce::AudioProcessorValueTreeState& tree, VeskandAudioProcessor& processor,
               const juce::String& parameterId, int destination);
} // namespace veskand::ui::widgets
