// The frame clock's one frame for a window that is not on the screen: what a picture of the
// window needs ticked, and what it leaves alone.
#include "varrin/widgets/FrameClock.h"

#include <gtest/gtest.h>

namespace
{
struct CountingWidget : juce::Component,
                        varrin::widgets::FrameClock::Client
{
    CountingWidget() : varrin::widgets::FrameClock::Client (*this, 15) {}
    void tick() override { ++ticks; }
    int ticks = 0;
};
} // namespace

TEST (FrameClock, OneFrameTicksWhatIsVisibleInAWindowOffTheScreen)
{
    // a window never put on the screen, itself not visible, as the screenshot program holds it
    juce::Component window;
    varrin::widgets::FrameClock clock (window);
    juce::Component page, hiddenPage;
    window.addAndMakeVisible (page);
    window.addChildComponent (hiddenPage);
    CountingWidget shown, hiddenItself, onHiddenPage, elsewhere;
    page.addAndMakeVisible (shown);
    page.addChildComponent (hiddenItself);
    hiddenPage.addAndMakeVisible (onHiddenPage);

    clock.advance();
    EXPECT_EQ (shown.ticks, 0) << "off the screen the clock itself ticks only what keeps data current";

    varrin::widgets::FrameClock::tickVisibleUnder (window);
    EXPECT_EQ (shown.ticks, 1);
    EXPECT_EQ (hiddenItself.ticks, 0);
    EXPECT_EQ (onHiddenPage.ticks, 0);
    EXPECT_EQ (elsewhere.ticks, 0) << "a widget of no window under it";
}
