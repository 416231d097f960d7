/*
 * Extends the library chip with the editor's palette, drop highlights and assign menu. Activation
 * runs the override if one is set; otherwise it builds a menu from the controls in the target
 * registry, opens it asynchronously and passes the picked id on to be turned into a route or into
 * routing mode. Menu building and result handling are separate steps, joined only by the list of
 * destinations, whose order must match the item ids.
 */
#include "ui/widgets/SourceChip.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/DestinationNames.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"

#include <algorithm>

namespace veskand::ui::widgets
{
using matrix::TargetRegistry;

SourceChip::SourceChip (juce::String sourceKey, juce::String label)
    : varrin::widgets::SourceChip (sourceKey, label)
{
    // The base constructor is given no colour, so the source is set again here with the one looked
    // up for its key.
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
    // Looked up before the call below, because key is moved from there.
    const auto colour = matrix::sourceColourForKey (key);
    varrin::widgets::SourceChip::setSource (std::move (key), std::move (label), std::move (description), colour, dimmed);
}

void SourceChip::setSource (juce::String key, juce::String label, bool dimmed)
{
    setSourceWithDescription (std::move (key), std::move (label), {}, dimmed);
}

void SourceChip::paint (juce::Graphics& g)
{
    setSourceColour (matrix::sourceColourForKey (getDragKey()));
    varrin::widgets::SourceChip::paint (g);
}

void SourceChip::highlightDestinations (bool on, juce::Colour colour)
{
    auto& registry = TargetRegistry::forComponent (*this);
    // Dead entries are dropped only when a drag starts. Switching off visits whatever is live at
    // that moment, so a control removed during the drag is simply not reached.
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
    // Without this return a menu holding only its header would come back. The test covers
    // registered controls, not shown ones: if none is shown, the header and perhaps the routing
    // mode item remain.
    if (registry.knobs.empty() && registry.scrubFields.empty())
        return result;

    auto& menu = result.menu;
    menu.addSectionHeader ("Assign " + getTitle());
    if (matrix::sourceIdForKey (getDragKey()) > 0)
    {
        menu.addItem (routingModeItem, juce::String::fromUTF8 ("Routing mode \xe2\x80\x94 click destinations to set depth"));
        menu.addSeparator();
    }

    // Only what the editor shows, each destination once, card by card in the order the pages show
    // them: the names say card and control, so no two items read alike.
    struct Offer
    {
        juce::Component* control;
        int destination;
    };
    std::vector<Offer> offers;
    const auto offer = [&] (juce::Component& c, int destination)
    {
        // Two controls may share a destination. The first shown one is kept and gives the item its
        // title; a hidden one is not recorded, so it does not block a shown one that comes later.
        const auto listed = std::any_of (offers.begin(), offers.end(), [destination] (const Offer& o) { return o.destination == destination; });
        if (! listed && matrix::isShownInWindow (c))
            offers.push_back ({ &c, destination });
    };
    registry.forEachLiveKnob (offer);
    registry.forEachLiveScrubField (offer);
    // Controls arrive knobs first, then scrub fields; sorting mixes the two kinds into page order,
    // and equal ranks keep their order of arrival.
    std::stable_sort (offers.begin(), offers.end(), [] (const Offer& a, const Offer& b)
                      { return matrix::destinationOrder (a.destination) < matrix::destinationOrder (b.destination); });

    juce::String lastCard;
    for (const auto& o : offers)
    {
        // The index this destination is about to take in the result. The third one gets position 2
        // and item id 202, and the result handler subtracts 200 to find it again.
        const auto position = (int) result.destinations.size();
        const auto card = matrix::destinationCard (o.destination);
        if (position > 0 && card != lastCard)
            menu.addSeparator();
        lastCard = card;
        const auto title = o.control->getTitle();
        menu.addItem (firstDestinationItem + position, title.isNotEmpty() ? title : "Destination " + juce::String (position));
        result.destinations.push_back (o.destination);
    }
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
    // on a page with no destination a source still starts routing mode, for the pages it goes to
    if (assign.destinations.empty() && matrix::sourceIdForKey (getDragKey()) <= 0)
        return;
    if (assign.menu.getNumItems() == 0)
        return;

    // The pick arrives after this function has returned. The safe pointer covers a chip deleted
    // while the menu is open, and the copied list keeps the ids matched to the destinations
    // offered, even if the registry changes meanwhile.
    assign.menu.showMenuAsync (assignMenuOptions (assign.menu),
                               [safe = juce::Component::SafePointer<SourceChip> (this), destinations = assign.destinations] (int id)
                               {
                                   if (auto* chip = safe.getComponent())
                                       chip->handleAssignMenuResult (id, destinations);
                               });
}

juce::PopupMenu::Options SourceChip::assignMenuOptions (juce::PopupMenu& menu)
{
    return varrin::widgets::menuHangingFrom (menu, *this, assignMenuLayout());
}

juce::PopupMenu::Options SourceChip::assignMenuLayout()
{
    // JUCE lays a long list out in columns, at most this many, and scrolls what still does not fit
    // the screen
    return juce::PopupMenu::Options().withMaximumNumColumns (assignMenuColumns);
}

void SourceChip::handleAssignMenuResult (int id, const std::vector<int>& destinations)
{
    if (state == nullptr || id == 0)
        return;
    // Read at pick time, so if the chip was given another source while the menu was open, the
    // route uses the new one.
    const auto source = matrix::sourceIdForKey (getDragKey());
    if (id == routingModeItem && source > 0)
    {
        if (auto* processor = dynamic_cast<VeskandAudioProcessor*> (&state->processor))
            matrix::enterRoutingMode (*processor, source, TargetRegistry::forComponent (*this));
        return;
    }
    const auto position = id - firstDestinationItem;
    // The routing mode id 199 also ends up here when the key has no source; it gives position -1
    // and is refused.
    if (position < 0 || position >= (int) destinations.size() || source <= 0)
        return;
    if (! matrix::assignSourceToDestination (*state, source, destinations[(size_t) position]))
        matrix::showNoRoomNotice (*this, source);
}
} // namespace veskand::ui::widgets
