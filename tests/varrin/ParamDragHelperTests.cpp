#include "support/JuceAssertionLogger.h"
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
        // a drag that leaves the value where it was sends the host nothing at all
        const int gestures = c.expected != 0.25f ? 1 : 0;
        EXPECT_EQ (log.begins, gestures);
        EXPECT_EQ (log.ends, gestures);
        EXPECT_EQ (log.writesOutsideGesture, 0);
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

TEST_F (DragTest, TheGestureOpensAtTheFirstMoveAndClosesOnceWhateverEndsTheDrag)
{
    level.setValueNotifyingHost (0.5f);
    log.reset();
    {
        ParamDragHelper drag;
        drag.parameter = &level;
        drag.beginDrag ({ 0, 100 });
        EXPECT_EQ (log.begins, 0) << "a press alone is no edit";
        drag.dragTo ({ 0, 100 });
        drag.dragTo ({ 30, 100 }); // sideways on a vertical drag
        EXPECT_EQ (log.begins + log.writes, 0);
        drag.dragTo ({ 0, 90 });
        drag.dragTo ({ 0, 80 });
        drag.dragTo ({ 0, 100 }); // back to the start: still the same gesture
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.writes, 3);

        // a second press before any release (a lost mouse-up) closes the first gesture first
        drag.beginDrag ({ 0, 100 });
        EXPECT_EQ (log.ends, 1);
        drag.dragTo ({ 0, 50 });
        EXPECT_EQ (log.begins, 2);
        // the owner goes away mid-drag
    }
    EXPECT_EQ (log.ends, 2);
    EXPECT_EQ (log.nestedBegins, 0);
    EXPECT_EQ (log.writesOutsideGesture, 0);
}

TEST_F (DragTest, AValueThatIsNotANumberStartsTheDragAtZero)
{
    // a host wrote garbage: JUCE complains at every touch of it, a release build goes on with it
    veskand::test::JuceAssertionLogger::instance().allowAssertions = true;
    level.setValue (std::numeric_limits<float>::quiet_NaN());
    ParamDragHelper drag;
    drag.parameter = &level;
    drag.beginDrag ({ 0, 100 });
    EXPECT_DOUBLE_EQ (drag.startValue, 0.0);
    drag.dragTo ({ 0, 50 });
    EXPECT_NEAR (level.getValue(), 0.25f, 1e-6f);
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
