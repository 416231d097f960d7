/*
 * Puts a source chip and a wired cutoff knob on top of the editor when an environment variable is
 * present, so a drag from one to the other runs the real wiring. The panel is made with plain new
 * and owns itself: its constructor joins the editor as child and listener, and it deletes itself
 * when the editor is being deleted.
 */
#include "ui/matrix/RoutingCheckPanel.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/ThemePalette.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/TargetRegistry.h"
#include "ui/widgets/SourceChip.h"
#include "varrin/widgets/Knob.h"

#include <cstdlib>

namespace veskand::ui::matrix
{
namespace
{
// Where the host test finds the controls, in the editor's coordinates at scale 1.
constexpr int panelX = 0, panelY = 0, panelWidth = 300, panelHeight = 130;
constexpr int chipX = 12, chipY = 12;
constexpr int knobX = 220, knobY = 12;
// wireKnob takes this id beside "filterCutoff" and nothing here compares the two, so they must be
// changed together.
constexpr int cutoffDestination = 1;

class RoutingCheckPanel : public juce::Component,
                          public juce::DragAndDropContainer,
                          private juce::ComponentListener
{
public:
    RoutingCheckPanel (juce::Component& editorToJoin, VeskandAudioProcessor& processor) : editor (&editorToJoin)
    {
        setComponentID ("veskand.routingCheck");
        setAlwaysOnTop (true);
        chip.setValueTreeState (&processor.apvts);
        chip.setTopLeftPosition (chipX, chipY);
        addAndMakeVisible (chip);
        knob.setLabel ("CUTOFF");
        knob.attach (processor.apvts, "filterCutoff");
        knob.setTopLeftPosition (knobX, knobY);
        addAndMakeVisible (knob);
        wireKnob (knob, processor, "filterCutoff", cutoffDestination);
        setBounds (panelX, panelY, panelWidth, panelHeight);
        editorToJoin.addAndMakeVisible (this);
        editorToJoin.addComponentListener (this);
    }

    ~RoutingCheckPanel() override
    {
        // Without this, a panel deleted before its editor would leave a dangling listener there.
        // The safe pointer is null once the editor is gone.
        if (auto* e = editor.getComponent())
            e->removeComponentListener (this);
    }

    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::bgSurface); }

private:
    // an editor does not delete children it did not make
    void componentBeingDeleted (juce::Component&) override { delete this; }

    juce::Component::SafePointer<juce::Component> editor;
    // Declared before the knob, so it is built before it and destroyed after it.
    TargetRegistry registry { *this };
    veskand::ui::widgets::SourceChip chip { "lfo1", "LFO 1" };
    varrin::widgets::Knob knob { 0, false, false };
};
} // namespace

void addRoutingCheckPanelIfRequested (juce::Component& editor, VeskandAudioProcessor& processor)
{
    // Only presence counts, so a value of 0 adds the panel too.
    if (std::getenv ("VESKAND_ROUTING_CHECK") != nullptr)
        new RoutingCheckPanel (editor, processor);
}
} // namespace veskand::ui::matrix
