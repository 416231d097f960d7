/*
 * Checks a box that shows a caption above one hosted control, in a normal and a compact layout.
 * Bounds are worked out from the top down, so a box that is too small takes height from the
 * control first and then from the caption. Replacing the control or switching the layout places
 * the control again without a resize.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/widgets/FieldBox.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;

TEST (FieldBox, PlacesCaptionAndControlByItsLayout)
{
    struct Case
    {
        bool compact;
        int w, h;
        juce::Rectangle<int> caption, control;
    };
    // The normal layout leaves 30 px on top, then 22 for the caption and 44 for the control, which
    // fills 96. At a height of 40 the caption keeps 10 and the control gets 0. The insets of 12 on
    // each side leave 16 - 24, which stops at 0.
    const Case cases[] = {
        { false, 120, 96, { 0, 30, 120, 22 }, { 12, 52, 96, 44 } },
        { true, 120, 66, { 0, 0, 120, 22 }, { 0, 22, 120, 44 } },
        { false, 120, 40, { 0, 30, 120, 10 }, { 12, 40, 96, 0 } },   // too low: the control gets nothing
        { false, 120, 200, { 0, 30, 120, 22 }, { 12, 52, 96, 44 } }, // taller: the control stays 44 high
        { true, 120, 10, { 0, 0, 120, 10 }, { 0, 10, 120, 0 } },
        { false, 16, 96, { 0, 30, 16, 22 }, { 12, 52, 0, 44 } },     // narrower than the insets
    };
    for (const auto& c : cases)
    {
        FieldBox box ("Glide");
        juce::Component control;
        box.setCompact (c.compact);
        box.setContent (control);
        box.setSize (c.w, c.h);
        EXPECT_EQ (box.getCaptionBounds().toString(), c.caption.toString()) << (c.compact ? "compact " : "normal ") << c.w << " x " << c.h;
        EXPECT_EQ (control.getBounds().toString(), c.control.toString()) << (c.compact ? "compact " : "normal ") << c.w << " x " << c.h;
    }
}

TEST (FieldBox, HostsOneControlAtATimeAndSwitchingLayoutMovesIt)
{
    FieldBox box ("Mode");
    box.setSize (120, 96);
    juce::Component first, second;
    // Hidden on purpose, to show that setContent() makes the control visible.
    first.setVisible (false);
    box.setContent (first);
    EXPECT_EQ (first.getParentComponent(), &box);
    EXPECT_TRUE (first.isVisible());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (12, 52, 96, 44));

    box.setContent (second);
    EXPECT_EQ (first.getParentComponent(), nullptr) << "the old control is handed back";
    EXPECT_EQ (second.getParentComponent(), &box);
    EXPECT_EQ (box.getContent(), &second);
    EXPECT_EQ (box.getNumChildComponents(), 1);

    box.setCompact (true);
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 22, 120, 44));
}
