/*
 * Makes a knob from its spec and ties it to a parameter; makeBoundKnob ends in bindKnob, so a new
 * knob and one bound again later go through the same steps.
 */
#include "ui/widgets/BoundKnob.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/ControlWiring.h"

namespace veskand::ui::widgets
{
std::unique_ptr<varrin::widgets::Knob> makeBoundKnob (juce::AudioProcessorValueTreeState& tree, VeskandAudioProcessor& processor,
                                                      const BoundKnob& spec)
{
    auto knob = std::make_unique<varrin::widgets::Knob> (0, spec.bipolar, false);
    knob->setLabel (spec.caption);
    // A spec without a text function leaves the formatter the knob already has.
    if (spec.text)
        knob->setValueFormatter (spec.text);
    knob->setTooltip (spec.tooltip);
    bindKnob (*knob, tree, processor, spec.parameterId, spec.destination);
    return knob;
}

void bindKnob (varrin::widgets::Knob& knob, juce::AudioProcessorValueTreeState& tree, VeskandAudioProcessor& processor,
               const juce::String& parameterId, int destination)
{
    knob.attach (tree, parameterId);
    if (destination != 0)
        matrix::wireKnob (knob, processor, parameterId, destination);
}
} // namespace veskand::ui::widgets
