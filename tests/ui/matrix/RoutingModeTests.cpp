/*
 * Checks routing mode, in which dragging a knob sets the depth of one source's route to that
 * knob's destination. Some tests call the hooks from makeRoutingModeHooks in a knob's order of
 * begin, depths and end: the first depth makes the route if there is none, and later ones only
 * write its depth. Others enter the mode through the window's registry, which keeps the routing
 * source and the knobs taking part. Logs and snapshots show what was written and that each begin
 * has its end.
 */
#include "support/GestureLog.h"
#include "ui/ThemePalette.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/support/MatrixFixture.h"
#include "ui/support/RegistryWindow.h"

using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
using veskand::test::RegistryWindow;
using veskand::ui::ThemePalette;
namespace dest = veskand::test::dest;
namespace src = veskand::test::src;

namespace
{
class RoutingMode : public veskand::test::MatrixFixture
{
protected:
    // One drag as a knob in routing mode makes it: begin, the moves, end.
    void drag (RoutingModeHooks& h, std::initializer_list<float> depths)
    {
        h.beginDepthGesture();
        for (auto d : depths)
            h.setDepth (d);
        h.endDepthGesture();
    }

    // Owns the registry that enterRoutingMode and cancelRoutingMode work on. As a fixture member
    // it outlives the knobs a test creates locally.
    RegistryWindow window;
};
} // namespace

TEST_F (RoutingMode, TheFirstChangeMakesTheRouteAndEveryWriteLiesInOneGesture)
{
    struct Case
    {
        const char* name;
        std::function<void (RoutingMode&)> layout;
        float dragTo;
        int slot, target;
        // The ids in order of writing, each listed once although a drag writes the depth
        // repeatedly.
        juce::StringArray writes;
    };
    const std::vector<Case> cases {
        { "no route yet: a new slot, then the dragged depth", [] (RoutingMode&) {}, 0.6f, 1, 1,
          { "mod1Source", "mod1Target1Dest", "mod1Target1Depth" } },
        { "a negative drag keeps its sign", [] (RoutingMode&) {}, -0.8f, 1, 1, { "mod1Source", "mod1Target1Dest", "mod1Target1Depth" } },
        { "the source's slot takes the destination as its next target",
          [] (RoutingMode& t) { t.setSlot (2, src::lfo1, { { dest::cutoff, 0.3f } }); }, 0.5f, 2, 2,
          { "mod2Target2Dest", "mod2Target2Depth" } },
        { "a routed destination: only its depth", [] (RoutingMode& t) { t.setSlot (3, src::lfo1, { { dest::drive, -0.2f } }); },
          0.7f, 3, 1, { "mod3Target1Depth" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The rows share one processor, so each starts from a cleared matrix.
        clearMatrix();
        c.layout (*this);
        // Only the third row has a route here, the cutoff at 0.3, which sits beside the new target
        // and must not move.
        const auto cutoffBefore = depth (2, 1);
        GestureLog log (processor);
        auto h = makeRoutingModeHooks (processor, src::lfo1, dest::drive);
        const auto startDepth = h.getDepth();

        // The first move, 0.1, makes the route if needed and the second writes the row's final
        // depth. In the first row, source, destination and depth of slot 1 are written, then 0.6
        // goes to the same depth parameter.
        drag (h, { 0.1f, c.dragTo });

        EXPECT_EQ (log.writtenIds(), c.writes);
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        EXPECT_EQ (source (c.slot), src::lfo1);
        EXPECT_EQ (destination (c.slot, c.target), dest::drive);
        EXPECT_NEAR (depth (c.slot, c.target), c.dragTo, 1e-6f);
        // Signed, unlike getDepth of the modulation hooks, which gives the magnitude: the second
        // row reads -0.8.
        EXPECT_NEAR (h.getDepth(), c.dragTo, 1e-6f);
        EXPECT_NEAR (depth (2, 1), cutoffBefore, 1e-6f) << "other routes keep their depth";
        // A single written id marks the row whose route was there before the drag.
        if (c.writes.size() == 1)
            EXPECT_NEAR (startDepth, -0.2f, 1e-6f) << "a routed destination starts from its signed depth";
        else
            EXPECT_EQ (startDepth, 0.0f);
    }
}

TEST_F (RoutingMode, ARoutedDestinationChangesOnlyTheRoutingSourcesRoute)
{
    // Velocity reaches the cutoff from a lower slot. A search by destination alone would stop at
    // slot 1; the drag has to find LFO 1's route, target 2 of slot 2.
    setSlot (1, src::velocity, { { dest::cutoff, 0.5f } });
    setSlot (2, src::lfo1, { { dest::drive, 0.3f }, { dest::cutoff, 0.2f } });
    const auto before = snapshot();
    auto h = makeRoutingModeHooks (processor, src::lfo1, dest::cutoff);

    drag (h, { 0.4f, -0.6f });

    EXPECT_NEAR (depth (2, 2), -0.6f, 1e-6f);
    auto after = snapshot();
    const auto changed = modTargetDepthId (2, 2);
    // Cuts the changed depth's entry, from its id through the next space, out of both snapshots.
    // The rest has to match, so a change to any other value in the snapshot fails here.
    EXPECT_EQ (before.replace (before.fromFirstOccurrenceOf (changed, true, false).upToFirstOccurrenceOf (" ", true, false), ""),
               after.replace (after.fromFirstOccurrenceOf (changed, true, false).upToFirstOccurrenceOf (" ", true, false), ""));
}

TEST_F (RoutingMode, AFullMatrixRefusesTheDragOnceWithANoticeAndWritesNothing)
{
    fillAllSlots();
    varrin::widgets::Knob knob { 0, false, false };
    window.addAndMakeVisible (knob);
    const auto before = snapshot();
    GestureLog log (processor);
    // This source holds no slot and fillAllSlots leaves none off, so the drag has nowhere to make
    // a route.
    auto h = makeRoutingModeHooks (processor, src::lfo1 + 4, dest::cutoff, &knob);

    drag (h, { 0.2f, 0.4f, 0.6f });

    EXPECT_TRUE (snapshot() == before);
    // Not even an empty begin and end may reach the host when the drag is refused.
    EXPECT_TRUE (log.events.empty());
    auto* notice = findRouteNotice (knob);
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getTitle(), noRoomText (src::lfo1 + 4));
    EXPECT_EQ (h.getDepth(), 0.0f);
}

TEST_F (RoutingMode, LeavingOrClosingMidDragEndsTheGestureOnce)
{
    for (bool closeEditor : { false, true })
    {
        SCOPED_TRACE (closeEditor ? "the knob goes mid-drag" : "routing mode is left mid-drag");
        clearMatrix();
        GestureLog log (processor);
        // Held by pointer so that one pass can destroy it in the middle of the drag.
        auto knob = std::make_unique<varrin::widgets::Knob> (0, false, false);
        window.addAndMakeVisible (*knob);
        window.registry.knobs = { { knob.get(), dest::cutoff } };
        enterRoutingMode (processor, src::lfo1, window.registry);
        ASSERT_TRUE (knob->isRoutingMode());

        // what the knob does on a press and one move
        auto h = makeRoutingModeHooks (processor, src::lfo1, dest::cutoff, knob.get());
        knob->enterRoutingMode (src::lfo1, {}, h.getDepth, h.beginDepthGesture, h.setDepth, h.endDepthGesture);
        // Drops the test's own hooks, so that nothing held here keeps the gesture open once the
        // knob lets go of its set.
        h = {};
        juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier,
                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, knob.get(), knob.get(), juce::Time::getCurrentTime(),
                                { 20.0f, 20.0f }, juce::Time::getCurrentTime(), 1, false);
        knob->mouseDown (press);
        // From y 20 to y -10 is 30 px up, which at 0.01 per pixel gives the depth of 0.3 checked
        // below.
        knob->mouseDrag (press.withNewPosition (juce::Point<float> (20.0f, -10.0f)));
        // Without an open drag, the checks below would say nothing about how one is ended.
        ASSERT_TRUE (knob->isDepthDragActive());

        if (closeEditor)
            knob.reset();
        else
            cancelRoutingMode (window.registry);

        EXPECT_EQ (findModSlot (processor, src::lfo1, dest::cutoff), 1);
        EXPECT_NEAR (depth (1, 1), 0.3f, 1e-6f) << "30 px up from depth 0";
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        EXPECT_EQ (log.count ("mod1Target1Depth", GestureLog::Kind::end), 2) << "the new route's write, then the drag";
        if (knob != nullptr)
        {
            EXPECT_EQ (window.registry.routingSource, 0);
            EXPECT_FALSE (knob->isRoutingMode());
        }
        // In the closing pass nothing has cancelled the mode yet, so this leaves it with the knob
        // already gone. In the other pass it is a repeated cancel.
        cancelRoutingMode (window.registry);
    }
}

TEST_F (RoutingMode, EntryTakesTheLiveRegisteredKnobsOnlyAndSwitchesSourcesInPlace)
{
    varrin::widgets::Knob cutoff { 0, false, false }, unrouted { 0, false, false };
    varrin::widgets::ScrubField field { 2, false };
    auto gone = std::make_unique<varrin::widgets::Knob> (0, false, false);
    // One live knob with a destination, one about to be destroyed, and one with destination 0,
    // which stands for none. Only the first may remain after entry.
    window.registry.knobs = { { &cutoff, dest::cutoff }, { gone.get(), dest::drive }, { &unrouted, 0 } };
    window.registry.scrubFields = { { &field, dest::amp } };
    gone.reset();

    enterRoutingMode (processor, src::lfo1, window.registry);
    EXPECT_EQ (window.registry.routingSource, src::lfo1);
    EXPECT_TRUE (cutoff.isRoutingMode());
    EXPECT_FALSE (unrouted.isRoutingMode());
    EXPECT_EQ (window.registry.knobs.size(), 1u) << "dead and unrouted entries are dropped on entry";
    EXPECT_EQ (window.registry.scrubFields.size(), 1u) << "scrub fields take no part";
    EXPECT_NE (cutoff.getTooltip().indexOf ("Routing mode - drag to set depth, Esc to exit"), -1);

    // Entered again with no cancel in between, as when the user picks another source.
    enterRoutingMode (processor, src::velocity, window.registry);
    EXPECT_EQ (window.registry.routingSource, src::velocity);
    EXPECT_TRUE (cutoff.isRoutingMode()) << "switched without leaving";

    // Source 0 stands for no source, so entering with it leaves the mode.
    enterRoutingMode (processor, 0, window.registry);
    EXPECT_EQ (window.registry.routingSource, 0);
    EXPECT_FALSE (cutoff.isRoutingMode());
}
