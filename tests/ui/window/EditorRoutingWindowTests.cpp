// Routing mode inside the real editor window, with real key and pointer events: a source picked on
// any page reaches the Sound page's knobs across the page buttons, Escape leaves it and only it, a
// second Escape is the editor's again, and closing the editor ends it, mid-drag with no host
// gesture left open.
#include "support/GestureLog.h"
#include "ui/matrix/ControlWiring.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/StatusFooter.h"
#include "ui/support/EditorWindow.h"
#include "varrin/window/ValueControlWindow.h"

using namespace veskand::ui::matrix;
using veskand::test::GestureLog;
using varrin::test::FakeInput;
using veskand::ui::MainPage;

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

    // The Sound page's own knob for a destination, as its card wired it.
    varrin::widgets::Knob* soundPageKnob (int destination)
    {
        auto* page = editor->getWorkspace()->getPageComponent (MainPage::Sound);
        for (const auto& entry : editor->getTargetRegistry().knobs)
            if (auto* c = entry.control.get(); c != nullptr && entry.destination == destination && page->isParentOf (c))
                return dynamic_cast<varrin::widgets::Knob*> (c);
        return nullptr;
    }

    void clickPageButton (MainPage page)
    {
        auto& button = editor->getFooter().getPageButton (page);
        input.click (button, button.getLocalBounds().getCentre());
        input.settle (60);
    }

    varrin::widgets::Knob knob { 0, false, false };
};
} // namespace

TEST_F (EditorRouting, ASourcePickedOnAnyPageReachesTheSoundPagesKnobsAcrossThePageButtons)
{
    // the fixture's own knob stays out of the way of the page
    editor->removeChildComponent (&knob);
    auto* soundCutoff = soundPageKnob (cutoff);
    ASSERT_NE (soundCutoff, nullptr);
    auto& lfoChip = editor->getFooter().getSourceChip (0);
    ASSERT_EQ (lfoChip.getDragKey(), "lfo1");

    for (const auto page : { MainPage::Fx, MainPage::Matrix, MainPage::Macros, MainPage::Pattern })
    {
        SCOPED_TRACE ("picked on page " + juce::String ((int) page));
        clearDestination (processor, cutoff);
        clickPageButton (page);
        ASSERT_EQ (editor->getCurrentPage(), page);

        input.click (lfoChip, lfoChip.getLocalBounds().getCentre());
        pickOpenMenuRow (1); // under the "Assign LFO 1" header: the routing-mode item
        ASSERT_TRUE (waitFor ([this] { return editor->getTargetRegistry().routingSource == lfo1; }));

        clickPageButton (MainPage::Sound);
        ASSERT_EQ (editor->getCurrentPage(), MainPage::Sound);
        EXPECT_EQ (editor->getTargetRegistry().routingSource, lfo1) << "the page button left routing mode";
        ASSERT_TRUE (soundCutoff->isShowing());
        EXPECT_TRUE (soundCutoff->isRoutingMode());

        GestureLog log (processor);
        const auto centre = soundCutoff->getLocalBounds().getCentre();
        input.drag (*soundCutoff, centre, centre - juce::Point<int> (0, 30), 6);
        auto* depth = routeDepthParameter (processor, lfo1, cutoff);
        ASSERT_NE (depth, nullptr) << "the drag made no route from LFO 1 to the cutoff";
        EXPECT_NEAR (depthOf (*depth), 0.3f, 1e-6f) << "30 px up from no route";
        EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();

        input.tap (FakeInput::escape);
        EXPECT_EQ (editor->getTargetRegistry().routingSource, 0) << "Escape still leaves it";
        EXPECT_FALSE (soundCutoff->isRoutingMode());
    }
}

TEST_F (EditorRouting, ClosingTheEditorLeavesRoutingMode)
{
    enterRoutingMode (processor, lfo1, editor->getTargetRegistry());
    ASSERT_TRUE (knob.isRoutingMode());
    driver.reset();
    close();
    EXPECT_FALSE (knob.isRoutingMode());
}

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
