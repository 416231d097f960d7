/*
 * Stores modulation routes as plugin parameters, found by string ids built from slot, macro and
 * target numbers that start at 1. The searches compare choice indices, where 0 means off for a
 * source and free for a target, so 0 also serves as the result for nothing found. To make a route,
 * placeRoute picks a slot and target by reading alone, then assignSourceToDestination writes
 * there. A slot or target number holds only until the next parameter change.
 */
#include "ui/matrix/SlotAccess.h"

#include "processor/VeskandAudioProcessor.h"

#include <cmath>

namespace veskand::ui::matrix
{
// The ids must match the processor's letter for letter: slot 3, target 2 gives "mod3Target2Depth".
// An id that matches nothing raises no error; reads give -1 or 0 and writes do nothing.
juce::String modSourceId (int slot) { return "mod" + juce::String (slot) + "Source"; }
juce::String modTargetDestId (int slot, int target) { return "mod" + juce::String (slot) + "Target" + juce::String (target) + "Dest"; }
juce::String modTargetDepthId (int slot, int target) { return "mod" + juce::String (slot) + "Target" + juce::String (target) + "Depth"; }
juce::String matrixModeId (int slot) { return "matrix" + juce::String (slot) + "Mode"; }
juce::String matrixCurveId (int slot) { return "matrix" + juce::String (slot) + "Curve"; }
juce::String macroTargetDestId (int macro, int target) { return "macro" + juce::String (macro) + "Target" + juce::String (target) + "Dest"; }
juce::String macroTargetDepthId (int macro, int target) { return "macro" + juce::String (macro) + "Target" + juce::String (target) + "Depth"; }

juce::StringArray matrixParameterIds()
{
    // The 8 slots give 8 x (3 + 8 x 2) = 152 ids and the 4 macros 4 x 8 x 2 = 64, so 216 in all.
    juce::StringArray ids;
    for (int i = 1; i <= slotCount; ++i)
    {
        ids.add (modSourceId (i));
        ids.add (matrixModeId (i));
        ids.add (matrixCurveId (i));
        for (int j = 1; j <= targetsPerSlot; ++j)
        {
            ids.add (modTargetDestId (i, j));
            ids.add (modTargetDepthId (i, j));
        }
    }
    for (int k = 1; k <= macroCount; ++k)
        for (int j = 1; j <= targetsPerSlot; ++j)
        {
            ids.add (macroTargetDestId (k, j));
            ids.add (macroTargetDepthId (k, j));
        }
    return ids;
}

int choiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // The cast keeps an unknown id's null. Returning -1 keeps a missing parameter from passing for
    // an empty slot or a free target.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        return choice->getIndex();
    return -1;
}

float depthOf (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue()));
}

float parameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    if (auto* p = state.getParameter (id))
        return depthOf (*p);
    return 0.0f;
}

float parameterValue (VeskandAudioProcessor& processor, const juce::String& id)
{
    return parameterValue (processor.apvts, id);
}

void setChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& id, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    // With a single choice the division below would be by zero.
    if (choice == nullptr || choice->choices.size() < 2 || choice->getIndex() == index)
        return;
    // Index 2 of 5 choices becomes 2 / 4 = 0.5; an index past the end is held at 1.0, the last
    // choice.
    const auto normalised = juce::jlimit (0.0f, 1.0f, (float) index / (float) (choice->choices.size() - 1));
    choice->beginChangeGesture();
    choice->setValueNotifyingHost (normalised);
    choice->endChangeGesture();
}

void writeDepth (juce::RangedAudioParameter& p, float value)
{
    // Snapping works in the parameter's own units, so it comes before the conversion. On a linear
    // range from -1 to 1, a value of 1.4 becomes 1 and is sent as 1.0.
    const auto legal = p.getNormalisableRange().snapToLegalValue (value);
    p.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, p.convertTo0to1 (legal)));
}

void setParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        return;
    p->beginChangeGesture();
    writeDepth (*p, value);
    p->endChangeGesture();
}

//==============================================================================
int targetIndexForDestination (juce::AudioProcessorValueTreeState& state, int slot, int destination)
{
    // Passing destination 0 finds the first free target, which placeRoute relies on.
    for (int j = 1; j <= targetsPerSlot; ++j)
        if (choiceIndex (state, modTargetDestId (slot, j)) == destination)
            return j;
    return 0;
}

int firstSlotForDestination (juce::AudioProcessorValueTreeState& state, int destination)
{
    // Slots with source 0 are passed over, because a slot switched off can still hold its old
    // destinations.
    for (int i = 1; i <= slotCount; ++i)
        if (choiceIndex (state, modSourceId (i)) >= 1 && targetIndexForDestination (state, i, destination) > 0)
            return i;
    return 0;
}

int findModSlot (juce::AudioProcessorValueTreeState& state, int source, int destination)
{
    // One source may hold several slots, so the search goes on past a slot of that source that
    // lacks the destination.
    for (int i = 1; i <= slotCount; ++i)
        if (choiceIndex (state, modSourceId (i)) == source && targetIndexForDestination (state, i, destination) > 0)
            return i;
    return 0;
}

namespace
{
juce::RangedAudioParameter* depthParameterOf (juce::AudioProcessorValueTreeState& state, int slot, int destination)
{
    if (slot <= 0)
        return nullptr;
    const auto target = targetIndexForDestination (state, slot, destination);
    return target > 0 ? state.getParameter (modTargetDepthId (slot, target)) : nullptr;
}

// Where a new route would go: an existing route (target found), a free target of a slot of the
// source, or the first empty slot (target 1, freshSlot). Slot 0 when there is no room.
struct Placement
{
    int slot = 0;
    int target = 0;
    bool exists = false;
    bool freshSlot = false;
};

Placement placeRoute (juce::AudioProcessorValueTreeState& state, int source, int destination)
{
    // Index 0 has to be refused here: source 0 would match the empty slots, and destination 0
    // would make a free target look like an existing route.
    if (source <= 0 || destination <= 0)
        return {};
    for (int i = 1; i <= slotCount; ++i)
    {
        if (choiceIndex (state, modSourceId (i)) != source)
            continue;
        if (const auto j = targetIndexForDestination (state, i, destination); j > 0)
            return { i, j, true, false };
        if (const auto j = targetIndexForDestination (state, i, 0); j > 0)
            return { i, j, false, false };
    }
    // Reached only when no slot of this source offered a target. If source 3 fills all 8 targets
    // of slot 1 and slot 2 is off, the result is slot 2, target 1.
    for (int i = 1; i <= slotCount; ++i)
        if (choiceIndex (state, modSourceId (i)) == 0)
            return { i, 1, false, true };
    return {};
}

void clearTarget (juce::AudioProcessorValueTreeState& state, int slot, int target)
{
    // Destination 0 marks the target as free for later searches; the depth follows as a second
    // gesture.
    setChoiceIndex (state, modTargetDestId (slot, target), 0);
    setParameterValue (state, modTargetDepthId (slot, target), 0.0f);
}
} // namespace

juce::RangedAudioParameter* routeDepthParameter (juce::AudioProcessorValueTreeState& state, int source, int destination)
{
    return depthParameterOf (state, findModSlot (state, source, destination), destination);
}

juce::RangedAudioParameter* depthParameterForDestination (juce::AudioProcessorValueTreeState& state, int destination)
{
    return depthParameterOf (state, firstSlotForDestination (state, destination), destination);
}

int firstSlotForDestination (VeskandAudioProcessor& p, int destination) { return firstSlotForDestination (p.apvts, destination); }
int targetIndexForDestination (VeskandAudioProcessor& p, int slot, int destination) { return targetIndexForDestination (p.apvts, slot, destination); }
int findModSlot (VeskandAudioProcessor& p, int source, int destination) { return findModSlot (p.apvts, source, destination); }
juce::RangedAudioParameter* routeDepthParameter (VeskandAudioProcessor& p, int source, int destination) { return routeDepthParameter (p.apvts, source, destination); }
juce::RangedAudioParameter* depthParameterForDestination (VeskandAudioProcessor& p, int destination) { return depthParameterForDestination (p.apvts, destination); }

//==============================================================================
bool hasRoomForRoute (juce::AudioProcessorValueTreeState& state, int source, int destination)
{
    // Asks the same placement that assignSourceToDestination uses, so both agree as long as no
    // parameter changes in between.
    return placeRoute (state, source, destination).slot > 0;
}

bool assignSourceToDestination (juce::AudioProcessorValueTreeState& state, int source, int destination)
{
    const auto place = placeRoute (state, source, destination);
    if (place.slot == 0)
        return false;

    const auto depthId = modTargetDepthId (place.slot, place.target);
    if (place.exists)
    {
        // The sign is ignored, so a depth of -0.2 is kept, while 0.0005 is raised to 0.35.
        if (std::abs (parameterValue (state, depthId)) < silentDepth)
            setParameterValue (state, depthId, newRouteDepth);
        return true;
    }

    // The clearing starts at target 2, as target 1 gets its new destination and depth at the end.
    if (place.freshSlot)
    {
        // A slot switched off keeps its old targets, mode and curve; taking it as it is would bring
        // routes the user never made back to life under the new source.
        for (int j = 2; j <= targetsPerSlot; ++j)
            if (choiceIndex (state, modTargetDestId (place.slot, j)) != 0)
                clearTarget (state, place.slot, j);
        setChoiceIndex (state, matrixModeId (place.slot), 0);
        setChoiceIndex (state, matrixCurveId (place.slot), 0);
        setChoiceIndex (state, modSourceId (place.slot), source);
    }
    setChoiceIndex (state, modTargetDestId (place.slot, place.target), destination);
    setParameterValue (state, depthId, newRouteDepth);
    return true;
}

bool routeSourceToDestination (VeskandAudioProcessor& processor, int source, int destination)
{
    return assignSourceToDestination (processor.apvts, source, destination);
}

void clearDestination (juce::AudioProcessorValueTreeState& state, int destination)
{
    // Destination 0 would match each free target and then switch off sources that have no route
    // yet.
    if (destination <= 0)
        return;
    // The source is not checked, so a switched-off slot loses its leftover routes to the
    // destination too. The inner loop runs on past a match to catch duplicates in one slot.
    for (int i = 1; i <= slotCount; ++i)
    {
        bool removed = false;
        for (int j = 1; j <= targetsPerSlot; ++j)
        {
            if (choiceIndex (state, modTargetDestId (i, j)) == destination)
            {
                clearTarget (state, i, j);
                removed = true;
            }
        }
        // the slot's last route went: free it rather than leave a source routed nowhere
        bool routesLeft = false;
        for (int j = 1; j <= targetsPerSlot; ++j)
            routesLeft = routesLeft || choiceIndex (state, modTargetDestId (i, j)) > 0;
        // A slot routed to 5 and 9 keeps its source when 5 is cleared and loses it when 9 follows.
        // Without the removed test, a slot with a source but no route yet would be switched off as
        // well.
        if (removed && ! routesLeft)
            setChoiceIndex (state, modSourceId (i), 0);
    }
}

void clearDestination (VeskandAudioProcessor& processor, int destination)
{
    clearDestination (processor.apvts, destination);
}
} // namespace veskand::ui::matrix
