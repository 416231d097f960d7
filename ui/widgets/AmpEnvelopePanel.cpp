/*
 * Places an envelope editor for the four amplitude parameters under a title in a section frame.
 * The editor attaches its knobs to the parameters by id, and the panel then wires those same knobs
 * to their modulation destinations.
 */
#include "ui/widgets/AmpEnvelopePanel.h"

#include "dsp/modulation/ModulationTypes.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/ControlSurfaces.h"
#include "ui/matrix/ControlWiring.h"

namespace veskand::ui::widgets
{
using dsp::ModDestination;

AmpEnvelopePanel::AmpEnvelopePanel (juce::AudioProcessorValueTreeState& parameters, VeskandAudioProcessor& processor)
    : editor (parameters, "ampAttack", "ampDecay", "ampSustain", "ampRelease")
{
    applyHierarchyTier (*this, HierarchyTier::primary);
    addAndMakeVisible (title);
    editor.setKnobLabels ("A", "D", "S", "R");
    addAndMakeVisible (editor);

    // Each knob has to get the id it was built with and the destination of the same stage.
    matrix::wireKnob (editor.attackKnob(), processor, "ampAttack", (int) ModDestination::ampAtk);
    matrix::wireKnob (editor.decayKnob(), processor, "ampDecay", (int) ModDestination::ampDec);
    matrix::wireKnob (editor.sustainKnob(), processor, "ampSustain", (int) ModDestination::ampSus);
    matrix::wireKnob (editor.releaseKnob(), processor, "ampRelease", (int) ModDestination::ampRel);
}

AmpEnvelopePanel::~AmpEnvelopePanel() = default;

void AmpEnvelopePanel::resized()
{
    varrin::widgets::SectionFrame::resized();
    const auto w = getWidth(), h = getHeight();
    // A panel lower than titleY gives the title height 0, not a negative one.
    title.setBounds (titleX, titleY, juce::jmax (0, w - 2 * titleX), juce::jlimit (0, titleHeight, h - titleY));
    editor.setBounds (contentInset, contentInset + headerBand, juce::jmax (0, w - 2 * contentInset),
                      juce::jmax (0, h - 2 * contentInset - headerBand));
}
} // namespace veskand::ui::widgets
