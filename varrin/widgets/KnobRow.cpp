/*
 * Divides the row's width into equal cells and centres each control in its cell, no larger than
 * the size set for the row's kind. Replacing the items or changing the gap runs the same layout
 * pass that a resize does, so the placement follows the stored items, gap and bounds. Controls are
 * held as raw pointers and must outlive their place in the row.
 */
#include "varrin/widgets/KnobRow.h"

namespace varrin::widgets
{
KnobRow::KnobRow (int kind) : sizeKind (kind) {}

KnobRow::~KnobRow() = default;

juce::Point<int> KnobRow::itemSize (int kind)
{
    switch (kind)
    {
        case 0: return { 44, 96 };
        case 2: return { 96, 108 };
        case 3: return { 96, 132 };
        default: return { 96, 100 };
    }
}

int KnobRow::spacingTokenPixels (int token)
{
    // clang-format off
    switch (token)
    {
        case 1: return 4;
        case 2: return 8;
        case 3: return 12;
        case 4: return 16;
        case 5: return 24;
        case 6: return 8;
        case 7: return 12;
        default: return 0;
    }
    // clang-format on
}

juce::Component* KnobRow::getItem (int index) const
{
    return juce::isPositiveAndBelow (index, itemCount) ? items[(size_t) index] : nullptr;
}

void KnobRow::setItems (std::initializer_list<juce::Component*> newItems)
{
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // function again.
    setItems (std::vector<juce::Component*> (newItems));
}

void KnobRow::setItems (const std::vector<juce::Component*>& newItems)
{
    // Old children leave before new ones join, so a control present in both lists ends up
    // attached.
    for (auto*& item : items)
    {
        if (item != nullptr)
            removeChildComponent (item);
        item = nullptr;
    }

    itemCount = (int32_t) juce::jmin (newItems.size(), (size_t) maxItems);
    for (int i = 0; i < itemCount; ++i)
    {
        items[(size_t) i] = newItems[(size_t) i];
        if (auto* item = items[(size_t) i])
            addAndMakeVisible (item);
    }
    resized();
}

void KnobRow::setGap (int spacingToken)
{
    gap = spacingTokenPixels (spacingToken);
    resized();
}

void KnobRow::resized()
{
    const auto n = itemCount;
    if (n <= 0)
        return;

    const auto b = getLocalBounds();
    const auto size0 = itemSize (sizeKind);
    // For example, 402 px with four items and a gap of 12 gives 366 / 4 = 91 per cell, and the
    // last cell gets 93.
    const auto cell = (b.getWidth() - gap * (n - 1)) / n;
    auto remaining = b.getWidth();
    auto cx = b.getX();

    for (int i = 0; i < n; ++i)
    {
        // the last cell takes what rounding left over
        auto c = (i == n - 1) ? remaining : cell;
        c = juce::jlimit (0, juce::jmax (0, remaining), c); // a row narrower than its gaps gets empty cells
        remaining -= c;

        if (auto* item = items[(size_t) i])
        {
            const auto iw = juce::jmin (size0.x, c);
            const auto ih = juce::jmin (size0.y, b.getHeight());
            item->setBounds (cx + (c - iw) / 2, b.getY() + (b.getHeight() - ih) / 2, iw, ih);
        }

        cx += c;
        if (i < n - 1)
        {
            const auto g = juce::jmin (remaining, gap);
            remaining -= g;
            cx += g;
        }
    }
}
} // namespace varrin::widgets
