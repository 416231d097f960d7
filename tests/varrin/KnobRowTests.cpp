/*
 * Lays out plain components and real knobs in a KnobRow and compares the resulting bounds, parents
 * and counts with fixed numbers. Items go in through setItems as non-owning pointers, the row
 * becomes their parent, and each is centred in a cell whose width follows from the row's width,
 * item count and gap. setItems and setSize are called in both orders, so either call has to bring
 * the layout up to date.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/KnobRow.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;

namespace
{
struct Row
{
    explicit Row (int kind, int count) : row (kind)
    {
        for (int i = 0; i < count; ++i)
            knobs.push_back (std::make_unique<juce::Component>());
    }

    std::vector<juce::Component*> pointers()
    {
        std::vector<juce::Component*> p;
        for (auto& k : knobs)
            p.push_back (k.get());
        return p;
    }

    KnobRow row;
    // Declared after the row, so the knobs are destroyed first and leave their parent while it
    // still exists.
    std::vector<std::unique_ptr<juce::Component>> knobs;
};
} // namespace

TEST (KnobRow, CentresEachItemInEqualCellsAndTheLastCellTakesTheRest)
{
    struct Case
    {
        int kind, count, w, h;
        std::vector<juce::Rectangle<int>> items;
    };
    // The default gap is 12. Two items in 200 px get cells of (200 - 12) / 2 = 94, so the second
    // sits at 106 + (94 - 44) / 2 = 131. In the 20 px row the gaps alone need 24, so the cells are
    // 0 wide and the third start is held at 20 instead of 24.
    const Case cases[] = {
        // cells 125, 125, 126 at x 0, 137, 274
        { 1, 3, 400, 120, { { 14, 10, 96, 100 }, { 151, 10, 96, 100 }, { 289, 10, 96, 100 } } },
        { 0, 2, 200, 96, { { 25, 0, 44, 96 }, { 131, 0, 44, 96 } } },      // cells 94 and 94
        { 0, 1, 30, 100, { { 0, 2, 30, 96 } } },               // never wider than its cell
        { 2, 1, 96, 108, { { 0, 0, 96, 108 } } },
        { 3, 2, 300, 100, { { 24, 0, 96, 100 }, { 180, 0, 96, 100 } } }, // never taller than the row
        { 7, 1, 120, 120, { { 12, 10, 96, 100 } } },            // an unknown kind is the default size
        { 1, 3, 20, 100, { { 0, 0, 0, 100 }, { 12, 0, 0, 100 }, { 20, 0, 0, 100 } } }, // narrower than its gaps
    };
    for (const auto& c : cases)
    {
        Row r (c.kind, c.count);
        r.row.setItems (r.pointers());
        r.row.setSize (c.w, c.h);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ (r.knobs[(size_t) i]->getBounds().toString(), c.items[(size_t) i].toString())
                << "kind " << c.kind << ", " << c.count << " items in " << c.w << " x " << c.h << ", item " << i;
    }
}

TEST (KnobRow, TakesAtMostEightItemsAndAnEmptyEntryKeepsItsCell)
{
    Row r (1, 10);
    r.row.setSize (1200, 120);
    r.row.setItems (r.pointers());
    EXPECT_EQ (r.row.getItemCount(), 8);
    EXPECT_EQ (r.knobs[8]->getParentComponent(), nullptr);
    EXPECT_EQ (r.row.getNumChildComponents(), 8);

    Row gap (1, 3);
    gap.row.setSize (400, 120);
    gap.row.setItems ({ gap.knobs[0].get(), nullptr, gap.knobs[2].get() });
    EXPECT_EQ (gap.row.getItemCount(), 3);
    EXPECT_EQ (gap.knobs[2]->getX(), 289) << "the third cell stays where it was";

    // a new list releases the old items
    gap.row.setItems ({ gap.knobs[1].get() });
    EXPECT_EQ (gap.knobs[0]->getParentComponent(), nullptr);
    // One item gets the whole width: (400 - 96) / 2 = 152.
    EXPECT_EQ (gap.knobs[1]->getBounds().toString(), juce::Rectangle<int> (152, 10, 96, 100).toString());
}

TEST (KnobRow, GapTokensMapToPixels)
{
    const std::pair<int, int> tokens[] = { { 1, 4 }, { 2, 8 }, { 3, 12 }, { 4, 16 }, { 5, 24 },
                                           { 6, 8 }, { 7, 12 }, { 0, 0 }, { 9, 0 }, { -1, 0 } };
    for (const auto& [token, px] : tokens)
        EXPECT_EQ (KnobRow::spacingTokenPixels (token), px) << "token " << token;

    Row r (1, 2);
    r.row.setItems (r.pointers());
    r.row.setSize (200, 100);
    r.row.setGap (9);
    // Token 9 maps to 0, and setGap has to lay the row out again, since the old gap of 12 gave
    // cells of 94.
    EXPECT_EQ (r.row.getGap(), 0);
    EXPECT_EQ (r.knobs[1]->getX(), 100 + 2) << "cells of 100 with no gap";
}

TEST (KnobRow, CellsAreTheSizesKnobsOfTheRowsKindTake)
{
    // Kinds -1 and 4 lie outside 0 to 3, so the two lookups must agree on the fallback size too.
    for (const auto kind : { -1, 0, 1, 2, 3, 4 })
    {
        const auto knob = Knob::initialSize (kind);
        EXPECT_EQ (KnobRow::itemSize (kind), juce::Point<int> (knob.getWidth(), knob.getHeight())) << "kind " << kind;
    }

    // real knobs in a row of their kind keep their own size
    KnobRow row (2);
    Knob a (2), b (2);
    row.setItems ({ &a, &b });
    // Cells are (300 - 12) / 2 = 144 by 120, room enough for a 96 by 108 knob.
    row.setSize (300, 120);
    EXPECT_EQ (a.getBounds().getWidth(), Knob::initialSize (2).getWidth());
    EXPECT_EQ (b.getBounds().getHeight(), Knob::initialSize (2).getHeight());
}
