/*
 * Runs a Knob attached to the "cutoff" parameter in a real window and checks its modulation menu,
 * drops, clipboard items and typed values. Input goes through the simulated pointer and keys, or
 * straight into the knob where the path to it does not matter. The control tree counts gestures
 * and writes of the parameter, and the depth recorder does the same for the modulation depth.
 * Tests reset the parameter's counts just before the action they measure, then let the message
 * loop settle so that late extra calls would be counted too.
 */
#include "ValueControlWindow.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ModulationMenu.h"

using namespace varrin::widgets;
using namespace varrin::test;

namespace
{
class KnobWindow : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        knob = std::make_unique<Knob> (1, false, true);
        knob->setTopLeftPosition (40, 40);
        knob->attach (processor.state, "cutoff");
        knob->setModulationSources ({ "LFO 1", "Env" }, [] (int) {});
        knob->setModulationTooltipProvider ([] { return juce::String ("Modulating: LFO 1"); }, [] {});
        knob->setDepthHandlers (depth.get(), depth.begin(), depth.set(), depth.end());
        host.addAndMakeVisible (*knob);
        input.settle();
    }

    void TearDown() override
    {
        // The knob is deleted here by hand, while the processor and the depth recorder it is
        // connected to still exist.
        WindowTest::TearDown();
        knob.reset();
    }

    juce::Point<int> centre() const { return knob->getFaceCentre().toInt(); }

    // Opens the menu with a right-click and returns its depth item.
    juce::PopupMenu::CustomComponent* openMenu()
    {
        input.click (*knob, centre(), 3);
        // The result is not checked here: if no menu comes up, the function returns null, and the
        // tests assert against that.
        waitFor ([] { return openDepthItem() != nullptr && openDepthItem()->isShowing(); });
        input.settle (300); // menus ignore clicks in their first moments
        return openDepthItem();
    }

    ControlTree processor;
    DepthRecorder depth;
    std::unique_ptr<Knob> knob;
};
} // namespace

TEST_F (KnobWindow, EscapeMidDragOfTheDepthSliderEndsItsGestureOnce)
{
    auto* item = openMenu();
    ASSERT_NE (item, nullptr);
    const auto y = item->getHeight() / 2;

    input.moveTo (*item, { 40, y });
    input.press();
    input.moveTo (*item, { item->getWidth() - 20, y });
    // The gesture is open at this point, begun but not ended, so the end counted further down has
    // to come from Escape closing the menu.
    EXPECT_EQ (depth.begins, 1);
    EXPECT_GE (depth.sets, 2);
    EXPECT_GT (depth.depth, 0.5f);
    EXPECT_EQ (depth.ends, 0);

    input.tap (FakeInput::escape);
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
    EXPECT_TRUE (waitFor ([this] { return depth.ends == 1; }));
    // The button comes up when the menu is already gone; it must not end the gesture a second
    // time.
    input.release();
    input.settle (100);
    EXPECT_EQ (depth.begins, 1);
    EXPECT_EQ (depth.ends, 1);
}

TEST_F (KnobWindow, AClickOnTheDepthSliderWritesTheDepthUnderThePointerAndClosesTheMenu)
{
    processor.resetCounts();
    auto* item = openMenu();
    ASSERT_NE (item, nullptr);
    // a quarter of the way along the track: -0.5
    const auto x = 8 + (item->getWidth() - 16) / 4;
    // With margins of 8 on both sides, an item 216 wide has a track of 200, so x is 8 + 50 = 58
    // and the depth -1 + 2 * 0.25 = -0.5. The tolerance below takes in the rounding to whole
    // pixels.
    input.click (*item, { x, item->getHeight() / 2 });
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
    EXPECT_NEAR (depth.depth, -0.5f, 0.02f);
    EXPECT_EQ (depth.begins, 1);
    EXPECT_EQ (depth.ends, 1);
    input.settle (100);
    EXPECT_EQ (processor.counts ("cutoff").writes, 0) << "the depth item's result does nothing to the value";
}

TEST_F (KnobWindow, DeletingTheKnobDismissesItsOpenMenu)
{
    ASSERT_NE (openMenu(), nullptr);
    knob.reset();
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
}

TEST_F (KnobWindow, AnAcceptedDropOpensTheMenuOnALaterTurnIfTheKnobStillExists)
{
    juce::Label source;
    knob->setModulatable (true);
    // Returning true accepts the drop, which is what makes the knob open its menu afterwards.
    knob->setSourceDropHandler ([] (int) { return true; });
    knob->itemDropped ({ juce::var ("lfo1"), &source, {} });
    EXPECT_FALSE (isMenuOpen()) << "not while the drop is still being delivered";
    EXPECT_TRUE (waitFor ([] { return isMenuOpen(); }));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));

    // The knob is deleted before the message loop turns, so the opening that is still pending has
    // to notice that its knob is gone.
    knob->itemDropped ({ juce::var ("key"), &source, {} });
    knob.reset();
    input.settle (200);
    EXPECT_FALSE (isMenuOpen());
}

TEST_F (KnobWindow, CopyAndPasteGoThroughTheClipboardPasteInOneGesture)
{
    processor.setValue ("cutoff", 2500.0f);
    knob->handleMenuResult (menu_item::copyValue);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard().getDoubleValue(), 2500.0);

    struct Case
    {
        juce::String clipboard;
        float expected;
    };
    // The range runs from 20 to 20000, so 123456 ends at the top and text that gives no usable
    // number at the bottom.
    const Case cases[] = {
        { "440", 440.0f },
        { "123456", 20000.0f },
        { "abc", 20.0f }, // not a number reads as 0, clamped into the range
        { "nan", 20.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clipboard);
        // Starts each case from 2500 again: "nan" expects the same 20 that "abc" leaves behind,
        // and would otherwise match without a write. The counts are reset after this, so that this
        // write is not among them.
        processor.setValue ("cutoff", 2500.0f);
        processor.resetCounts();
        juce::SystemClipboard::copyTextToClipboard (c.clipboard);
        knob->handleMenuResult (menu_item::pasteValue);
        EXPECT_NEAR (processor.value ("cutoff"), c.expected, 1e-2);
        const auto n = processor.counts ("cutoff");
        EXPECT_EQ (n.begins, 1);
        EXPECT_EQ (n.ends, 1);
        EXPECT_EQ (n.writesOutsideGesture, 0);
    }
}

TEST_F (KnobWindow, TypedValueCommitsOnceWhenReturnIsFollowedByTheFocusMovingOn)
{
    // the value row takes clicks once a paint has laid it out, as it does for a user who sees it
    ASSERT_TRUE (waitFor ([this] { return ! knob->getValueTextArea().isEmpty(); }));
    processor.resetCounts();
    input.doubleClick (*knob, knob->getValueTextArea().getCentre());
    ASSERT_TRUE (waitFor ([this] { return knob->getInlineEditor() != nullptr && knob->getInlineEditor()->hasKeyboardFocus (false); }));
    // Reset again once the editor has the focus, so that nothing the double-click did is taken for
    // part of the commit.
    processor.resetCounts();

    input.type ("440");
    input.tap (FakeInput::returnKey);
    EXPECT_TRUE (waitFor ([this] { return knob->getInlineEditor() == nullptr; }));
    // Leaves time for the focus loss of the closing editor, which could commit a second time.
    input.settle (100);
    EXPECT_NEAR (processor.value ("cutoff"), 440.0f, 1e-2);
    const auto n = processor.counts ("cutoff");
    EXPECT_EQ (n.writes, 1);
    EXPECT_EQ (n.begins, 1);
    EXPECT_EQ (n.ends, 1);

    // Escape: the focus loss that follows does not commit what was typed
    knob->beginInlineEdit();
    ASSERT_TRUE (waitFor ([this] { return knob->getInlineEditor() != nullptr && knob->getInlineEditor()->hasKeyboardFocus (false); }));
    input.type ("999");
    input.tap (FakeInput::escape);
    EXPECT_TRUE (waitFor ([this] { return knob->getInlineEditor() == nullptr; }));
    input.settle (100);
    // Still the 440 committed above, not the 999 typed before Escape.
    EXPECT_NEAR (processor.value ("cutoff"), 440.0f, 1e-2);
}
