#include "ui/matrix/MacroRoutes.h"

#include "processor/ChoiceLists.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/SlotAccess.h"

#include <cmath>

namespace veskand::ui::matrix
{
std::vector<MacroRoute> macroRoutes (juce::AudioProcessorValueTreeState& state, int macro)
{
    std::vector<MacroRoute> routes;
    if (macro < 0 || macro >= macroCount)
        return routes;
    for (int j = 1; j <= targetsPerSlot; ++j)
    {
        const auto destination = choiceIndex (state, macroTargetDestId (macro + 1, j));
        const auto depth = parameterValue (state, macroTargetDepthId (macro + 1, j));
        if (destination > 0 && std::abs (depth) >= silentDepth)
            routes.push_back ({ j, destination, depth });
    }
    return routes;
}

int macroSourceId (int macro)
{
    return ModSourceIds.indexOf ("macro" + juce::String (juce::jlimit (0, macroCount - 1, macro) + 1));
}

juce::String destinationName (int destination)
{
    const auto& names = ParameterChoiceLists::modDestinationChoices;
    return destination > 0 && destination < names.size() ? names[destination] : juce::String();
}
} // namespace veskand::ui::matrix
