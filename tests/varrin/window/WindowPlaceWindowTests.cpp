// A window kept where and as large as the program made it while a window manager reports places
// and sizes of its own: put back after each, until the user presses on it or the manager has
// insisted a few times.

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
        host.setBounds (home);
        varrin::test::pumpFor (20);
        place->keepWhereItIs();
    }
    void TearDown() override
    {
        place.reset();
        PointerWindow::TearDown();
    }

    // Where and how large the manager says the window is now, as JUCE takes it from the server;
    // then every message that posted has run (one posted after them runs last).
    void reportedAt (juce::Rectangle<int> r)
    {
        host.setBounds (r);
        bool drained = false;
        juce::MessageManager::callAsync ([&drained] { drained = true; });
        varrin::test::waitUntil ([&drained] { return drained; });
    }

    const juce::Rectangle<int> home { 300, 200, 420, 160 };
    std::optional<varrin::widgets::WindowPlace> place { std::in_place, host };
};
} // namespace

TEST_F (WindowPlaceWindow, AWindowMovedOrSizedByItsManagerGoesBackUntilTheUserPressesOnIt)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> reported;
        bool putBack;
    };
    const Case cases[] {
        { "the manager's corner", home.withPosition (0, 0), true },
        { "a size of its own", home.withSize (541, 133), true },
        { "a pixel off", home.translated (1, 1).withWidth (421), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reportedAt (c.reported);
        EXPECT_EQ (host.getBounds(), c.putBack ? home : c.reported);
        reportedAt (home);
    }

    press (host, { 10.0f, 10.0f });
    release (host, { 10.0f, 10.0f });
    reportedAt ({ 40, 40, 420, 160 });
    EXPECT_EQ (host.getPosition(), juce::Point<int> (40, 40)) << "moved back after the user's press";
}

TEST_F (WindowPlaceWindow, AManagerThatInsistsIsLeftItsWayAfterAFewTries)
{
    int putBack = 0;
    for (int i = 0; i < 10; ++i)
    {
        reportedAt (home.withPosition (0, 0));
        putBack += host.getBounds() == home ? 1 : 0;
    }
    EXPECT_EQ (putBack, 3) << "put back more or fewer times than a few";
    EXPECT_EQ (host.getPosition(), juce::Point<int> (0, 0));
}
