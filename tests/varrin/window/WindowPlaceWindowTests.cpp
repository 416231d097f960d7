// A window kept where and as large as the program made it while a window manager takes it in: put
// back after each place or size reported on the way, until the manager has insisted a few times.
// Once it has stood on the screen as made, a place or size the manager gives it is the musician's
// and stays.

#include "WindowManager.h"
#include "WindowSystemEvents.h"
#include "varrin/widgets/WindowPlace.h"

#include <gtest/gtest.h>

namespace
{
using varrin::test::waitUntil;

// A window on the desktop, not yet shown: the manager is still taking it in.
class WindowPlaceWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        varrin::test::tolerateXErrors();
        window.setBounds (home);
        window.addToDesktop (0);
        place.keepWhereItIs();
    }
    void TearDown() override { window.removeFromDesktop(); }

    // Where and how large the manager says the window is now, as JUCE takes it from the server;
    // then every message that posted has run (one posted after them runs last).
    void reportedAt (juce::Rectangle<int> r)
    {
        window.setBounds (r);
        drainMessages();
    }

    static void drainMessages()
    {
        bool drained = false;
        juce::MessageManager::callAsync ([&drained] { drained = true; });
        waitUntil ([&drained] { return drained; });
    }

    // Shows the window and waits until the manager has taken it in.
    void showUntilTakenIn()
    {
        window.setVisible (true);
        ASSERT_TRUE (waitUntil ([this] { return ! place.isTakingIn(); }))
            << "never seen standing on the screen: at " << window.getBounds().toString() << ", its window at "
            << window.getPeer()->getBounds().toString() << " in JUCE and " << varrin::test::serverWindowOf (window).bounds.toString()
            << (varrin::test::serverWindowOf (window).viewable ? " on the screen" : " off the screen");
        EXPECT_EQ (window.getBounds(), home) << "taken in elsewhere than made";
    }

    const juce::Rectangle<int> home { 300, 200, 420, 160 };
    juce::Component window;
    varrin::widgets::WindowPlace place { window };
};
} // namespace

TEST_F (WindowPlaceWindow, AWindowMovedOrSizedWhileItIsTakenInGoesBack)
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
        EXPECT_EQ (window.getBounds(), c.putBack ? home : c.reported);
        reportedAt (home);
    }
}

TEST_F (WindowPlaceWindow, AManagerThatInsistsIsLeftItsWayAfterAFewTries)
{
    int putBack = 0;
    for (int i = 0; i < 10; ++i)
    {
        reportedAt (home.withPosition (0, 0));
        putBack += window.getBounds() == home ? 1 : 0;
    }
    EXPECT_EQ (putBack, 3) << "put back more or fewer times than a few";
    EXPECT_EQ (window.getPosition(), juce::Point<int> (0, 0));
}

TEST_F (WindowPlaceWindow, ABurstOfReportsIsAnsweredByOnePutBackAndOnlyInsistingAfterItCounts)
{
    // the manager's interim places and sizes, all heard before the put-back of the first has run
    const juce::Rectangle<int> burst[] { home.withPosition (0, 0), home.withPosition (0, 0).withSize (424, 184), home.withPosition (0, 0),
                                          home.withPosition (1, 23), home.withPosition (0, 0), home.withPosition (0, 0) };
    for (const auto& r : burst)
        window.setBounds (r);
    drainMessages();
    EXPECT_EQ (window.getBounds(), home) << "left where the manager's last report put it";
    EXPECT_TRUE (place.isTakingIn());

    // two put-backs are left for a manager that insists
    int putBack = 0;
    for (int i = 0; i < 5; ++i)
    {
        reportedAt (home.withPosition (0, 0));
        putBack += window.getBounds() == home ? 1 : 0;
    }
    EXPECT_EQ (putBack, 2);
    EXPECT_EQ (window.getPosition(), juce::Point<int> (0, 0));
}

TEST_F (WindowPlaceWindow, APlaceOrSizeAfterItStoodAsMadeStays)
{
    showUntilTakenIn();
    const juce::Rectangle<int> later[] { home.withPosition (0, 0), home.withSize (541, 133), { 40, 40, 420, 160 } };
    for (const auto& r : later)
    {
        reportedAt (r);
        EXPECT_EQ (window.getBounds(), r);
    }
}

// The same under a real window manager, which takes the window in and then moves and sizes it as
// the musician asks it to.
class WindowPlaceUnderAManager : public WindowPlaceWindow
{
protected:
    void SetUp() override
    {
        WindowPlaceWindow::SetUp();
        ASSERT_TRUE (manager.isRunning()) << "openbox did not start (tools/setup.sh installs it)";
    }

    varrin::test::WindowManager manager;
};

TEST_F (WindowPlaceUnderAManager, AMoveOrSizeMadeThroughTheManagerStays)
{
    showUntilTakenIn();
    struct Case
    {
        const char* what;
        juce::Rectangle<int> asked;
    };
    const Case cases[] {
        { "a keyboard move", home.withPosition (520, 380) },
        { "a tiling key", { 0, 0, 800, 600 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        varrin::test::askWindowManagerToPlace (window, c.asked);
        const auto heard = [&]
        {
            const auto server = varrin::test::serverWindowOf (window);
            return server.viewable && server.bounds == c.asked && window.getPeer()->getBounds() == c.asked;
        };
        ASSERT_TRUE (waitUntil (heard)) << "the manager left the window at " << varrin::test::serverWindowOf (window).bounds.toString();
        // JUCE took the place as it heard of it, so a put-back would have been posted by now
        drainMessages();
        EXPECT_EQ (window.getBounds(), c.asked);
        varrin::test::waitForTheServer();
        EXPECT_EQ (varrin::test::serverWindowOf (window).bounds, c.asked);
    }
}
