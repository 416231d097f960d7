/*
 * Computes where a small source card puts its title and knob row, and fades the card when its
 * level is silent. The bounds functions depend only on the rectangle passed in, so a card can call
 * them again on each resize. Their results stay within the card's height, shrinking to nothing
 * when there is no room.
 */
#include "ui/widgets/SourceCardLayout.h"

#include "ui/ControlSurfaces.h"

namespace veskand::ui::widgets
{
juce::Rectangle<int> sourceCardTitleBounds (juce::Rectangle<int> b)
{
    const auto h = b.getHeight();
    // A card 20 high leaves 12 for the title instead of 22; one 5 high gets a title of height 0 at
    // its bottom edge.
    return { b.getX() + sourceCardTitleX, b.getY() + juce::jmin (sourceCardTitleY, h),
             juce::jmax (0, b.getWidth() - 2 * sourceCardTitleX),
             juce::jmax (0, juce::jmin (sourceCardTitleHeight, h - sourceCardTitleY)) };
}

juce::Rectangle<int> sourceCardRowBounds (juce::Rectangle<int> b)
{
    const auto top = juce::jmin (sourceCardBodyTop, b.getHeight());
    const juce::Rectangle<int> body { b.getX() + sourceCardBodyInset, b.getY() + top,
                                      b.getWidth() > 2 * sourceCardBodyInset ? b.getWidth() - 2 * sourceCardBodyInset : 0,
                                      juce::jmax (0, b.getHeight() - top) };
    if (body.getWidth() <= 0 || body.getHeight() <= 0)
        return {};
    // Anchored to the bottom: a card 140 high has a body of 102, so the row starts at 44, while
    // one 100 high gives the row all 62.
    return body.withTop (body.getBottom() - juce::jmin (sourceCardRowHeight, body.getHeight()));
}

bool isSilentLevel (double level, double bottomOfRange) { return level <= bottomOfRange; }

void applyLevelDimming (varrin::widgets::SectionFrame& card, juce::Component& title,
                        std::initializer_list<juce::Component*> controls, bool silent)
{
    const auto tier = silent ? HierarchyTier::utility : HierarchyTier::secondary;
    applyHierarchyTier (card, tier);
    const auto style = hierarchyTierStyle (tier);
    title.setAlpha (silent ? style.mutedAlpha : style.primaryAlpha);
    for (auto* control : controls)
        if (control != nullptr)
            control->setAlpha (silent ? style.mutedAlpha : style.secondaryAlpha);
}
} // namespace veskand::ui::widgets
