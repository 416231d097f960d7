/*
 * Switches registered knobs between their normal drag and setting one source's depth on their own
 * destination. Entering stores the source in the registry and gives the live knobs hooks bound to
 * their destinations; leaving clears the source and takes the knobs out of the mode. The hooks of
 * one knob share a DepthEdit, which looks for an existing route when the drag begins and, if there
 * is none, has the first depth change make it.
 */
#include "ui/matrix/RoutingMode.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/DepthEdit.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/Knob.h"

namespace veskand::ui::matrix
{
using varrin::widgets::Knob;

namespace
{
void exitOnEveryKnob (TargetRegistry& registry)
{
    registry.routingSource = 0;
    registry.compactKnobs();
    registry.forEachLiveKnob ([] (juce::Component& c, int)
    {
        if (auto* knob = dynamic_cast<Knob*> (&c))
            knob->exitRoutingMode();
    });
}
} // namespace

RoutingModeHooks makeRoutingModeHooks (VeskandAudioProcessor& processor, int source, int destination, juce::Component* anchorComponent)
{
    const juce::Component::SafePointer<juce::Component> anchor (anchorComponent);
    // Shared by pointer because DepthEdit cannot be copied and the begin, set and end hooks must
    // see the same open gesture; a gesture still open is ended when the last of them is destroyed.
    // The processor is held by reference and must outlive the hooks.
    auto edit = std::make_shared<DepthEdit> ([&processor, source, destination]
                                             { return routeDepthParameter (processor, source, destination); });
    // one notice per drag is enough
    auto explained = std::make_shared<bool> (false);

    RoutingModeHooks h;
    h.getDepth = [&processor, source, destination]
    {
        auto* p = routeDepthParameter (processor, source, destination);
        return p != nullptr ? depthOf (*p) : 0.0f;
    };
    h.beginDepthGesture = [edit, explained]
    {
        *explained = false;
        edit->begin();
    };
    h.setDepth = [edit, explained, &processor, source, destination, anchor] (float depth)
    {
        // While no route exists, each further change in the drag tries again to make one, and a
        // failed try writes no depth. A depth of 1.4 is written as 1.
        edit->write (juce::jlimit (-1.0f, 1.0f, depth), [&]
        {
            if (routeSourceToDestination (processor, source, destination))
                return true;
            if (auto* c = anchor.getComponent(); c != nullptr && ! *explained)
                showNoRoomNotice (*c, source);
            *explained = true;
            return false;
        });
    };
    h.endDepthGesture = [edit] { edit->end(); };
    return h;
}

void enterRoutingMode (VeskandAudioProcessor& processor, int source, TargetRegistry& registry)
{
    if (source <= 0)
    {
        exitOnEveryKnob (registry);
        return;
    }

    registry.routingSource = source;
    // fixed at entry: a theme change while routing does not recolour the knobs
    const auto colour = sourceColour (source);
    registry.compactKnobs();
    registry.forEachLiveKnob ([&] (juce::Component& c, int destination)
    {
        // The registry hands out plain components; one that is not a Knob is skipped.
        if (auto* knob = dynamic_cast<Knob*> (&c))
        {
            auto h = makeRoutingModeHooks (processor, source, destination, knob);
            knob->enterRoutingMode (source, colour, std::move (h.getDepth), std::move (h.beginDepthGesture),
                                    std::move (h.setDepth), std::move (h.endDepthGesture));
        }
    });
}

void enterRoutingMode (VeskandAudioProcessor& processor, int source)
{
    enterRoutingMode (processor, source, TargetRegistry::current());
}

void cancelRoutingMode (TargetRegistry& registry)
{
    exitOnEveryKnob (registry);
}

void cancelRoutingMode()
{
    cancelRoutingMode (TargetRegistry::current());
}
} // namespace veskand::ui::matrix
