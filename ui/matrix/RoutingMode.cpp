#include "ui/matrix/RoutingMode.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/DepthEdit.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/SourceChip.h"

namespace veskand::ui::matrix
{
using varrin::widgets::Knob;

namespace
{
const juce::String exitWatcherKey { "routingModeExit" };

bool isInside (const juce::Component* c, const juce::Component& ancestor)
{
    return c != nullptr && (c == &ancestor || ancestor.isParentOf (c));
}

// A press inside the editor on anything but a routing knob or a source chip leaves routing mode:
// a click on empty space is how a user says "done". It leaves on a later turn, once the press has
// been handled, so the listener is not removed while JUCE is still calling it.
struct ExitOnPressElsewhere : TargetRegistry::Attachment,
                              juce::MouseListener
{
    ExitOnPressElsewhere (TargetRegistry& r, juce::Component& w) : registry (r), window (&w)
    {
        w.addMouseListener (this, true);
    }

    ~ExitOnPressElsewhere() override
    {
        if (auto* w = window.getComponent())
            w->removeMouseListener (this);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        auto* target = e.eventComponent;
        bool onDestination = false;
        registry.forEachLiveKnob ([&] (juce::Component& knob, int) { onDestination = onDestination || isInside (target, knob); });
        for (auto* c = target; c != nullptr && ! onDestination; c = c->getParentComponent())
            onDestination = dynamic_cast<varrin::widgets::SourceChip*> (c) != nullptr;
        if (onDestination)
            return;

        juce::MessageManager::callAsync ([w = window]
        {
            if (auto* editorWindow = w.getComponent())
                if (auto& r = TargetRegistry::forComponent (*editorWindow); r.getEditorWindow() == editorWindow)
                    cancelRoutingMode (r);
        });
    }

    TargetRegistry& registry;
    juce::Component::SafePointer<juce::Component> window;
};

void exitOnEveryKnob (TargetRegistry& registry)
{
    registry.routingSource = 0;
    registry.compactKnobs();
    registry.forEachLiveKnob ([] (juce::Component& c, int)
    {
        if (auto* knob = dynamic_cast<Knob*> (&c))
            knob->exitRoutingMode();
    });
    registry.setAttachment (exitWatcherKey, nullptr);
}
} // namespace

RoutingModeHooks makeRoutingModeHooks (VeskandAudioProcessor& processor, int source, int destination, juce::Component* anchorComponent)
{
    const juce::Component::SafePointer<juce::Component> anchor (anchorComponent);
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
        if (auto* knob = dynamic_cast<Knob*> (&c))
        {
            auto h = makeRoutingModeHooks (processor, source, destination, knob);
            knob->enterRoutingMode (source, colour, std::move (h.getDepth), std::move (h.beginDepthGesture),
                                    std::move (h.setDepth), std::move (h.endDepthGesture));
        }
    });
    if (auto* window = registry.getEditorWindow(); window != nullptr && registry.getAttachment (exitWatcherKey) == nullptr)
        registry.setAttachment (exitWatcherKey, std::make_unique<ExitOnPressElsewhere> (registry, *window));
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
