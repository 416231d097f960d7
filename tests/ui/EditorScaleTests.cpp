// The editor's four display scales: how a scale or a window size snaps to a step, the window of
// each step, and what the window edges may do while the user drags them.

#include "ui/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using veskand::ui::Editor;

TEST (EditorScale, ScalesSnapToTheNearestStepWithTiesToTheSmaller)
{
    struct Case
    {
        float scale, step;
    };
    // The halfway cases are exact in float: 0.875 lies 0.125 from both 0.75 and 1. Not-a-number
    // and infinity both give the smallest step, whereas a large finite scale such as 100 gives the
    // largest.
    const Case cases[] = {
        { 0.75f, 0.75f }, { 1.0f, 1.0f }, { 1.25f, 1.25f }, { 1.5f, 1.5f },
        { 1.3f, 1.25f }, { 1.1f, 1.0f }, { 0.9f, 1.0f }, { 0.87f, 0.75f },
        { 0.875f, 0.75f }, { 1.125f, 1.0f }, { 1.375f, 1.25f },          // exactly halfway
        { 0.0f, 0.75f }, { -2.0f, 0.75f }, { 0.1f, 0.75f }, { 3.0f, 1.5f }, { 100.0f, 1.5f },
        { std::numeric_limits<float>::quiet_NaN(), 0.75f }, { std::numeric_limits<float>::infinity(), 0.75f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Editor::snapScale (c.scale), c.step) << "scale " << c.scale;
}

TEST (EditorScale, WindowSizesSnapByTheMeanOfBothRatios)
{
    struct Case
    {
        int width, height;
        float step;
    };
    // Each side is divided by 1332 or 878 and the mean is snapped. 1500 x 878 gives 1.126 and 1,
    // mean 1.063, so 1; 1998 x 658 gives 1.5 and 0.749, mean just under the tie at 1.125, so 1 as
    // well.
    const Case cases[] = {
        { 1332, 878, 1.0f },  { 1100, 700, 0.75f }, { 999, 658, 0.75f }, { 1998, 1317, 1.5f },
        { 1665, 1098, 1.25f }, { 1500, 878, 1.0f },  // wide but short: the mean decides
        { 1998, 658, 1.0f },   { 0, 0, 0.75f },      { 4000, 3000, 1.5f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Editor::snapScale (c.width, c.height), c.step) << c.width << " x " << c.height;
}

TEST (EditorScale, EachStepHasItsWindowSizeWithHalvesToEven)
{
    struct Case
    {
        float scale;
        int width, height;
    };
    // The heights show the rounding: 878 x 0.75 is 658.5 and goes down to 658, 878 x 1.25 is
    // 1097.5 and goes up to 1098.
    const Case cases[] = { { 0.75f, 999, 658 }, { 1.0f, 1332, 878 }, { 1.25f, 1665, 1098 }, { 1.5f, 1998, 1317 } };
    for (const auto& c : cases)
    {
        const auto size = Editor::windowSizeFor (c.scale);
        EXPECT_EQ (size.x, c.width) << "scale " << c.scale;
        EXPECT_EQ (size.y, c.height) << "scale " << c.scale;
    }
}

namespace
{
// One resize request: the rectangle the window asks for, the edges being dragged and the size
// expected back.
struct Drag
{
    const char* what;
    juce::Rectangle<int> requested;
    bool top, left, bottom, right;
    juce::Point<int> size;
};

juce::Rectangle<int> constrained (const Drag& d, juce::Rectangle<int> previous)
{
    Editor::SnapScaleConstrainer constrainer;
    const auto smallest = Editor::windowSizeFor (0.75f), largest = Editor::windowSizeFor (1.5f);
    constrainer.setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    constrainer.setFixedAspectRatio (1332.0 / 878.0);
    // checkBounds changes the rectangle in place, so it works on a copy of the request.
    auto bounds = d.requested;
    constrainer.checkBounds (bounds, previous, {}, d.top, d.left, d.bottom, d.right);
    return bounds;
}
} // namespace

TEST (EditorScale, DraggedEdgesMoveThroughTheStepsKeepingTheOppositeEdge)
{
    const juce::Rectangle<int> atOne { 100, 50, 1332, 878 };
    // A single dragged edge decides alone. The top edge asks for a height of 1328, 1.51 times 878,
    // and 1.5 is expected, though the mean with the unchanged width would be 1.26 and snap to
    // 1.25.
    const Drag drags[] = {
        { "corner out a little", { 100, 50, 1400, 930 }, false, false, true, true, { 1332, 878 } },
        { "corner out far", { 100, 50, 1700, 1120 }, false, false, true, true, { 1665, 1098 } },
        { "corner far past the largest", { 100, 50, 3000, 2000 }, false, false, true, true, { 1998, 1317 } },
        { "corner in", { 100, 50, 1050, 690 }, false, false, true, true, { 999, 658 } },
        { "left edge out", { -300, 50, 1732, 878 }, false, true, false, false, { 1665, 1098 } },
        { "top edge out", { 100, -400, 1332, 1328 }, true, false, false, false, { 1998, 1317 } },
        { "top-left corner in", { 400, 250, 1032, 678 }, true, true, false, false, { 999, 658 } },
        { "a move that is no drag", { 300, 60, 1332, 878 }, false, false, false, false, { 1332, 878 } },
    };
    for (const auto& d : drags)
    {
        // With the left edge out, the right one must stay at 100 + 1332 = 1432, so a width of 1665
        // puts x at -233.
        const auto result = constrained (d, atOne);
        EXPECT_EQ (result.getWidth(), d.size.x) << d.what;
        EXPECT_EQ (result.getHeight(), d.size.y) << d.what;
        // the edge opposite a dragged one stays where it was
        if (d.left && ! d.right)
            EXPECT_EQ (result.getRight(), atOne.getRight()) << d.what;
        if (d.right && ! d.left)
            EXPECT_EQ (result.getX(), atOne.getX()) << d.what;
        if (d.top && ! d.bottom)
            EXPECT_EQ (result.getBottom(), atOne.getBottom()) << d.what;
        if (d.bottom && ! d.top)
            EXPECT_EQ (result.getY(), atOne.getY()) << d.what;
        if (! (d.left || d.right || d.top || d.bottom))
            EXPECT_EQ (result.getPosition(), d.requested.getPosition()) << d.what;
    }
}

TEST (EditorScale, DebugGridFlagAcceptsOnlyClearYesWords)
{
    struct Case
    {
        const char* value; // null: unset
        bool on;
    };
    // Case and surrounding white space do not count, but the whole word must match: 2 and yes
    // please both mean no.
    const Case cases[] = {
        { nullptr, false }, { "", false }, { "1", true }, { "true", true }, { "TRUE", true }, { "  Yes  ", true },
        { "on", true }, { "2", false }, { "0", false }, { "no", false }, { "yes please", false }, { "\tOn\n", true },
    };
    for (const auto& c : cases)
    {
        // A null value cannot be passed to setenv, so the unset case removes the variable instead.
        if (c.value == nullptr)
            unsetenv ("VESKAND_TEST_FLAG");
        else
            setenv ("VESKAND_TEST_FLAG", c.value, 1);
        EXPECT_EQ (Editor::envFlagEnabled ("VESKAND_TEST_FLAG"), c.on) << "value '" << (c.value ? c.value : "(unset)") << "'";
    }
    // The environment belongs to the whole process, so the flag is taken out for the tests that
    // follow.
    unsetenv ("VESKAND_TEST_FLAG");
}
