// The Sound page's own modulatable controls in each of their wiring states: idle, drop target
// while a source is dragged, routed, routing mode with one control routed and the others free, and
// MIDI learn. The filter's CUTOFF knob, the drive's AMOUNT knob and OSC 1's SEMI field stand for
// every knob and value field.

#include "Screens.h"

#include "dsp/modulation/ModulationTypes.h"
#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/ThemePalette.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

#include <optional>

namespace
{
using veskand::ui::Editor;
namespace matrix = veskand::ui::matrix;
using Destination = veskand::dsp::ModDestination;

constexpr int cutoffDestination = (int) Destination::cutoff, semitoneDestination = (int) Destination::osc1Semi;
constexpr int velocity = 1, lfo1 = 5;

// On the page in view: it and every parent up to the editor are visible (the screenshots have no
// window, so isShowing() is false throughout).
bool onPage (juce::Component& c, Editor& editor)
{
    for (auto* p = &c; p != nullptr && p != &editor; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

struct WiringControls
{
    varrin::widgets::Knob* cutoff = nullptr;
    varrin::widgets::Knob* drive = nullptr;
    varrin::widgets::ScrubField* semitone = nullptr;
};

std::optional<WiringControls> findControls (Editor& editor)
{
    const auto knob = [&editor] (const juce::String& label)
    {
        return screens::find<varrin::widgets::Knob> (editor, [&] (auto& k) { return k.getLabel() == label && onPage (k, editor); });
    };
    WiringControls c { knob ("CUTOFF"), knob ("AMOUNT"),
                       screens::find<varrin::widgets::ScrubField> (editor, [&] (auto& f)
                                                                   { return f.getTitle().containsIgnoreCase ("semitone") && onPage (f, editor); }) };
    if (c.cutoff == nullptr || c.drive == nullptr || c.semitone == nullptr)
        return std::nullopt;
    return c;
}

screens::State wiring (const char* name, std::function<void (Editor&, WiringControls&)> put)
{
    return { name, [put] (Editor& editor)
             {
                 if (auto controls = findControls (editor))
                     put (editor, *controls);
                 screens::settle (60);
             } };
}

const screens::StateRegistration routingStates ({
    wiring ("wiring-idle", [] (Editor&, WiringControls&) {}),
    wiring ("wiring-drop-target", [] (Editor& e, WiringControls&)
    {
        // what a source chip does while it is dragged: every control that takes it shows a hint
        // (a routed knob shows its route instead)
        std::function<void (juce::Component&)> hint = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* target = dynamic_cast<varrin::widgets::SourceDropTarget*> (child);
                    target != nullptr && target->isModulatable() && onPage (*child, e))
                    target->setDropHighlight (true, veskand::ui::ThemePalette::sourceLfo1);
                hint (*child);
            }
        };
        hint (e);
    }),
    wiring ("wiring-routed", [] (Editor& e, WiringControls&)
    {
        matrix::routeSourceToDestination (screens::processorOf (e), lfo1, cutoffDestination);
        matrix::routeSourceToDestination (screens::processorOf (e), velocity, semitoneDestination);
    }),
    wiring ("wiring-routing-mode", [] (Editor& e, WiringControls&)
    {
        // the cutoff has an LFO 1 route, the drive none yet
        matrix::routeSourceToDestination (screens::processorOf (e), lfo1, cutoffDestination);
        matrix::enterRoutingMode (screens::processorOf (e), lfo1, e.getTargetRegistry());
    }),
    wiring ("wiring-midi-learn", [] (Editor&, WiringControls& c)
    {
        c.cutoff->handleMenuResult (2);
        c.semitone->setMidiLearnArmed (true);
    }),
});
} // namespace
