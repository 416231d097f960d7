#include "ui/widgets/SourceChip.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

namespace veskand::ui::widgets
{
using matrix::TargetRegistry;

SourceChip::SourceChip (juce::String sourceKey, juce::String label)
    : varrin::widgets::SourceChip (sourceKey, label)
{
    varrin::widgets::SourceChip::setSource (sourceKey, label, {}, matrix::sourceColourForKey (sourceKey), false);
    setOnActivate ([this] { showAssignMenu(); });
    setDragHandlers ([this] (const juce::String&, juce::Colour colour) { highlightDestinations (true, colour); },
                     [this] { highlightDestinations (false, juce::Colours::transparentBlack); });
}

SourceChip::~SourceChip() = default;

void SourceChip::setValueTreeState (juce::AudioProcessorValueTreeState* newState)
{
    state = newState;
}

void SourceChip::setAssignMenuOverride (std::function<void()> override)
{
    assignMenuOverride = std::move (override);
}

void SourceChip::setSourceWithDescription (juce::String key, juce::String label, juce::String description, bool dimmed)
{
    const auto colour = matrix::sourceColourForKey (key);
    varrin::widgets::SourceChip::setSource (std::move (key), std::move (label), std::move (description), colour, dimmed);
}

void SourceChip::setSource (juce::String key, juce::String label, bool dimmed)
{
    setSourceWithDescription (std::move (key), std::move (label), {}, dimmed);
}

void SourceChip::highlightDestinations (bool on, juce::Colour colour)
{
    auto& registry = TargetRegistry::forComponent (*this);
    if (on)
    {
        registry.compactKnobs();
        registry.pruneScrubFields();
    }
    registry.forEachLiveKnob ([&] (juce::Component& c, int)
    {
        if (auto* knob = dynamic_cast<varrin::widgets::Knob*> (&c))
            knob->setDropHighlight (on, colour);
    });
    registry.forEachLiveScrubField ([&] (juce::Component& c, int)
    {
        if (auto* field = dynamic_cast<varrin::widgets::ScrubField*> (&c))
            field->setDropHighlight (on, colour);
    });
}

SourceChip::AssignMenu SourceChip::buildAssignMenu()
{
    AssignMenu result;
    auto& registry = TargetRegistry::forComponent (*this);
    registry.compactKnobs();
    registry.pruneScrubFields();
    if (registry.knobs.empty() && registry.scrubFields.empty())
        return result;

    auto& menu = result.menu;
    menu.addSectionHeader ("Assign " + getTitle());
    if (matrix::sourceIdForKey (getDragKey()) > 0)
    {
        menu.addItem (routingModeItem, juce::String::fromUTF8 ("Routing mode \xe2\x80\x94 click destinations to set depth"));
        menu.addSeparator();
    }
    const auto addDestination = [&] (juce::Component& c, int destination)
    {
        const auto position = (int) result.destinations.size();
        const auto title = c.getTitle();
        menu.addItem (firstDestinationItem + position, title.isNotEmpty() ? title : "Destination " + juce::String (position));
        result.destinations.push_back (destination);
    };
    registry.forEachLiveKnob (addDestination);
    registry.forEachLiveScrubField (addDestination);
    return result;
}

void SourceChip::showAssignMenu()
{
    if (assignMenuOverride)
    {
        assignMenuOverride();
        return;
    }
    if (state == nullptr)
        return;
    auto assign = buildAssignMenu();
    if (assign.destinations.empty())
        return;

    assign.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [safe = juce::Component::SafePointer<SourceChip> (this), destinations = assign.destinations] (int id)
                               {
                                   if (auto* chip = safe.getComponent())
                                       chip->handleAssignMenuResult (id, destinations);
                               });
}

void SourceChip::handleAssignMenuResult (int id, const std::vector<int>& destinations)
{
    if (state == nullptr || id == 0)
        return;
    const auto source = matrix::sourceIdForKey (getDragKey());
    if (id == routingModeItem && source > 0)
    {
        if (auto* processor = dynamic_cast<VeskandAudioProcessor*> (&state->processor))
            matrix::enterRoutingMode (*processor, source, TargetRegistry::forComponent (*this));
        return;
    }
    const auto position = id - firstDestinationItem;
    if (position < 0 || position >= (int) destinations.size() || source <= 0)
        return;
    if (! matrix::assignSourceToDestination (*state, source, destinations[(size_t) position]))
        matrix::showNoRoomNotice (*this, source);
}
} // namespace veskand::ui::widgets
