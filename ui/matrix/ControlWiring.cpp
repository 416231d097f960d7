/*
 * Connects knobs and scrub fields to the modulation matrix: dropping or choosing a source makes a
 * route, a depth gesture edits its parameter, and the control reads its tooltip and colour back
 * from the matrix. Wiring enters the control in a registry, sees to it that the registry's window
 * has a watcher, and then hands over the callbacks built by makeModulationHooks. Those callbacks
 * hold the processor by reference and the control by safe pointer, so the processor must outlive
 * them while the control may go first. The matrix parameters are the shared state, read afresh on
 * each query.
 */
#include "ui/matrix/ControlWiring.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/DepthEdit.h"
#include "ui/matrix/DestinationNames.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/AsyncListeners.h"

#include <array>

namespace veskand::ui::matrix
{
using varrin::widgets::Knob;
using varrin::widgets::ScrubField;

namespace
{
// Also the upper bound for indexing menuSourceNames(), where source 1 sits at position 0.
constexpr int menuSourceCount = 7; // the sources a control names: Velocity .. DCW env osc 2

// Makes a route and, when the matrix has no room for it, says so at the control.
bool routeOrExplain (VeskandAudioProcessor& processor, int source, int destination,
                     const juce::Component::SafePointer<juce::Component>& anchor)
{
    if (routeSourceToDestination (processor, source, destination))
        return true;
    // The control may have been deleted since wiring; the result is still false then, just without
    // a notice.
    if (auto* c = anchor.getComponent())
        showNoRoomNotice (*c, source);
    return false;
}

// Calls fn with every destination id (1..63) that a slot with a source or a macro target points at.
template <typename Fn>
void forEachModulatedDestination (VeskandAudioProcessor& p, Fn&& fn)
{
    // Slots, macros and targets count from 1, and choice 0 means unset. A slot without a source is
    // skipped with all its targets. The bound of 64 keeps ids inside the watcher's 64-entry array,
    // and fn may see the same id several times when several routes share a destination.
    for (int i = 1; i <= slotCount; ++i)
        if (choiceIndex (p.apvts, modSourceId (i)) >= 1)
            for (int j = 1; j <= targetsPerSlot; ++j)
                if (const auto d = choiceIndex (p.apvts, modTargetDestId (i, j)); d >= 1 && d < 64)
                    fn (d);
    // Macros have no source choice to test, so a set target is enough, even while the macro's
    // value is zero.
    for (int k = 1; k <= macroCount; ++k)
        for (int j = 1; j <= targetsPerSlot; ++j)
            if (const auto d = choiceIndex (p.apvts, macroTargetDestId (k, j)); d >= 1 && d < 64)
                fn (d);
}

// Host automation and other editors change routes behind the controls: one listener per editor
// refreshes the has-a-route flags and repaints the rings, always on the message thread.
struct MatrixWatcher : TargetRegistry::Attachment
{
    MatrixWatcher (VeskandAudioProcessor& p, TargetRegistry& registry, juce::Component& window) : processor (p)
    {
        auto ids = matrixParameterIds();
        // The macro values are watched as well because the overlays scale macro depths by them:
        // turning a macro moves the rings without touching any route.
        for (int k = 1; k <= macroCount; ++k)
            ids.add ("macro" + juce::String (k) + "Value");
        // The callback refers to the registry and the processor without owning them. The listener
        // lives in this watcher, which is handed to the registry as an attachment.
        listener = varrin::widgets::AsyncParamListener::forComponent (p.apvts, ids, window, [&registry, &p]
        {
            // one pass over the matrix, however many knobs there are
            std::array<bool, 64> modulated {};
            forEachModulatedDestination (p, [&modulated] (int d) { modulated[(size_t) d] = true; });
            registry.forEachLiveKnob ([&modulated] (juce::Component& c, int destination)
            {
                if (auto* knob = dynamic_cast<Knob*> (&c))
                {
                    knob->setModulated (destination < (int) modulated.size() && modulated[(size_t) destination]);
                    // Repaint even when the flag stays the same, since a changed depth or macro
                    // value alters the overlays but not the flag.
                    knob->repaint();
                }
            });
            registry.forEachLiveScrubField ([] (juce::Component& c, int) { c.repaint(); });
        });
    }

    // Kept so that watchMatrix can tell by address whether an existing watcher serves the same
    // processor.
    VeskandAudioProcessor& processor;
    std::unique_ptr<varrin::widgets::AsyncParamListener> listener;
};

// Runs for every control that is wired, so it has to be cheap to repeat: the first call installs
// the watcher and later ones with the same processor find it and return.
void watchMatrix (TargetRegistry& registry, VeskandAudioProcessor& processor)
{
    // Without an editor window there is nothing to tie the listener to. The control is still
    // wired, and a later wiring call tries again.
    auto* window = registry.getEditorWindow();
    if (window == nullptr)
        return;
    if (auto* existing = dynamic_cast<MatrixWatcher*> (registry.getAttachment ("matrixWatcher"));
        existing != nullptr && &existing->processor == &processor)
        return;
    // Reached when there is no watcher yet or the existing one belongs to another processor; both
    // cases use the same attachment name.
    registry.setAttachment ("matrixWatcher", std::make_unique<MatrixWatcher> (processor, registry, *window));
}

// Registers the control, or moves its existing entry to the new destination.
void registerControl (std::vector<TargetRegistry::Entry>& list, juce::Component& control, int destination)
{
    for (auto& entry : list)
    {
        // Controls are matched by address, so wiring one twice, say first to destination 5 and
        // then to 9, leaves a single entry that says 9.
        if (entry.control.get() == &control)
        {
            entry.destination = destination;
            return;
        }
    }
    list.push_back ({ &control, destination });
}

template <typename Control>
std::function<void()> midiLearnToggle (Control& control, VeskandAudioProcessor& processor, const juce::String& paramId)
{
    // The parameter id is copied because the closure outlives the wiring call, and the control is
    // held by safe pointer because the closure may outlive it.
    return [&processor, paramId, safe = juce::Component::SafePointer<Control> (&control)]
    {
        // the processor's state decides, not the control's blink
        const auto armed = processor.isMidiLearnArmed (paramId);
        if (armed)
            processor.cancelMidiLearn();
        else
            processor.armMidiLearn (paramId);
        // Shows the state just toggled to: if the parameter was armed, learning was cancelled and
        // the control goes to false. The processor is switched even when the control is gone.
        if (auto* c = safe.getComponent())
            c->setMidiLearnArmed (! armed);
    };
}

std::function<void()> revealInMatrixOf (juce::Component& control, int destination)
{
    return [destination, safe = juce::Component::SafePointer<juce::Component> (&control)]
    {
        // the registry is looked up now: the control may have moved into a window since wiring
        auto& registry = safe != nullptr ? TargetRegistry::forComponent (*safe) : TargetRegistry::current();
        // The handler is optional; without one the request does nothing.
        if (registry.onOpenMatrix)
            registry.onOpenMatrix (destination);
    };
}
} // namespace

//==============================================================================
ModulationHooks makeModulationHooks (VeskandAudioProcessor& processor, int destination, juce::Component* anchorComponent)
{
    // May be null for hooks without a control: routes can still be made, but there is no notice
    // and no reveal hook.
    const juce::Component::SafePointer<juce::Component> anchor (anchorComponent);
    // One DepthEdit is shared by the begin, set and end hooks, so a gesture keeps its state across
    // the three callbacks. It is given a lookup rather than a parameter, because which parameter
    // holds the depth depends on the current routes.
    auto edit = std::make_shared<DepthEdit> ([&processor, destination]
                                             { return depthParameterForDestination (processor, destination); });
    ModulationHooks h;
    h.acceptSource = [&processor, destination, anchor] (int source) { return routeOrExplain (processor, source, destination, anchor); };
    h.assignSource = [&processor, destination, anchor] (int n)
    {
        if (routeOrExplain (processor, n, destination, anchor))
            return;
        // the knob marks itself modulated after any choice; put the flag back to what the matrix says
        juce::MessageManager::callAsync ([&processor, destination, anchor]
        {
            // The control is resolved again, as it may vanish before the message runs; scrub
            // fields fail the cast and are left alone. The flag can rightly stay on after a
            // refused route if another slot or macro already reaches the destination.
            if (auto* knob = dynamic_cast<Knob*> (anchor.getComponent()))
                knob->setModulated (isDestinationModulated (processor, destination));
        });
    };
    h.tooltip = [&processor, destination] { return modulationTooltip (processor, destination); };
    h.clearModulation = [&processor, destination] { clearDestination (processor, destination); };
    h.getDepth = [&processor, destination]
    {
        // Null when no depth parameter is found for the destination, which reads as depth 0.
        // Otherwise the sign is dropped: -0.4 reads as 0.4, matching what setDepth writes.
        auto* p = depthParameterForDestination (processor, destination);
        return p != nullptr ? std::abs (depthOf (*p)) : 0.0f;
    };
    h.beginDepthGesture = [edit] { edit->begin(); };
    // a wired control edits the magnitude: a negative depth turns positive on its first edit
    h.setDepth = [edit] (float depth) { edit->write (juce::jmin (std::abs (depth), 1.0f)); };
    h.endDepthGesture = [edit] { edit->end(); };
    h.overlays = [&processor, destination] { return modulationOverlaysFor (processor, destination); };
    h.modulationColour = [&processor, destination] { return modulationColourForDestination (processor, destination); };
    if (anchorComponent != nullptr)
        h.revealInMatrix = revealInMatrixOf (*anchorComponent, destination);
    return h;
}

void wireKnob (Knob& knob, VeskandAudioProcessor& processor, const juce::String& paramId, int destinationId)
{
    auto& registry = TargetRegistry::forComponent (knob);
    registry.compactKnobs();
    // Registered before watchMatrix, so the knob is already in the list when the watcher first
    // refreshes it.
    registerControl (registry.knobs, knob, destinationId);
    watchMatrix (registry, processor);

    knob.setModulatable (true);
    knob.setModulated (firstSlotForDestination (processor, destinationId) > 0);
    // its caption ("A", "RATE") does not say which card it belongs to: menus of destinations and
    // screen readers name it by card and control
    if (const auto name = destinationTitle (destinationId); name.isNotEmpty())
        knob.setAccessibleTitle (name);

    // The hooks are moved out one by one below, so h must not be read again for a member already
    // handed over.
    auto h = makeModulationHooks (processor, destinationId, &knob);
    knob.setSourceDropHandler (std::move (h.acceptSource));
    knob.setModulationSources (menuSourceNames(), std::move (h.assignSource));
    knob.setModulationTooltipProvider (std::move (h.tooltip), std::move (h.clearModulation));
    knob.setDepthHandlers (std::move (h.getDepth), std::move (h.beginDepthGesture), std::move (h.setDepth),
                           std::move (h.endDepthGesture));
    knob.setModulationOverlayProvider (std::move (h.overlays));
    knob.setModulationColourProvider (std::move (h.modulationColour));
    knob.setMidiLearnHandler (midiLearnToggle (knob, processor, paramId));
    knob.setRevealInMatrixHandler (std::move (h.revealInMatrix));
}

// Follows the same order as wireKnob, but sets no modulated flag and installs no overlay provider,
// so h.overlays is left unused.
void wireScrubField (ScrubField& field, VeskandAudioProcessor& processor, const juce::String& paramId, int destinationId)
{
    auto& registry = TargetRegistry::forComponent (field);
    registry.pruneScrubFields();
    registerControl (registry.scrubFields, field, destinationId);
    watchMatrix (registry, processor);

    field.setModulatable (true);
    if (const auto name = destinationTitle (destinationId); name.isNotEmpty())
        field.setAccessibleTitle (name);

    auto h = makeModulationHooks (processor, destinationId, &field);
    // The wrapper drops the bool that acceptSource returns; a refused route is still explained by
    // the notice at the field.
    field.setSourceDropHandler ([accept = std::move (h.acceptSource)] (int source) { accept (source); });
    field.setModulationSources (menuSourceNames(), std::move (h.assignSource));
    field.setModulationTooltipProvider (std::move (h.tooltip), std::move (h.clearModulation));
    field.setDepthHandlers (std::move (h.getDepth), std::move (h.beginDepthGesture), std::move (h.setDepth),
                            std::move (h.endDepthGesture));
    field.setModulationColourProvider (std::move (h.modulationColour));
    field.setMidiLearnHandler (midiLearnToggle (field, processor, paramId));
    field.setRevealInMatrixHandler (std::move (h.revealInMatrix));
}

//==============================================================================
juce::String modulationTooltip (VeskandAudioProcessor& processor, int destination)
{
    auto& tree = processor.apvts;
    for (int i = 1; i <= slotCount; ++i)
    {
        const auto source = choiceIndex (tree, modSourceId (i));
        // Sources past the seventh have no entry in the menu names, so such a slot is passed over
        // and the search goes on with the next one.
        if (source < 1 || source > menuSourceCount)
            continue;
        const auto j = targetIndexForDestination (processor, i, destination);
        if (j == 0)
            continue;
        // The first matching slot decides the text and later ones are not mentioned. The sign is
        // dropped before the fixed plus is added, so a depth of -0.25 reads as "+25 %".
        const auto percent = juce::roundToInt (std::abs (parameterValue (tree, modTargetDepthId (i, j))) * 100.0f);
        return "Modulating: " + menuSourceNames()[source - 1] + juce::String::fromUTF8 (" \xc2\xb7 ") + "+"
               + juce::String (percent) + " %";
    }
    // Empty when no slot qualifies, which includes a destination reached by macros alone.
    return {};
}

// Builds the list afresh per call, slots first and then macros. A slot adds at most one overlay,
// for the target index found, while a macro adds one for every target that points here.
std::vector<Knob::ModulationOverlay> modulationOverlaysFor (VeskandAudioProcessor& processor, int destination)
{
    auto& tree = processor.apvts;
    std::vector<Knob::ModulationOverlay> overlays;
    for (int i = 1; i <= slotCount; ++i)
    {
        const auto source = choiceIndex (tree, modSourceId (i));
        if (source < 1)
            continue;
        const auto j = targetIndexForDestination (processor, i, destination);
        if (j == 0)
            continue;
        if (auto* p = tree.getParameter (modTargetDepthId (i, j)))
            overlays.push_back ({ sourceColour (source), std::abs (depthOf (*p)), 0, 0 });
    }
    for (int k = 1; k <= macroCount; ++k)
    {
        // getMacroValue counts from 0, the parameter ids from 1.
        const auto value = processor.getMacroValue (k - 1);
        // Unlike slot overlays these keep their sign and follow the macro: depth -0.5 at macro
        // value 0.4 gives -0.2. At value 0 the overlay stays in the list with no extent.
        for (int j = 1; j <= targetsPerSlot; ++j)
            if (choiceIndex (tree, macroTargetDestId (k, j)) == destination)
                overlays.push_back ({ sourceColour (ModSourceIds.indexOf ("macro" + juce::String (k))),
                                      parameterValue (tree, macroTargetDepthId (k, j)) * value, 0, 1 });
    }
    return overlays;
}

juce::Colour modulationColourForDestination (VeskandAudioProcessor& processor, int destination)
{
    // Slot 0 means that none was found; the source then becomes -1 and the answer is transparent
    // black. With several slots on one destination, the first one gives the colour.
    const auto slot = firstSlotForDestination (processor, destination);
    const auto source = slot > 0 ? choiceIndex (processor.apvts, modSourceId (slot)) : -1;
    return source >= 0 ? sourceColour (source) : juce::Colours::transparentBlack;
}

bool isDestinationModulated (VeskandAudioProcessor& processor, int destination)
{
    bool found = false;
    // Uses the same walk as the watcher, macros included, so a flag restored from here agrees with
    // the watcher's next refresh. The walk has no early exit, hence the accumulated result.
    forEachModulatedDestination (processor, [&] (int d) { found = found || d == destination; });
    return found;
}
} // namespace veskand::ui::matrix
