/*
 * Checks how a knob or scrub field shows and edits the modulation routed to its destination,
 * against the fixture's processor and a window with its own registry. A test lays out matrix slots
 * or macro targets, then calls the hooks from makeModulationHooks directly or wires a control and
 * drives it by menu results. The hooks look up routes when they run, so the matrix may change
 * after they are made. A GestureLog is made after the layout, which keeps the setup's writes out
 * of it. Changes from another thread reach a control only once messages are pumped.
 */
#include "support/GestureLog.h"
#include "ui/ThemePalette.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/ModSources.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/support/MatrixFixture.h"
#include "ui/support/RegistryWindow.h"

#include <thread>

using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
using veskand::test::pumpMessages;
using veskand::test::RegistryWindow;
using veskand::ui::ThemePalette;
namespace dest = veskand::test::dest;
namespace src = veskand::test::src;

namespace
{
class ControlWiring : public veskand::test::MatrixFixture
{
protected:
    void SetUp() override
    {
        MatrixFixture::SetUp();
        window.addAndMakeVisible (knob);
        knob.setBounds (40, 40, 44, 96);
        window.addAndMakeVisible (field);
        field.setBounds (200, 40, 96, 22);
    }

    // Declared before the controls, so it is destroyed after them and each control leaves a parent
    // that still exists.
    RegistryWindow window;
    varrin::widgets::Knob knob { 0, false, false };
    varrin::widgets::ScrubField field { 2, false };
};

// The two bytes are one non-ASCII character, which juce::String's plain char constructor does not
// read as UTF-8.
const juce::String dot = juce::String::fromUTF8 ("\xc2\xb7");
} // namespace

TEST_F (ControlWiring, HooksDescribeTheFirstNamedRouteAndEditItsMagnitude)
{
    // Three slots reach the cutoff: 0.5 in slot 2, -0.4 as the second target of slot 3, and 0.25
    // in slot 6. The tooltip passes over slot 2 and shows 40 % from slot 3, while colour and depth
    // come from slot 2.
    setSlot (2, src::filterEnv, { { dest::cutoff, 0.5f } });
    setSlot (3, src::lfo1, { { dest::drive, 0.1f }, { dest::cutoff, -0.4f } });
    setSlot (6, src::velocity, { { dest::cutoff, 0.25f } });
    auto h = makeModulationHooks (processor, dest::cutoff, &knob);

    EXPECT_EQ (h.tooltip(), "Modulating: LFO 1 " + dot + " +40 %") << "the filter envelope is not a named source";
    EXPECT_EQ (modulationColourForDestination (processor, dest::cutoff), ThemePalette::accentModRing)
        << "colour, depth and tooltip follow different rules: colour takes the first slot of any source";
    EXPECT_FLOAT_EQ (h.getDepth(), 0.5f) << "the first slot routing the cutoff";

    // One overlay per route, in slot order: slots 2, 3 and 6 give entries 0, 1 and 2.
    const auto overlays = h.overlays();
    ASSERT_EQ (overlays.size(), 3u);
    EXPECT_EQ (overlays[0].colour, ThemePalette::accentModRing);
    EXPECT_EQ (overlays[1].colour, ThemePalette::sourceLfo1);
    EXPECT_NEAR (overlays[1].depth, 0.4f, 1e-6f) << "matrix rings show the magnitude";
    EXPECT_EQ (overlays[2].colour, ThemePalette::sourceVelocity);
    for (const auto& o : overlays)
        EXPECT_EQ (o.band, 0);

    setSlot (2, 0);
    EXPECT_FLOAT_EQ (h.getDepth(), 0.4f) << "slot 2 lost its source; looked up when the hook runs";
    GestureLog log (processor);
    h.beginDepthGesture();
    h.setDepth (-0.7f);
    h.setDepth (1.6f);
    h.endDepthGesture();
    // With slot 2 off, the drag goes to slot 3's second target. The last write wins: 1.6 is cut to
    // 1, so the route that stood at -0.4 ends up positive.
    EXPECT_NEAR (depth (3, 2), 1.0f, 1e-6f) << "positive, limited to 1";
    // Two setDepth calls give one id, so this shows which parameter was touched; the begin count
    // shows that both calls share one gesture.
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "mod3Target2Depth" });
    EXPECT_EQ (log.count ("mod3Target2Depth", GestureLog::Kind::begin), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (ControlWiring, MacroTargetsShowAsSignedOuterSegmentsScaledByTheMacro)
{
    setPlain (macroTargetDestId (2, 3), (float) dest::cutoff);
    setPlain (macroTargetDepthId (2, 3), -0.5f);
    // The segment's depth is the target depth times the macro value, sign kept: -0.5 * 0.5 =
    // -0.25, and a macro at 0 gives 0.
    for (auto [value, expected] : { std::pair { 0.5f, -0.25f }, { 0.0f, 0.0f } })
    {
        // The macro is index 1 in this call but number 2 in the parameter ids.
        processor.setMacroValue (1, value, 0);
        processor.setMacroValue (1, value, 2);
        const auto overlays = modulationOverlaysFor (processor, dest::cutoff);
        ASSERT_EQ (overlays.size(), 1u) << "listed even at macro value 0";
        // Band 1 sets macro segments apart from matrix routes, which use band 0.
        EXPECT_EQ (overlays[0].band, 1);
        EXPECT_EQ (overlays[0].colour, ThemePalette::accentModRing) << "macro 2's colour";
        EXPECT_NEAR (overlays[0].depth, expected, 1e-6f);
    }
    // The last pass left the macro at 0, so a macro target counts as modulation even while it
    // moves nothing. The tooltip does not list it.
    EXPECT_TRUE (isDestinationModulated (processor, dest::cutoff));
    EXPECT_FALSE (isDestinationModulated (processor, dest::drive));
    EXPECT_EQ (modulationTooltip (processor, dest::cutoff), "");
}

TEST_F (ControlWiring, AWiredKnobIsRegisteredOnceAndFollowsItsLatestDestination)
{
    // Only the hertz destination has a route, so the knob has to turn from unmodulated to
    // modulated at the second wiring. State kept from the first would show up here.
    setSlot (1, src::key, { { dest::osc2DetuneHz, 0.3f } });
    wireKnob (knob, processor, "osc2Detune", dest::osc2Detune);
    EXPECT_TRUE (knob.isModulatable());
    EXPECT_FALSE (knob.isModulated());
    wireKnob (knob, processor, "osc2DetuneHz", dest::osc2DetuneHz);
    EXPECT_TRUE (knob.isModulated());

    // The second wiring replaces the knob's entry; an extra one would keep the knob registered for
    // a destination it no longer controls.
    ASSERT_EQ (window.registry.knobs.size(), 1u);
    EXPECT_EQ (window.registry.knobs[0].destination, dest::osc2DetuneHz);
    EXPECT_NE (knob.getTooltip().indexOf ("Modulating: Key"), -1) << knob.getTooltip();

    wireScrubField (field, processor, "filterCutoff", dest::cutoff);
    wireScrubField (field, processor, "filterCutoff", dest::cutoff);
    EXPECT_EQ (window.registry.scrubFields.size(), 1u);
    EXPECT_EQ (window.registry.knobs.size(), 1u);
}

TEST_F (ControlWiring, RemoveModulationTakesEveryRouteToTheDestinationAndNothingElse)
{
    setSlot (3, src::lfo1, { { dest::cutoff, 0.4f }, { dest::drive, 0.3f } });
    setSlot (6, src::velocity, { { dest::cutoff, 0.2f } });
    auto h = makeModulationHooks (processor, dest::cutoff, &knob);
    GestureLog log (processor);

    h.clearModulation();

    // Slots count from 1, so 0 means that no slot routes the destination.
    EXPECT_EQ (firstSlotForDestination (processor, dest::cutoff), 0);
    EXPECT_EQ (findModSlot (processor, src::lfo1, dest::drive), 3);
    // The drive is still at target 2: clearing target 1 leaves a gap, and later targets do not
    // move up.
    EXPECT_NEAR (depth (3, 2), 0.3f, 1e-6f);
    EXPECT_EQ (source (6), 0) << "its only route went";
    EXPECT_TRUE (log.pairingFaults().empty());
    // The hooks outlive the routes they describe and fall back to empty text, depth 0 and a
    // transparent colour.
    EXPECT_EQ (h.tooltip(), "");
    EXPECT_EQ (h.getDepth(), 0.0f);
    EXPECT_EQ (h.modulationColour(), juce::Colours::transparentBlack);
}

TEST_F (ControlWiring, ADepthGestureLeftOpenEndsWhenTheControlGoes)
{
    setSlot (1, src::lfo1, { { dest::cutoff, 0.4f } });
    GestureLog log (processor);
    {
        // The inner scope destroys the hooks while their gesture is open. That has to send the
        // missing end, or the host would go on treating the parameter as held.
        auto h = makeModulationHooks (processor, dest::cutoff, &knob);
        h.beginDepthGesture();
        h.setDepth (0.6f);
        // the editor closes mid-drag: the hooks go without an end
    }
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_EQ (log.count ("mod1Target1Depth", GestureLog::Kind::end), 1);

    log.clear();
    auto h = makeModulationHooks (processor, dest::cutoff, &knob);
    h.setDepth (0.2f); // a write with no bracket is a gesture of its own
    h.endDepthGesture(); // an end without a begin is dropped
    h.beginDepthGesture();
    // the route moves to target 2 under the drag; the drag stays on the parameter it began on
    setPlain (modTargetDestId (1, 1), (float) dest::drive);
    // A lookup by destination would now give target 2, yet 0.9 has to land on target 1, which
    // feeds the drive. Changing parameter mid-drag would end a gesture on one that never began it.
    setPlain (modTargetDestId (1, 2), (float) dest::cutoff);
    h.setDepth (0.9f);
    h.endDepthGesture();
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_NEAR (depth (1, 1), 0.9f, 1e-6f);
    EXPECT_EQ (log.count ("mod1Target2Depth", GestureLog::Kind::write), 0);
}

TEST_F (ControlWiring, NoRoomForARouteChangesNothingAndSaysWhyAtTheControl)
{
    fillAllSlots();
    // All eight targets of LFO 1's slot are in use and no other slot is off, so there is neither a
    // free target nor a free slot.
    setSlot (5, src::lfo1, { { 20, 0.1f }, { 21, 0.1f }, { 22, 0.1f }, { 23, 0.1f }, { 24, 0.1f }, { 25, 0.1f }, { 26, 0.1f }, { 27, 0.1f } });
    wireKnob (knob, processor, "filterCutoff", dest::cutoff);
    const auto before = snapshot();

    auto h = makeModulationHooks (processor, dest::cutoff, &knob);
    EXPECT_FALSE (h.acceptSource (src::lfo1));
    EXPECT_TRUE (snapshot() == before);
    auto* notice = findRouteNotice (knob);
    ASSERT_NE (notice, nullptr) << "the user sees why nothing happened";
    EXPECT_EQ (notice->getTitle(), noRoomText (src::lfo1));
    EXPECT_NE (notice->getTitle().indexOf ("LFO 1"), -1);

    // "Modulate from" marks the knob modulated before the hook's answer; the flag comes back
    knob.handleMenuResult (101 + 4);
    EXPECT_TRUE (snapshot() == before);
    // The modulated flag is put right through the message queue, so it can be checked only after
    // pumping.
    pumpMessages();
    EXPECT_FALSE (knob.isModulated());
    // Knob, field and one notice make three: the second refusal added no further notice.
    EXPECT_EQ (window.getNumChildComponents(), 3) << "one notice at a time";
}

TEST_F (ControlWiring, MidiLearnFollowsTheProcessorAndRevealReachesTheControlsOwnEditor)
{
    wireKnob (knob, processor, "filterCutoff", dest::cutoff);
    knob.handleMenuResult (2);
    EXPECT_TRUE (processor.isMidiLearnArmed ("filterCutoff"));
    EXPECT_TRUE (knob.isMidiLearnArmed());
    knob.handleMenuResult (2);
    EXPECT_FALSE (processor.isMidiLearnArmed ("filterCutoff"));
    EXPECT_FALSE (knob.isMidiLearnArmed());

    processor.armMidiLearn ("filterCutoff");
    processor.cancelMidiLearn(); // learned and disarmed elsewhere while the knob still blinks
    // Makes the knob's flag disagree with the processor. Toggling by the flag would disarm; going
    // by the processor, which is not armed, it arms.
    knob.setMidiLearnArmed (true);
    knob.handleMenuResult (2);
    EXPECT_TRUE (processor.isMidiLearnArmed ("filterCutoff")) << "the processor's state decides";

    knob.handleMenuResult (7); // no callback installed: nothing
    std::vector<int> opened;
    RegistryWindow other; // a second editor made current later must not receive it
    // Keeps the destination, or -1 if the other window is called, so a single cutoff entry proves
    // both the right window and a single call.
    window.registry.onOpenMatrix = [&] (int d) { opened.push_back (d); };
    other.registry.onOpenMatrix = [&] (int) { opened.push_back (-1); };
    knob.handleMenuResult (7);
    EXPECT_EQ (opened, (std::vector<int> { dest::cutoff }));
}

TEST_F (ControlWiring, HostAutomationOfTheMatrixReachesTheRingsOnTheMessageThreadOnly)
{
    wireKnob (knob, processor, "filterCutoff", dest::cutoff);
    ASSERT_FALSE (knob.isModulated());

    std::thread host ([this]
    {
        for (const auto& [id, value] : { std::pair { modSourceId (4), (float) src::lfo1 },
                                          { modTargetDestId (4, 1), (float) dest::cutoff },
                                          { modTargetDepthId (4, 1), 0.6f } })
        {
            // The host interface takes normalised values, so the plain source index, destination
            // index and depth are converted first.
            auto* p = tree().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
    });
    // Joined before any check: the three writes are complete, but this thread has not yet
    // dispatched a message that could update the knob.
    host.join();
    EXPECT_FALSE (knob.isModulated()) << "nothing touched the knob on the automation thread";

    pumpMessages (100);
    EXPECT_TRUE (knob.isModulated());
    const auto overlays = modulationOverlaysFor (processor, dest::cutoff);
    ASSERT_EQ (overlays.size(), 1u);
    EXPECT_NEAR (overlays[0].depth, 0.6f, 1e-6f);
}
