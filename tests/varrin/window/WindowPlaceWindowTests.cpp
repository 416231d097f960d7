// A window kept where the program put it while a window manager reports places of its own: put
// back after each, until the user presses on it or the manager has insisted a few times.

#include "PointerWindow.h"
#include "varrin/widgets/WindowPlace.h"

#include <gtest/gtest.h>

namespace
{
class WindowPlaceWindow : public varrin::test::PointerWindow
{
protected:
    void SetUp() override
    {
        PointerWindow::SetUp();
        host.setTopLeftPosition (home);
        varrin::test::pumpFor (20);
        place->keepWhereItIs();
    }
    void TearDown() override
    {
        place.reset();
        PointerWindow::TearDown();
    }

    // Where the manager says the window is now, as JUCE takes it from the server; then every
    // message that posted has run (one posted after them runs last).
    void reportedAt (juce::Point<int> p)
    {
        host.setTopLeftPosition (p);
        bool drained = false;
        juce::MessageManager::callAsync ([&drained] { drained = true; });
        varrin::test::waitUntil ([&drained] { return drained; });
    }

    const juce::Point<int> home { 300, 200 };
    std::optional<varrin::widgets::WindowPlace> place { std::in_place, host };
};
} // namespace

TEST_F (WindowPlaceWindow, AWindowMovedByItsManagerGoesBackUntilTheUserPressesOnIt)
{
    reportedAt ({ 0, 0 });
    EXPECT_EQ (host.getPosition(), home) << "left at the manager's corner";
    reportedAt (home + juce::Point<int> (1, 1));
    EXPECT_EQ (host.getPosition(), home + juce::Point<int> (1, 1)) << "a pixel off is in place";

    press (host, { 10.0f, 10.0f });
    release (host, { 10.0f, 10.0f });
    reportedAt ({ 40, 40 });
    EXPECT_EQ (host.getPosition(), juce::Point<int> (40, 40)) << "moved back after the user's press";
}

TEST_F (WindowPlaceWindow, AManagerThatInsistsIsLeftItsWayAfterAFewTries)
{
    int putBack = 0;
    for (int i = 0; i < 10; ++i)
    {
        reportedAt ({ 0, 0 });
        putBack += host.getPosition() == home ? 1 : 0;
    }
    EXPECT_EQ (putBack, 3) << "put back more or fewer times than a few";
    EXPECT_EQ (host.getPosition(), juce::Point<int> (0, 0));
}
