#pragma once

// The names the editor gives the modulation destinations it shows as controls: the card and the
// control, said the same way everywhere ("Amp env attack", "Osc 2 level"), so a list of
// destinations never shows two alike and a screen reader tells the two envelopes' attacks apart.
// The wiring gives every destination control its name as its title.

#include <juce_core/juce_core.h>

#include <vector>

namespace veskand::ui::matrix
{
struct DestinationName
{
    int destination; // a ModDestination id
    const char* card;
    const char* control;
};

// One row per destination a card shows, card by card in the order the pages show them; a menu of
// destinations lists them in this order.
const std::vector<DestinationName>& destinationNames();

// "Card control" of the destination; empty for one no card shows.
juce::String destinationTitle (int destination);
// Where the destination stands in destinationNames (a place past the end for one not in it).
int destinationOrder (int destination);
// The card of the destination ("Amp env"); empty for one no card shows.
juce::String destinationCard (int destination);
} // namespace veskand::ui::matrix
