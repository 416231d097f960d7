#include "tests/varrin/support/ControlTree.h"
#include "varrin/apvts/ParamDragHelper.h"

#include <gtest/gtest.h>

using varrin::apvts::ParamDragHelper;

namespace
{
class DragTest : public ::testing::Test
{
protected:
    varrin::test::ControlTree processor;
    juce::RangedAudioParameter& level = processor.parameter ("level");
    varrin::test::GestureCounter log { level };
};
} // namespace

TEST_F (DragTest, MovesTheValueByTheDragOverTheSpanInsideOneGesture)
{
    struct Case
    {
        int32_t axis;
        double span;
        juce::Point<int> to;
        float expected;
    };
    const Case cases[] = {
        { ParamDragHelper::vertical, 200.0, { 50, 0 }, 0.75f },     // 100 px up from 0.25
        { ParamDragHelper::vertical, 200.0, { 50, -200 }, 1.0f },   // 300 px up
        { ParamDragHelper::vertical, 200.0, { 50, 200 }, 0.0f },    // 100 px down
        { ParamDragHelper::vertical, 200.0, { 400, 100 }, 0.25f },  // sideways only
        { ParamDragHelper::horizontal, 240.0, { 110, 100 }, 0.5f }, // 60 px right
        { ParamDragHelper::horizontal, 240.0, { 50, -300 }, 0.25f }, // vertical movement ignored
        { ParamDragHelper::horizontal, 240.0, { 26, 100 }, 0.15f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.axis) + " to " + c.to.toString());
        level.setValueNotifyingHost (0.25f);
        log.reset();
        ParamDragHelper drag;
        drag.parameter = &level;
        drag.axis = c.axis;
        drag.setPixelsPerRange (c.span);
        drag.beginDrag ({ 50, 100 });
        drag.dragTo (c.to);
        drag.endDrag();
        EXPECT_NEAR (level.getValue(), c.expected, 1e-6f);
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_FALSE (drag.dragging);
    }
}

TEST_F (DragTest, ASpanThatIsNotPositiveMakesOnePixelAFullSweep)
{
    for (const auto span : { 0.0, -50.0 })
    {
        ParamDragHelper drag;
        drag.setPixelsPerRange (span);
        EXPECT_DOUBLE_EQ (drag.pixelsPerRange, 1.0);
    }
    ParamDragHelper drag;
    drag.parameter = &level;
    drag.pixelsPerRange = -3.0; // written directly, still read as one pixel
    level.setValueNotifyingHost (0.0f);
    drag.beginDrag ({ 0, 10 });
    drag.dragTo ({ 0, 9 });
    EXPECT_FLOAT_EQ (level.getValue(), 1.0f);
    drag.endDrag();
}

TEST_F (DragTest, WithoutABeginOrAParameterNothingIsWritten)
{
    ParamDragHelper drag;
    drag.parameter = &level;
    drag.dragTo ({ 0, -100 });
    drag.endDrag();
    EXPECT_EQ (log.writes + log.begins + log.ends, 0);

    ParamDragHelper unbound;
    unbound.beginDrag ({ 0, 0 });
    unbound.dragTo ({ 0, -50 });
    unbound.endDrag();
    EXPECT_FALSE (unbound.dragging);
    EXPECT_FLOAT_EQ (level.getValue(), 0.25f);
}
