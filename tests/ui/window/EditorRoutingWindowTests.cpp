// Routing mode inside the real editor window, with real key and pointer events: Escape leaves it
// and only it, a second Escape is the editor's again, and closing the editor mid-drag leaves no
// host gesture open.
#include "support/GestureLog.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/support/EditorWindow.h"
#include "varrin/window/ValueControlWindow.h"

using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
using varrin::test::FakeInput;

namespace
{
constexpr int cutoff = 1, lfo1 = 5;

class EditorRouting : public veskand::test::EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        // a wired knob in the editor, as a card will hold one
        knob.setBounds (40, 200, 44, 96);
        editor->addAndMakeVisible (knob);
        wireKnob (knob, processor, "filterCutoff", cutoff);
        input.settle (100);
    }

    varrin::widgets::Knob knob { 0, false, false };
};
} // namespace

TEST_F (EditorRouting, EscapeLeavesRoutingModeFirst)
{
    enterRoutingMode (processor, lfo1, editor->getTargetRegistry());
    ASSERT_TRUE (knob.isRoutingMode());
    editor->setOverlay (veskand::ui::OverlayMode::Settings);
    input.settle();

    input.tap (FakeInput::escape);
    EXPECT_EQ (editor->getTargetRegistry().routingSource, 0);
    EXPECT_FALSE (knob.isRoutingMode());
    EXPECT_EQ (editor->getOverlayMode(), veskand::ui::OverlayMode::Settings) << "the first Escape only leaves routing mode";

    input.tap (FakeInput::escape);
    EXPECT_EQ (editor->getOverlayMode(), veskand::ui::OverlayMode::None);
}

TEST_F (EditorRouting, ClosingTheEditorMidDragLeavesNoGestureOpen)
{
    GestureLog log (processor);
    enterRoutingMode (processor, lfo1, editor->getTargetRegistry());
    input.moveTo (knob, { 22, 60 });
    input.press();
    input.moveTo (knob, { 22, 40 });
    input.moveTo (knob, { 22, 20 });
    ASSERT_TRUE (knob.isDepthDragActive());

    driver.reset();
    knob.getParentComponent()->removeChildComponent (&knob);
    close();
    input.release();

    auto* depth = routeDepthParameter (processor, lfo1, cutoff);
    ASSERT_NE (depth, nullptr) << "made by the first change of the drag";
    EXPECT_NEAR (depthOf (*depth), 0.4f, 1e-6f) << "40 px up";
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}
