// Modulation routing by hand, with real pointer and key events on a real window: drags from a
// source chip, the assign menu, routing mode, and a full matrix.
#include "support/GestureLog.h"
#include "ui/ThemePalette.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/RouteNotice.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/support/EditorWindow.h"
#include "ui/support/MatrixFixture.h"
#include "ui/support/RegistryWindow.h"
#include "ui/widgets/SourceChip.h"
#include "varrin/window/ValueControlWindow.h"

using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
using veskand::test::RegistryWindow;
using varrin::test::FakeInput;
namespace dest = veskand::test::dest;
namespace src = veskand::test::src;

namespace
{
// A knob that lets the test see whether it is marked as a drop target.
struct Knob : varrin::widgets::Knob
{
    Knob() : varrin::widgets::Knob (0, false, false) {}
    // dropHighlight and its colour are inherited members; exposing them read-only lets a test
    // check the widget's own state without looking at painted pixels.
    bool isHighlighted() const { return dropHighlight; }
    juce::Colour highlightColour() const { return dropHighlightColour; }
};

class RoutingWindow : public veskand::test::MatrixFixture,
                      protected veskand::test::WindowInput
{
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and googletest skips the test body, but TearDown
        // still runs, so takeOffScreen() must cope with a window that was never put on screen.
        ASSERT_TRUE (input.isAvailable()) << veskand::test::needsDisplay;
        MatrixFixture::SetUp();
        window.setTopLeftPosition (100, 100);
        chip.setTopLeftPosition (20, 20);
        chip.setValueTreeState (&tree());
        window.addAndMakeVisible (chip);
        // Both tuples sit in one braced list and so must deduce to the same type; a further knob
        // needs the same kinds of values in the same order.
        for (auto [knob, x, id, label, d] : { std::tuple { cutoff.get(), 260, "filterCutoff", "CUTOFF", dest::cutoff },
                                              { drive.get(), 360, "drive", "DRIVE", dest::drive } })
        {
            knob->setTopLeftPosition (x, 20);
            knob->setLabel (label);
            window.addAndMakeVisible (*knob);
            wireKnob (*knob, processor, id, d);
        }
        putOnScreen (window);
    }

    void TearDown() override { takeOffScreen(); }

    juce::Point<int> faceOf (varrin::widgets::Knob& knob) { return knob.getFaceCentre().toInt(); }

    // A drag of the chip onto a knob's face, released there.
    void dragChipOnto (varrin::widgets::Knob& knob)
    {
        // The drag's points are in the chip's coordinates, so the target is first taken to the
        // window's and then moved by the chip's position. With the chip at (20, 20) and the cutoff
        // at (260, 20), the knob's corner is (240, 0) as seen from the chip. This holds only while
        // the chip is a direct child of the window.
        input.drag (chip, { 40, 22 }, window.getLocalPoint (&knob, faceOf (knob)) - chip.getPosition(), 10);
    }

    RegistryWindow window;
    veskand::ui::widgets::SourceChip chip { "lfo1", "LFO 1" };
    // Held by pointer so that a test can destroy a knob in mid-drag while the window and the chip
    // live on.
    std::unique_ptr<Knob> cutoff = std::make_unique<Knob>();
    std::unique_ptr<Knob> drive = std::make_unique<Knob>();
};
} // namespace

TEST_F (RoutingWindow, DraggingTheLfoChipOntoTheCutoffMakesOneRouteInTheFirstFreeSlot)
{
    setSlot (1, src::velocity, { { dest::amp, 0.5f } });
    GestureLog log (processor);

    // The drag is spelled out here instead of using dragChipOnto(), because the highlights have to
    // be checked while the button is still down.
    input.moveTo (chip, { 40, 22 });
    input.press();
    const auto target = window.getLocalPoint (cutoff.get(), faceOf (*cutoff)) - chip.getPosition();
    // Multiplying before dividing keeps the whole-pixel steps exact at the end: for a way of 245
    // px, step 1 is 24 px along and step 10 is all 245.
    for (int i = 1; i <= 10; ++i)
        input.moveTo (chip, juce::Point<int> (40, 22) + (target - juce::Point<int> (40, 22)) * i / 10);
    EXPECT_TRUE (cutoff->isDragOver());
    for (auto* knob : { cutoff.get(), drive.get() })
    {
        EXPECT_TRUE (knob->isHighlighted()) << "every destination lights up while the chip is dragged";
        EXPECT_EQ (knob->highlightColour(), veskand::ui::ThemePalette::sourceLfo1);
    }
    input.release();
    EXPECT_FALSE (cutoff->isHighlighted());
    EXPECT_FALSE (drive->isHighlighted());

    // Slots count from 1, and findModSlot() gives 0 while there is no such route.
    EXPECT_TRUE (waitFor ([this] { return findModSlot (processor, src::lfo1, dest::cutoff) != 0; }));
    EXPECT_EQ (findModSlot (processor, src::lfo1, dest::cutoff), 2) << "slot 1 is taken by velocity";
    EXPECT_EQ (destination (2, 1), dest::cutoff);
    EXPECT_NEAR (depth (2, 1), 0.35f, 1e-6f);
    EXPECT_EQ (mode (2), 0) << "up";
    EXPECT_EQ (curve (2), 0) << "linear";
    // Target 1 holds the new route; the slot's other targets must stay at 0, which means no
    // destination.
    for (int j = 2; j <= targetsPerSlot; ++j)
        EXPECT_EQ (destination (2, j), 0);
    // The mode and the curve already stood at 0, so they are not among the writes. The comparison
    // also fixes the order: source, destination, depth.
    EXPECT_EQ (log.writtenIds(), (juce::StringArray { "mod2Source", "mod2Target1Dest", "mod2Target1Depth" }));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_TRUE (cutoff->isModulated());
    EXPECT_FALSE (drive->isModulated());
    EXPECT_TRUE (waitFor ([] { return isMenuOpen(); })) << "the knob asks for the depth right away";
}

TEST_F (RoutingWindow, RoutingModeFromTheAssignMenuDragsOnlyThatSourcesDepthsAndOutlastsAClickElsewhere)
{
    // Both slots lead to the cutoff, so the drag has to choose its route by the source and not by
    // the destination alone.
    setSlot (1, src::velocity, { { dest::cutoff, 0.5f } });
    setSlot (2, src::lfo1, { { dest::cutoff, 0.2f } });

    input.click (chip, { 40, 22 });
    ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
    input.tap (static_cast<FakeInput::Key> (0xff54)); // down: the routing-mode item
    input.tap (FakeInput::returnKey);
    ASSERT_TRUE (waitFor ([this] { return window.registry.routingSource == src::lfo1; }));
    EXPECT_TRUE (cutoff->isRoutingMode());
    EXPECT_TRUE (drive->isRoutingMode());

    GestureLog log (processor);
    // anywhere on a knob in routing mode drags the depth: 30 px up
    input.drag (*cutoff, { 22, 80 }, { 22, 50 }, 6);
    // A pixel is worth 0.01 of depth: 80 - 50 = 30 px up gives 0.2 + 0.3 = 0.5. Slot 1 also reads
    // 0.5, but only because it started there; a drag that moved it too would leave 0.8.
    EXPECT_NEAR (depth (2, 1), 0.5f, 1e-6f) << "0.2 + 30 px";
    EXPECT_NEAR (depth (1, 1), 0.5f, 1e-6f) << "velocity's route is left alone";
    // The drive has no route yet. The first change adds one as target 2 of the slot lfo1 already
    // has, and its depth counts from 0, not from the 0.35 a dropped chip gives: 20 px down makes
    // -0.2.
    input.drag (*drive, { 22, 80 }, { 22, 100 }, 4);
    EXPECT_EQ (findModSlot (processor, src::lfo1, dest::drive), 2) << "made on the first change";
    EXPECT_NEAR (depth (2, 2), -0.2f, 1e-6f) << "keeps its sign";
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_EQ (log.count ("mod2Target2Depth", GestureLog::Kind::begin), 2)
        << "the new route's own write, then the drag";

    // a press on empty space is no way out: the user may be on the way to another page's knobs
    input.click (window, { 600, 300 });
    // Something that must not happen cannot be waited for, so the test allows it a fixed time
    // before looking.
    input.settle (100);
    EXPECT_EQ (window.registry.routingSource, src::lfo1);
    EXPECT_TRUE (cutoff->isRoutingMode());
    EXPECT_TRUE (drive->isRoutingMode());

    // Source 0 stands for no source: it ends the mode for every knob wired to the registry.
    enterRoutingMode (processor, 0, window.registry);
    EXPECT_FALSE (cutoff->isRoutingMode());
    EXPECT_FALSE (drive->isRoutingMode());
}

TEST_F (RoutingWindow, AFullMatrixRefusesTheDropAndTellsWhy)
{
    // Every slot needs a source other than lfo1. A slot that already carried lfo1 could take the
    // cutoff as a further target, as the drive does in the routing mode test, and nothing would be
    // refused.
    for (int i = 1; i <= slotCount; ++i)
        setSlot (i, i == 5 ? src::velocity : i, { { dest::resonance, 0.2f } });
    const auto before = snapshot();
    GestureLog log (processor);

    dragChipOnto (*cutoff);

    EXPECT_TRUE (waitFor ([this] { return findRouteNotice (window) != nullptr; }));
    EXPECT_EQ (findRouteNotice (window)->getTitle(), noRoomText (src::lfo1));
    EXPECT_TRUE (findRouteNotice (window)->isVisible());
    EXPECT_TRUE (snapshot() == before);
    // Stricter than the snapshot: a gesture without a change, or a write of the same value, would
    // leave the snapshot equal but still show up here.
    EXPECT_TRUE (log.events.empty());
    EXPECT_FALSE (cutoff->isModulated());
}

TEST_F (RoutingWindow, ADepthDragCutShortByClosingTheControlEndsItsGesture)
{
    setSlot (3, src::lfo1, { { dest::cutoff, 0.2f } });
    cutoff->setModulated (true);
    GestureLog log (processor);

    enterRoutingMode (processor, src::lfo1, window.registry);
    input.moveTo (*drive, { 22, 80 });
    input.press();
    input.moveTo (*drive, { 22, 60 });
    input.moveTo (*drive, { 22, 40 });
    // Fatal, because destroying the knob proves nothing unless a drag is under way.
    ASSERT_TRUE (drive->isDepthDragActive());
    // The release below finds no knob to go to, so the end of the gesture has to come from the
    // knob's destruction. From here on drive is null and must not be used.
    drive.reset(); // the editor goes while the button is still down
    input.release();

    // The route made by the drag stays, in the slot lfo1 already had.
    EXPECT_EQ (findModSlot (processor, src::lfo1, dest::drive), 3);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    cancelRoutingMode (window.registry);
}
