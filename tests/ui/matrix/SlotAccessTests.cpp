/*
 * Checks the functions that read and write the modulation matrix through the processor's
 * parameters: searching for routes, adding one, clearing a destination and setting single values.
 * Slots and targets count from 1, a slot search gives 0 when it finds nothing, and a slot whose
 * source is 0 is off. Tests lay out slots, make their calls and read the matrix back. Where writes
 * matter, a GestureLog made after the layout shows which parameters were written, in what order,
 * and whether gestures were paired.
 */
#include "support/GestureLog.h"
#include "ui/support/MatrixFixture.h"

using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
namespace dest = veskand::test::dest;
namespace src = veskand::test::src;

namespace
{
// Adds nothing to MatrixFixture; it names the suite and is the type the layout functions take.
class SlotAccess : public veskand::test::MatrixFixture
{
};
} // namespace

TEST_F (SlotAccess, ARouteGoesWhereTheMatrixHasRoomAndWritesOnlyWhatItMust)
{
    struct Case
    {
        const char* name;
        std::function<void (SlotAccess&)> layout;
        int expectSlot, expectTarget;
        // Compared as a whole, so a missing id, an extra one or a different order fails the row.
        juce::StringArray expectWrites;
    };
    // The rows fix the order of choice for LFO 1 to the cutoff. Slots of that source are tried
    // from the lowest, and one serves if it has the route already or a free target; only when none
    // serves is the first slot without a source taken.
    const std::vector<Case> cases {
        { "empty matrix: slot 1", [] (SlotAccess&) {}, 1, 1, { "mod1Source", "mod1Target1Dest", "mod1Target1Depth" } },
        { "slot 1 holds another source: the first empty slot", [] (SlotAccess& t) { t.setSlot (1, src::velocity); },
          2, 1, { "mod2Source", "mod2Target1Dest", "mod2Target1Depth" } },
        { "the source has a slot: its next free target",
          [] (SlotAccess& t) { t.setSlot (3, src::lfo1, { { dest::drive, 0.5f } }); }, 3, 2, { "mod3Target2Dest", "mod3Target2Depth" } },
        { "a slot of the source wins over an earlier empty slot",
          [] (SlotAccess& t) { t.setSlot (4, src::lfo1, { { dest::drive, 0.5f } }); }, 4, 2, { "mod4Target2Dest", "mod4Target2Depth" } },
        { "a full slot of the source passes to its next slot",
          [] (SlotAccess& t)
          {
              // Eight targets use up slot 1, so the search has to go on to slot 5 and not stop at
              // the source's first slot.
              t.setSlot (1, src::lfo1, { { 20, 0.1f }, { 21, 0.1f }, { 22, 0.1f }, { 23, 0.1f }, { 24, 0.1f }, { 25, 0.1f }, { 26, 0.1f }, { 27, 0.1f } });
              t.setSlot (5, src::lfo1, { { dest::drive, 0.5f } });
          },
          5, 2, { "mod5Target2Dest", "mod5Target2Depth" } },
        { "the lower slot of the source takes it even when a later one has the route",
          [] (SlotAccess& t)
          {
              // Slot 1 has a free target and is reached before slot 2, where the route already
              // exists. The cutoff therefore ends up with two routes from LFO 1, one in each slot.
              t.setSlot (1, src::lfo1, { { dest::drive, 0.5f } });
              t.setSlot (2, src::lfo1, { { dest::cutoff, 0.5f } });
          },
          1, 2, { "mod1Target2Dest", "mod1Target2Depth" } },
        { "a silent route is raised", [] (SlotAccess& t) { t.setSlot (2, src::lfo1, { { dest::drive, 0.3f }, { dest::cutoff, 0.0005f } }); },
          2, 2, { "mod2Target2Depth" } },
        { "an audible route is left as it is", [] (SlotAccess& t) { t.setSlot (2, src::lfo1, { { dest::cutoff, -0.2f } }); }, 2, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearMatrix();
        c.layout (*this);
        // Needed for the row that writes nothing, where the depth of -0.2 has to stay as it was.
        const auto before = depth (c.expectSlot, c.expectTarget);
        GestureLog log (processor);

        // True means the route is there afterwards, so the call also succeeds in the last row,
        // where it writes nothing.
        EXPECT_TRUE (routeSourceToDestination (processor, src::lfo1, dest::cutoff));

        EXPECT_EQ (log.writtenIds(), c.expectWrites);
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
        EXPECT_EQ (source (c.expectSlot), src::lfo1);
        EXPECT_EQ (destination (c.expectSlot, c.expectTarget), dest::cutoff);
        const auto expectedDepth = c.expectWrites.isEmpty() ? before : newRouteDepth;
        EXPECT_NEAR (depth (c.expectSlot, c.expectTarget), expectedDepth, 1e-6f);
        // Finds the lowest slot with the route, which is slot 1 in the row where slot 2 has it
        // too.
        EXPECT_EQ (findModSlot (processor, src::lfo1, dest::cutoff), c.expectSlot);
    }
}

TEST_F (SlotAccess, NoRoomMeansNothingIsWrittenAndTheRoomCheckAgrees)
{
    fillAllSlots();
    const auto before = snapshot();
    GestureLog log (processor);

    EXPECT_FALSE (hasRoomForRoute (tree(), src::lfo1 + 4, dest::cutoff)) << "source 9 has no slot and no slot is off";
    EXPECT_FALSE (assignSourceToDestination (tree(), src::lfo1 + 4, dest::cutoff));
    EXPECT_TRUE (log.events.empty());
    EXPECT_TRUE (snapshot() == before);

    // source 5 holds slot 5, which has free targets
    EXPECT_TRUE (hasRoomForRoute (tree(), src::lfo1, dest::cutoff));
    EXPECT_TRUE (hasRoomForRoute (tree(), src::lfo1, dest::resonance)) << "the route already exists";

    // Source 0 and destination 0 stand for none, and a negative source is out of range. Both
    // functions have to refuse them, although LFO 1 to the cutoff itself would fit.
    for (auto [s, d] : { std::pair { 0, dest::cutoff }, { src::lfo1, 0 }, { -1, dest::cutoff } })
    {
        EXPECT_FALSE (assignSourceToDestination (tree(), s, d)) << s << " -> " << d;
        EXPECT_FALSE (hasRoomForRoute (tree(), s, d));
    }
    // Covers every call above: refusals and room checks open no gesture, not even an empty one.
    EXPECT_TRUE (log.events.empty());
}

TEST_F (SlotAccess, ASlotTakenAfreshKeepsNothingOfItsEarlierUse)
{
    // slot 2 was switched off on the matrix page with its targets, mode and curve left behind
    setSlot (1, src::velocity);
    // Source 0 makes this the first slot that is off, since velocity holds slot 1. The empty third
    // target leaves a gap before the resonance, so a clean-up that stopped at the first empty
    // target would miss the fourth.
    setSlot (2, 0, { { dest::drive, 0.5f }, { dest::amp, 0.4f }, { 0, 0.0f }, { dest::resonance, -0.3f } });
    // Mode and curve are set away from 0, so that the checks below can tell a reset from a value
    // never touched.
    setPlain (matrixModeId (2), 2.0f);
    setPlain (matrixCurveId (2), 1.0f);
    GestureLog log (processor);

    ASSERT_TRUE (routeSourceToDestination (processor, src::lfo1, dest::cutoff));

    EXPECT_EQ (source (2), src::lfo1);
    EXPECT_EQ (mode (2), 0) << "up";
    EXPECT_EQ (curve (2), 0) << "linear";
    EXPECT_EQ (destination (2, 1), dest::cutoff);
    EXPECT_NEAR (depth (2, 1), newRouteDepth, 1e-6f);
    // Starts at 2 because target 1 now holds the new route.
    for (int j = 2; j <= targetsPerSlot; ++j)
        EXPECT_EQ (destination (2, j), 0) << "target " << j << " would have become a route of LFO 1";
    EXPECT_EQ (firstSlotForDestination (processor, dest::amp), 0);
    EXPECT_TRUE (log.pairingFaults().empty());
    // The ids are listed in order of writing, so a lower index means an earlier write.
    EXPECT_LT (log.writtenIds().indexOf ("mod2Target2Dest"), log.writtenIds().indexOf ("mod2Source"))
        << "the leftovers go before the source is switched on, so no block plays them";
}

TEST_F (SlotAccess, RemovingADestinationClearsItsRoutesAndFreesSlotsLeftEmpty)
{
    setSlot (3, src::lfo1, { { dest::drive, 0.5f }, { dest::cutoff, 0.4f } });
    setSlot (5, src::velocity, { { dest::cutoff, -0.6f } });
    // The same destination twice in one slot: both targets have to be cleared before the slot
    // counts as empty.
    setSlot (6, src::key, { { dest::cutoff, 0.2f }, { dest::cutoff, 0.1f } });
    setSlot (7, src::modwheel);
    GestureLog log (processor);

    clearDestination (processor, dest::cutoff);

    EXPECT_EQ (firstSlotForDestination (processor, dest::cutoff), 0);
    EXPECT_EQ (source (3), src::lfo1) << "slot 3 still routes the drive";
    EXPECT_EQ (destination (3, 1), dest::drive);
    EXPECT_NEAR (depth (3, 1), 0.5f, 1e-6f);
    // The destination and its depth are both cleared, so no old depth waits for the next route
    // placed in this target.
    EXPECT_EQ (destination (3, 2), 0);
    EXPECT_NEAR (depth (3, 2), 0.0f, 1e-6f);
    for (int slot : { 5, 6 })
    {
        EXPECT_EQ (source (slot), 0) << "slot " << slot << " lost its last route: no source routed nowhere";
        for (int j = 1; j <= targetsPerSlot; ++j)
        {
            EXPECT_EQ (destination (slot, j), 0);
            EXPECT_NEAR (depth (slot, j), 0.0f, 1e-6f);
        }
    }
    EXPECT_EQ (source (7), src::modwheel) << "a slot this removal did not touch keeps its source";
    EXPECT_TRUE (log.pairingFaults().empty());

    // the freed slots take the next route
    EXPECT_TRUE (routeSourceToDestination (processor, src::dcw1, dest::amp));
    // Slot 1 has been off from the start and is the lowest such slot, so it comes before the freed
    // slots 5 and 6.
    EXPECT_EQ (findModSlot (processor, src::dcw1, dest::amp), 1);
}

TEST_F (SlotAccess, SearchesFindTheLowestMatchAndIgnoreSlotsWithoutASource)
{
    // A leftover target in a slot that is off. Searches for routes have to pass over it, although
    // it is the lowest match by destination.
    setSlot (1, 0, { { dest::cutoff, 0.9f } });
    setSlot (2, src::velocity, { { dest::drive, 0.1f } });
    setSlot (4, src::lfo1, { { dest::drive, 0.2f }, { dest::cutoff, -0.4f } });
    setSlot (6, src::velocity, { { dest::cutoff, 0.7f } });

    // Slot 1 has no source and slot 2 routes only the drive, so slot 4 is the first real route.
    EXPECT_EQ (firstSlotForDestination (processor, dest::cutoff), 4);
    EXPECT_EQ (targetIndexForDestination (processor, 4, dest::cutoff), 2);
    EXPECT_EQ (targetIndexForDestination (processor, 1, dest::cutoff), 1) << "looks at no source";
    // Velocity also holds slot 2, but without the cutoff there; source and destination have to
    // match in the same slot.
    EXPECT_EQ (findModSlot (processor, src::velocity, dest::cutoff), 6);
    EXPECT_EQ (findModSlot (processor, src::key, dest::cutoff), 0);

    // This lookup goes by source and destination and gives slot 6, while
    // depthParameterForDestination takes any source and gives slot 4.
    auto* routed = routeDepthParameter (processor, src::velocity, dest::cutoff);
    ASSERT_NE (routed, nullptr);
    EXPECT_EQ (routed->paramID, "mod6Target1Depth");
    auto* first = depthParameterForDestination (processor, dest::cutoff);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->paramID, "mod4Target2Depth");
    // The sign is kept here; taking the magnitude is left to the modulation hooks.
    EXPECT_NEAR (depthOf (*first), -0.4f, 1e-6f);
    EXPECT_EQ (depthParameterForDestination (processor, dest::amp), nullptr);
    // Other sources route the drive, but the key source does not, so there is no parameter to
    // return.
    EXPECT_EQ (routeDepthParameter (processor, src::key, dest::drive), nullptr);
}

TEST_F (SlotAccess, WritersOpenAGestureOnlyWhenTheyWrite)
{
    GestureLog log (processor);
    setChoiceIndex (tree(), "mod1Source", 0);
    EXPECT_TRUE (log.events.empty()) << "the index is already current";
    // A parameter that is not a choice and an id that does not exist are both ignored, with no
    // gesture opened.
    setChoiceIndex (tree(), "filterCutoff", 1);
    setChoiceIndex (tree(), "noSuchParameter", 1);
    EXPECT_TRUE (log.events.empty());

    // Unlike setChoiceIndex, this does not compare with the current value first.
    setParameterValue (tree(), "mod1Target1Depth", 0.0f);
    EXPECT_EQ (log.count ("mod1Target1Depth", GestureLog::Kind::write), 1) << "an unchanged value is still written";

    setParameterValue (tree(), "mod1Target1Depth", 7.0f);
    EXPECT_NEAR (depth (1, 1), 1.0f, 1e-6f) << "limited to the range";
    // An index past the end is limited to the last choice, so 99 becomes 16.
    setChoiceIndex (tree(), "mod2Source", 99);
    EXPECT_EQ (source (2), 16) << "the last source";
    EXPECT_TRUE (log.pairingFaults().empty());

    // An index of -1 cannot be mistaken for a choice, whereas parameterValue gives 0 for an
    // unknown id, which a real parameter may also hold.
    EXPECT_EQ (choiceIndex (tree(), "noSuchParameter"), -1);
    EXPECT_EQ (choiceIndex (tree(), "filterCutoff"), -1) << "not a choice";
    EXPECT_EQ (parameterValue (tree(), "noSuchParameter"), 0.0f);
    setPlain ("filterCutoff", 450.0f);
    // Reads back 450 and not a value from 0 to 1; the tolerance leaves room for rounding in the
    // conversion.
    EXPECT_NEAR (parameterValue (processor, "filterCutoff"), 450.0f, 0.5f) << "in its own units";
}
