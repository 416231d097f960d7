// A modulatable knob and value field in each of their wiring states: idle, drop target while a
// source is dragged, routed, routing mode without and with a route, and MIDI learn. The sample
// sits in the drive card's place until the cards are built.

#include "Screens.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/ThemePalette.h"
#include "ui/widgets/EmptyPlace.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

namespace
{
using veskand::ui::Editor;
namespace matrix = veskand::ui::matrix;

constexpr int cutoffDestination = 1, driveDestination = 2, lfo1 = 5;

// The sample controls; they go with the place that holds them.
class WiringSample : public juce::Component,
                     private juce::ComponentListener
{
public:
    WiringSample (juce::Component& place, VeskandAudioProcessor& p) : holder (&place)
    {
        for (auto [knob, label, id, d] : { std::tuple { &cutoff, "CUTOFF", "filterCutoff", cutoffDestination },
                                           { &drive, "DRIVE", "drive", driveDestination } })
        {
            knob->setLabel (label);
            knob->attach (p.apvts, id);
            addAndMakeVisible (*knob);
        }
        field.setLabel ("RES");
        field.attach (p.apvts, "filterReso");
        addAndMakeVisible (field);
        setBounds (place.getLocalBounds().reduced (16, 28));
        place.addAndMakeVisible (this);
        place.addComponentListener (this);
        // wired once they sit in the editor, so they join its registry
        matrix::wireKnob (cutoff, p, "filterCutoff", cutoffDestination);
        matrix::wireKnob (drive, p, "drive", driveDestination);
        matrix::wireScrubField (field, p, "filterReso", 14);
    }

    ~WiringSample() override
    {
        if (auto* h = holder.getComponent())
            h->removeComponentListener (this);
    }

    // covers the empty place's caption, so only the sample shows
    void paint (juce::Graphics& g) override { g.fillAll (veskand::ui::ThemePalette::bgGround); }

    void resized() override
    {
        cutoff.setBounds (0, 0, 44, 96);
        drive.setBounds (56, 0, 44, 96);
        field.setBounds (0, 104, 96, 22);
    }

    varrin::widgets::Knob cutoff { 0, false, false }, drive { 0, false, false };
    varrin::widgets::ScrubField field { 2, false };

private:
    void componentBeingDeleted (juce::Component&) override { delete this; }
    juce::Component::SafePointer<juce::Component> holder;
};

WiringSample* addSample (Editor& editor)
{
    auto* place = screens::find<veskand::ui::widgets::EmptyPlace> (editor, [] (auto& p) { return p.getCaption() == "Drive"; });
    auto* processor = dynamic_cast<VeskandAudioProcessor*> (editor.getAudioProcessor());
    if (place == nullptr || processor == nullptr)
        return nullptr;
    return new WiringSample (*place, *processor);
}

VeskandAudioProcessor& processorOf (Editor& editor) { return *dynamic_cast<VeskandAudioProcessor*> (editor.getAudioProcessor()); }

screens::State wiring (const char* name, std::function<void (Editor&, WiringSample&)> put)
{
    return { name, [put] (Editor& editor)
             {
                 if (auto* sample = addSample (editor))
                     put (editor, *sample);
                 screens::settle (60);
             } };
}

const screens::StateRegistration registration ({
    wiring ("wiring-idle", [] (Editor&, WiringSample&) {}),
    wiring ("wiring-drop-target", [] (Editor&, WiringSample& s)
    {
        // what a source chip does while it is dragged
        for (auto* knob : { &s.cutoff, &s.drive })
            knob->setDropHighlight (true, veskand::ui::ThemePalette::sourceLfo1);
        s.field.setDropHighlight (true, veskand::ui::ThemePalette::sourceLfo1);
    }),
    wiring ("wiring-routed", [] (Editor& e, WiringSample& s)
    {
        matrix::routeSourceToDestination (processorOf (e), lfo1, cutoffDestination);
        matrix::routeSourceToDestination (processorOf (e), 1, 14);
        s.cutoff.setModulated (true);
    }),
    wiring ("wiring-routing-mode", [] (Editor& e, WiringSample& s)
    {
        // the cutoff has an LFO 1 route, the drive none yet
        matrix::routeSourceToDestination (processorOf (e), lfo1, cutoffDestination);
        s.cutoff.setModulated (true);
        matrix::enterRoutingMode (processorOf (e), lfo1, e.getTargetRegistry());
    }),
    wiring ("wiring-midi-learn", [] (Editor&, WiringSample& s)
    {
        s.cutoff.handleMenuResult (2);
        s.field.setMidiLearnArmed (true);
    }),
});
} // namespace
