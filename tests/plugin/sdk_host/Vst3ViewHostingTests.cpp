// The plug-in's view as hosts that are not built on JUCE drive it, one host behaviour at a time: a
// run loop handed to every view, a frame cleared before the view is removed, a run loop that takes
// away one registration per call, a host that compares sizes before it follows a resize, and one
// that asks for a size check before it sizes its window. The plug-in is loaded once for the whole
// run, as a host loads it, and views come and go through it. Run on a private X server by
// vst3_editor_session.sh, which also fails the run on any JUCE assertion or leak the plug-in reports.
#include "SdkHost.h"
#include "support/EditorCanvasPlaces.h"
#include "support/ScreenGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vst3_view_hosting_tests
{
namespace
{
namespace canvas = veskand::test::canvas;
using namespace veskand::test::sdk;
using Unregistering = RunLoop::Unregistering;
using Resizing = HostView::Resizing;

// the window sizes of the editor's four scales
constexpr Size smallest { 999, 658 }, standard { 1332, 878 }, larger { 1665, 1098 }, largest { 1998, 1317 };

// X key symbols of the scale keys, and of the keys that pick from a menu and close the settings
constexpr unsigned long equalsKey = 0x3d, minusKey = 0x2d, zeroKey = 0x30;
constexpr unsigned long upKey = 0xff52, returnKey = 0xff0d, escapeKey = 0xff1b;

// the share of the window a page switch changes at the least (it changes about 0.6 of it)
constexpr float pageSwitchShare = 0.25f;

Module& module()
{
    static Module loaded (VESKAND_VST3_BUNDLE);
    return loaded;
}

Display& hostDisplay()
{
    static Display display;
    return display;
}

// A blank spot of the canvas, between the header and the pages: a click there gives the editor the
// keys without pressing anything.
const juce::Point<float> blank { 700.0f, 110.0f };

enum class EditorState
{
    plain,
    knobHoldsTheKeys,
    menuOpen
};

std::string nameOf (EditorState state)
{
    switch (state)
    {
        case EditorState::plain: return "plain";
        case EditorState::knobHoldsTheKeys: return "a knob holding the keys";
        case EditorState::menuOpen: return "a menu open";
    }
    return {};
}

// Registrations per descriptor: a plug-in registers each of its descriptors once.
std::set<int> descriptorsOf (const RunLoop& loop)
{
    std::set<int> fds;
    for (const auto& r : loop.registrations())
        fds.insert (r.fd);
    return fds;
}

class Vst3ViewHosting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isOpen()) << "no X server";
        ASSERT_TRUE (module().isLoaded()) << module().error();
    }

    void TearDown() override
    {
        views.clear();
        instances.clear();
    }

    // A run loop of the host's, kept until the test's views and instances are gone.
    RunLoop& newLoop (Unregistering way = Unregistering::everyRegistration)
    {
        loops.push_back (std::make_unique<RunLoop> (display, way));
        return *loops.back();
    }

    // A new instance with its editor open in a window of its own at a place of the screen.
    HostView& openEditor (RunLoop& loop, int x, int y, Resizing resizing = Resizing::followsAtOnce)
    {
        instances.push_back (std::make_unique<Instance> (module()));
        EXPECT_TRUE (instances.back()->isValid());
        views.push_back (std::make_unique<HostView> (display, loop, instances.back()->createView(), x, y, resizing));
        auto& view = *views.back();
        EXPECT_NE (view.view(), nullptr);
        EXPECT_TRUE (view.open());
        loop.serve (1500);
        return view;
    }

    // As a DAW deletes a plug-in: its view removed from the window and let go, then the instance.
    void deleteInstance (size_t index, bool clearFrameFirst = false)
    {
        views[index]->close (clearFrameFirst);
        views[index]->releaseView();
        instances[index].reset();
    }

    // a click where a point of the design canvas lies at the editor's present scale
    static void clickCanvas (HostView& view, juce::Point<float> point, unsigned button = 1)
    {
        const auto scale = (float) view.window()->childSize().width / (float) canvas::width;
        const auto at = (point * scale).roundToInt();
        view.clickAt (at.x, at.y, button);
    }

    // what the screen shows of the host's window
    juce::Image shotOf (HostView& view)
    {
        const auto* window = view.window();
        const auto size = window->size();
        return veskand::test::grabScreen (display.get(), { window->screenX(), window->screenY(), size.width, size.height });
    }

    // The editor's page switch, seen on the screen: a click on a page's tab changes much of the window.
    float shareAPageSwitchChanges (RunLoop& loop, HostView& view, int page)
    {
        const auto before = shotOf (view);
        clickCanvas (view, canvas::pageButton (page));
        loop.serve (1200);
        return veskand::test::shareChanged (before, shotOf (view));
    }

    static void putInto (EditorState state, RunLoop& loop, HostView& view)
    {
        if (state == EditorState::knobHoldsTheKeys)
            clickCanvas (view, canvas::cutoffKnob);
        if (state == EditorState::menuOpen)
            clickCanvas (view, canvas::cutoffKnob, 3);
        loop.serve (600);
    }

    // the editor's scale keys, pressed after a click on a blank spot gave it the keys
    static void scaleKey (RunLoop& loop, HostView& view, unsigned long key)
    {
        clickCanvas (view, blank);
        loop.serve (200);
        view.key (key, true);
        loop.serve (800);
    }

    // the host's own connection, one for the whole run as a host keeps it
    // A check run once in each kind of host that follows the view's sizes, on an editor freshly
    // opened and brought to scale 1, which goes back to scale 1 when the check is done.
    template <typename Check>
    void inEveryResizingHost (Check check)
    {
        for (auto resizing : { Resizing::comparesFirst, Resizing::followsAtOnce })
        {
            SCOPED_TRACE (resizing == Resizing::comparesFirst ? "compares first" : "follows at once");
            auto& loop = newLoop();
            auto& view = openEditor (loop, 0, 0, resizing);
            scaleKey (loop, view, zeroKey);
            ASSERT_EQ (view.window()->size(), standard);
            check (loop, view);
            scaleKey (loop, view, zeroKey);
            deleteInstance (0);
            views.clear();
            instances.clear();
        }
    }

    Display& display = hostDisplay();
    std::vector<std::unique_ptr<RunLoop>> loops;
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<std::unique_ptr<HostView>> views;
};

// ---------------------------------------------------------------------------------------------
// one run loop for every view

// Ardour hands every plug-in view one run loop: deleting one instance must leave the other's
// editor served.
TEST_F (Vst3ViewHosting, AnInstanceDeletedLeavesTheOtherEditorRegisteredAndAnswering)
{
    for (auto state : { EditorState::plain, EditorState::knobHoldsTheKeys, EditorState::menuOpen })
    {
        SCOPED_TRACE (nameOf (state));
        auto& loop = newLoop();
        openEditor (loop, 0, 0);
        auto& second = openEditor (loop, 0, 900);
        const auto handlers = loop.registeredHandlers();
        ASSERT_EQ (handlers.size(), 1u) << "one handler serves the plug-in's windows";
        const auto registered = loop.registrationsOf (handlers.front());
        ASSERT_GT (registered, 0);

        putInto (state, loop, *views[0]);
        const auto callsBefore = loop.registrationCalls();
        deleteInstance (0);
        EXPECT_EQ (loop.registrationsOf (handlers.front()), registered) << "the editor still open keeps its registrations";
        EXPECT_EQ (loop.registrationCalls(), callsBefore) << "what serves the other editor is left as it is";

        loop.serve (300);
        EXPECT_GT (shareAPageSwitchChanges (loop, second, 3), pageSwitchShare) << "the editor left open answers a click";
        EXPECT_GT (shareAPageSwitchChanges (loop, second, 0), pageSwitchShare);

        deleteInstance (1);
        EXPECT_TRUE (loop.registrations().empty());
        views.clear();
        instances.clear();
    }
}

// Views of three instances opened and closed in several orders: while any is open the loop holds
// the plug-in's registrations, each descriptor once; when none is, nothing of the plug-in's.
TEST_F (Vst3ViewHosting, ViewsThatComeAndGoInAnyOrderKeepTheLoopServingTheOpenOnes)
{
    struct Step
    {
        bool open;
        size_t view;
    };
    const std::vector<std::vector<Step>> orders {
        { { true, 0 }, { true, 1 }, { true, 2 }, { false, 0 }, { false, 1 }, { false, 2 } },
        { { true, 0 }, { true, 1 }, { true, 2 }, { false, 2 }, { false, 1 }, { false, 0 } },
        { { true, 0 }, { true, 1 }, { false, 0 }, { true, 2 }, { false, 1 }, { true, 0 }, { false, 2 }, { false, 0 } },
    };
    for (size_t o = 0; o < orders.size(); ++o)
    {
        SCOPED_TRACE ("order " + std::to_string (o));
        auto& loop = newLoop();
        for (int i = 0; i < 3; ++i)
            instances.push_back (std::make_unique<Instance> (module()));
        views.resize (3);

        size_t descriptors = 0;
        for (size_t s = 0; s < orders[o].size(); ++s)
        {
            SCOPED_TRACE ("step " + std::to_string (s));
            const auto step = orders[o][s];
            auto& view = views[step.view];
            if (step.open)
            {
                view = std::make_unique<HostView> (display, loop, instances[step.view]->createView(), 0, 0);
                ASSERT_TRUE (view->open());
            }
            else
            {
                view->close (false);
                view.reset();
            }
            loop.serve (300);

            const auto anyOpen = std::any_of (views.begin(), views.end(), [] (const auto& v) { return v != nullptr; });
            if (! anyOpen)
            {
                ASSERT_TRUE (loop.registrations().empty());
                continue;
            }
            ASSERT_EQ (loop.registeredHandlers().size(), 1u);
            if (descriptors == 0)
                descriptors = descriptorsOf (loop).size();
            EXPECT_EQ (descriptorsOf (loop).size(), descriptors);
            EXPECT_EQ (loop.registrations().size(), descriptors) << "each descriptor registered once";
        }
        EXPECT_EQ (loop.timerCount(), 0);
        views.clear();
        instances.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// what a removed view leaves behind

// The SDK's example host clears the frame before it removes the view, and its loop takes away one
// registration per call; Ardour removes the view first; a careless host lets go of a view it never
// removed. Two editors share the loop: whatever the order and the loop, the one left keeps its
// registrations, and once it is removed too nothing of the plug-in's stays registered, before the
// host lets go of the view as after (the loop would call a handler the plug-in has freed).
TEST_F (Vst3ViewHosting, ARemovedViewLeavesNothingInTheRunLoop)
{
    enum class Removal
    {
        frameClearedFirst,
        frameClearedAfter,
        letGoWithoutRemoval
    };
    struct Case
    {
        Removal removal;
        Unregistering way;
        const char* name;
    };
    const Case cases[] {
        { Removal::frameClearedFirst, Unregistering::onePerCall, "frame cleared first, one registration per call" },
        { Removal::frameClearedFirst, Unregistering::everyRegistration, "frame cleared first, every registration at once" },
        { Removal::frameClearedAfter, Unregistering::onePerCall, "frame cleared after, one registration per call" },
        { Removal::frameClearedAfter, Unregistering::everyRegistration, "frame cleared after, every registration at once" },
        { Removal::letGoWithoutRemoval, Unregistering::onePerCall, "the first let go of without removal, one registration per call" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (auto state : { EditorState::plain, EditorState::knobHoldsTheKeys, EditorState::menuOpen })
        {
            SCOPED_TRACE (nameOf (state));
            auto& loop = newLoop (c.way);
            auto& first = openEditor (loop, 0, 0);
            auto& second = openEditor (loop, 0, 900);
            const auto registered = loop.registrations().size();
            ASSERT_GT (registered, 0u);

            putInto (state, loop, first);
            if (c.removal == Removal::letGoWithoutRemoval)
                first.releaseView();
            else
                first.close (c.removal == Removal::frameClearedFirst);
            EXPECT_EQ (loop.registrations().size(), registered) << "the second editor keeps its registrations";

            putInto (state, loop, second);
            second.close (c.removal == Removal::frameClearedFirst);
            // a handler left behind may be freed already: the loop must not serve it again
            ASSERT_TRUE (loop.registrations().empty());
            views.clear();
            instances.clear();
            ASSERT_TRUE (loop.registrations().empty());
            EXPECT_EQ (loop.timerCount(), 0);
            loop.serve (200);
        }
    }
}

// A long-lived host of the SDK's kind opens and closes one instance's view again and again, serving
// its loop between: each removal leaves nothing registered, and a view attached again (to the same
// window or a new one) draws and answers.
TEST_F (Vst3ViewHosting, AViewOpenedAndClosedAgainAndAgainLeavesNothingBehind)
{
    auto& loop = newLoop (Unregistering::onePerCall);
    instances.push_back (std::make_unique<Instance> (module()));
    auto& instance = *instances.back();
    ASSERT_TRUE (instance.isValid());
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        views.push_back (std::make_unique<HostView> (display, loop, instance.createView(), 0, 0, Resizing::comparesFirst));
        auto& view = *views.back();
        ASSERT_TRUE (view.open());
        loop.serve (150);
        ASSERT_FALSE (loop.registrations().empty());
        view.close (true);
        ASSERT_TRUE (loop.registrations().empty());
        views.clear();
        loop.serve (50);
    }

    // attached, removed and attached again: to the same window, then to a new one
    views.push_back (std::make_unique<HostView> (display, loop, instance.createView(), 0, 0, Resizing::comparesFirst));
    auto& view = *views.back();
    for (const auto* again : { "first", "same window", "new window" })
    {
        SCOPED_TRACE (again);
        ASSERT_TRUE (view.open());
        loop.serve (1500);
        EXPECT_GT (shareAPageSwitchChanges (loop, view, 3), pageSwitchShare);
        EXPECT_GT (shareAPageSwitchChanges (loop, view, 0), pageSwitchShare);
        view.close (true);
        ASSERT_TRUE (loop.registrations().empty());
        if (std::string (again) == "same window")
            view.forgetWindow();
    }
}

// ---------------------------------------------------------------------------------------------
// sizes

// Every scale the editor chooses itself (its keys, its settings, a drag of its corner) ends as the
// host's window size, in a host that compares the view's size with the request before it follows
// (the SDK's example host) as in one that follows at once (Ardour). Until the host has confirmed a
// size, the view reports the old one.
TEST_F (Vst3ViewHosting, TheHostsWindowFollowsEveryScaleTheEditorChooses)
{
    inEveryResizingHost ([this] (RunLoop& loop, HostView& view)
    {
        struct Step
        {
            unsigned long key;
            Size size;
        };
        auto before = standard;
        for (const auto step : { Step { equalsKey, larger }, Step { equalsKey, largest }, Step { minusKey, larger }, Step { minusKey, standard },
                                 Step { minusKey, smallest }, Step { zeroKey, standard } })
        {
            SCOPED_TRACE (step.size);
            view.requests.clear();
            scaleKey (loop, view, step.key);
            ASSERT_FALSE (view.requests.empty()) << "the editor asks the host for its new size";
            EXPECT_EQ (view.requests.front().asked, step.size);
            EXPECT_EQ (view.requests.front().reportedThen, before) << "the view reports the size the host agreed to";
            EXPECT_EQ (view.window()->size(), step.size);
            EXPECT_EQ (view.window()->childSize(), step.size);
            EXPECT_EQ (view.reportedSize(), step.size);
            before = step.size;
        }

        // the settings' 1.25 tab: the workflow menu's last item opens the settings
        view.requests.clear();
        clickCanvas (view, canvas::menuButton);
        loop.serve (600);
        view.key (upKey);
        view.key (returnKey);
        loop.serve (600);
        clickCanvas (view, canvas::scaleTab (2));
        loop.serve (1000);
        ASSERT_FALSE (view.requests.empty()) << "the settings set the scale";
        EXPECT_EQ (view.requests.front().reportedThen, standard);
        EXPECT_EQ (view.window()->size(), larger);
        EXPECT_EQ (view.window()->childSize(), larger);
        view.key (escapeKey);
        scaleKey (loop, view, zeroKey);

        // the corner resizer dragged a third of the way to the next size and more
        view.requests.clear();
        view.dragAt (standard.width - 6, standard.height - 6, standard.width + 300, standard.height + 200);
        loop.serve (1000);
        ASSERT_FALSE (view.requests.empty());
        EXPECT_EQ (view.requests.front().reportedThen, standard);
        EXPECT_EQ (view.window()->size(), larger);
        EXPECT_EQ (view.window()->childSize(), larger);
    });
}

// A host that sizes its window freely and tells the view: the editor snaps to the nearest scale and
// the host's window follows it there, also when the host compares sizes first.
TEST_F (Vst3ViewHosting, AWindowSizedFreelyEndsAtTheScaleTheEditorSnapsTo)
{
    inEveryResizingHost ([] (RunLoop& loop, HostView& view)
    {
        for (const auto& [free, step] : { std::pair { Size { 1500, 1000 }, larger }, std::pair { Size { 1100, 720 }, smallest },
                                          std::pair { Size { 1900, 1250 }, largest }, std::pair { Size { 1350, 880 }, standard } })
        {
            SCOPED_TRACE (free);
            view.userResize (free, false);
            loop.serve (1000);
            EXPECT_EQ (view.window()->size(), step);
            EXPECT_EQ (view.window()->childSize(), step);
            EXPECT_EQ (view.reportedSize(), step);
        }
    });
}

// A host that asks before it sizes its window gets the size of the scale the editor would snap to,
// so its window only ever takes one of the four sizes and the editor asks for nothing more.
TEST_F (Vst3ViewHosting, ASizeCheckIsAnsweredWithTheSizeTheEditorSnapsTo)
{
    auto& loop = newLoop();
    auto& view = openEditor (loop, 0, 0, Resizing::comparesFirst);
    scaleKey (loop, view, zeroKey);
    for (const auto& [asked, answer] : { std::pair { Size { 1500, 1000 }, larger }, std::pair { Size { 700, 500 }, smallest },
                                         std::pair { Size { 2600, 1800 }, largest }, std::pair { Size { 1332, 878 }, standard },
                                         std::pair { Size { 1998, 1317 }, largest },
                                         std::pair { Size { 1, 1 }, smallest } })
    {
        SCOPED_TRACE (asked);
        EXPECT_EQ (view.checkSize (asked), answer);
        view.requests.clear();
        view.userResize (asked, true);
        loop.serve (800);
        EXPECT_TRUE (view.requests.empty()) << "a size the host checked needs no correction";
        EXPECT_EQ (view.window()->size(), answer);
        EXPECT_EQ (view.window()->childSize(), answer);
        EXPECT_EQ (view.reportedSize(), answer);
    }
    scaleKey (loop, view, zeroKey);
}
} // namespace
} // namespace vst3_view_hosting_tests
