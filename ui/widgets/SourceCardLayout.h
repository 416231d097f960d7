#pragma once

// What the small sound-source cards (sub, noise) share: their title and knob row places, and the
// look of a source that is silent. A silent source's card drops to the utility tier and its title
// and controls fade; nothing is disabled and no parameter changes. Message thread only.

#include "varrin/widgets/SectionFrame.h"

#include <initializer_list>

namespace veskand::ui::widgets
{
// ---- layout numbers
constexpr int sourceCardTitleX = 20, sourceCardTitleY = 8, sourceCardTitleHeight = 22;
constexpr int sourceCardBodyInset = 8, sourceCardBodyTop = 38, sourceCardRowHeight = 96;

// The title's place in a card's bounds.
juce::Rectangle<int> sourceCardTitleBounds (juce::Rectangle<int> card);
// The knob row: the bottom 96 of the body (the card less 8 at the sides and 38 at the top), or
// less when the body is lower; empty without a body.
juce::Rectangle<int> sourceCardRowBounds (juce::Rectangle<int> card);

// True when the level is at or below the bottom of its range.
bool isSilentLevel (double level, double bottomOfRange);

// The card's tier (utility when silent, secondary otherwise), the title at the tier's primary or
// muted alpha and each control at its secondary or muted alpha.
void applyLevelDimming (varrin::widgets::SectionFrame& card, juce::Component& title,
                        std::initializer_list<juce::Component*> controls, bool silent);
} // namespace veskand::ui::widgets
