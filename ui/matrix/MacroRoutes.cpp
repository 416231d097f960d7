/*
 * Reads the macro target parameters and keeps the targets that have a destination and a depth of
 * at least silentDepth in either direction. The constructor resolves the parameters once; routes
 * and hasRoutes then judge a target by the same routeOf, so the list and the yes/no answer agree.
 */
#include "ui/matrix/MacroRoutes.h"

#include "processor/ChoiceLists.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/SlotAccess.h"

#include <cmath>

namespace veskand::ui::matrix
{
std::vector<MacroRoute> macroRoutes (juce::AudioProcessorValueTreeState& state, int macro)
{
    return MacroRouteParameters (state).routes (macro);
}

MacroRouteParameters::MacroRouteParameters (juce::AudioProcessorValueTreeState& state)
{
    // The loops below count by targetsPerSlot while the array is sized by targetCount, so a
    // mismatch could write past its end.
    static_assert (targetCount == targetsPerSlot && macroCount == 4);
    // A missing parameter, or a destination that is not a choice parameter, is kept as null;
    // routeOf reads that as index -1 or depth 0.
    for (int k = 0; k < macroCount; ++k)
        for (int j = 1; j <= targetsPerSlot; ++j)
            targets[(size_t) k][(size_t) j - 1] = { dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (macroTargetDestId (k + 1, j))),
                                                    state.getParameter (macroTargetDepthId (k + 1, j)) };
}

// Target number 0 when the target moves nothing.
MacroRoute MacroRouteParameters::routeOf (const Target& target, int number)
{
    const auto destination = target.destination != nullptr ? target.destination->getIndex() : -1;
    const auto depth = target.depth != nullptr ? depthOf (*target.depth) : 0.0f;
    if (destination > 0 && std::abs (depth) >= silentDepth)
        return { number, destination, depth };
    return {};
}

std::vector<MacroRoute> MacroRouteParameters::routes (int macro) const
{
    std::vector<MacroRoute> list;
    if (macro < 0 || macro >= macroCount)
        return list;
    // Targets are numbered from 1, which leaves 0 free to mean no route.
    for (int j = 0; j < targetCount; ++j)
        if (const auto route = routeOf (targets[(size_t) macro][(size_t) j], j + 1); route.target > 0)
            list.push_back (route);
    return list;
}

bool MacroRouteParameters::hasRoutes (int macro) const
{
    if (macro < 0 || macro >= macroCount)
        return false;
    for (int j = 0; j < targetCount; ++j)
        if (routeOf (targets[(size_t) macro][(size_t) j], j + 1).target > 0)
            return true;
    return false;
}

int macroSourceId (int macro)
{
    // Macro 0 looks up "macro1" and gives 13; an index outside 0..3 is clamped, so 7 gives the id
    // of macro4, 16.
    return ModSourceIds.indexOf ("macro" + juce::String (juce::jlimit (0, macroCount - 1, macro) + 1));
}

juce::String destinationName (int destination)
{
    const auto& names = ParameterChoiceLists::modDestinationChoices;
    return destination > 0 && destination < names.size() ? names[destination] : juce::String();
}
} // namespace veskand::ui::matrix
