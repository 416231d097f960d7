/*
 * Checks how a source chip tells a drag from a click, and what a knob and a scrub field do with a
 * dropped chip. The fixture places all three in one host, which is also their drag-and-drop
 * container, and its callbacks record activations, drag starts and ends, and the ids each target
 * receives. Tests move the real pointer, wait for a drop or a menu, and then compare those
 * records. Since a drop can open a depth menu, a test that goes on clicking has to dismiss it
 * first.
 */
#include "ValueControlWindow.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SourceChip.h"

using namespace varrin::widgets;
using namespace varrin::test;

namespace
{
class SourceChipWindow : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        chip.setTopLeftPosition (20, 20);
        chip.setSource ("lfo1", "LFO 1", {}, lfoColour, false);
        chip.setOnActivate ([this] { ++activations; });
        // The first handler runs at the start of a drag and notes the key and colour; the second
        // counts drag ends, so a complete drag leaves one of each.
        chip.setDragHandlers ([this] (const juce::String& key, juce::Colour colour)
                              {
                                  startedKeys.add (key);
                                  startedColour = colour;
                              },
                              [this] { ++ends; });
        knob.setTopLeftPosition (240, 20);
        knob.setModulatable (true);
        // The knob's drop handler returns a result, here true, while the field's below returns
        // nothing.
        knob.setSourceDropHandler ([this] (int id)
        {
            knobDrops.push_back (id);
            return true;
        });
        field.setTopLeftPosition (240, 200);
        field.setModulatable (true);
        field.setSourceDropHandler ([this] (int id) { fieldDrops.push_back (id); });
        host.addAndMakeVisible (chip);
        host.addAndMakeVisible (knob);
        host.addAndMakeVisible (field);
        input.settle();
    }

    const juce::Colour lfoColour { 85, 185, 255 };
    SourceChip chip { "lfo1", "LFO 1" };
    Knob knob { 1, false, false };
    ScrubField field { 1, false };
    int activations = 0, ends = 0;
    juce::StringArray startedKeys;
    juce::Colour startedColour;
    std::vector<int> knobDrops, fieldDrops;
};
} // namespace

TEST_F (SourceChipWindow, DraggingTheChipOntoAKnobAssignsItsSource)
{
    // Both ends of a drag are in the chip's coordinates, so the target is converted to the host's
    // and the chip's position subtracted. With the chip at (20, 20) and the knob at (240, 20), a
    // face centre (x, y) becomes (x + 220, y).
    input.drag (chip, { 40, 22 }, host.getLocalPoint (&knob, knob.getFaceCentre().toInt()) - chip.getPosition(), 10);
    EXPECT_TRUE (waitFor ([this] { return ! knobDrops.empty(); }));
    // The chip carries the key "lfo1", but the target receives a number: 5 here, and 7 for
    // "dcw2Env" in the next test.
    EXPECT_EQ (knobDrops, (std::vector<int> { 5 }));
    EXPECT_EQ (startedKeys, juce::StringArray { "lfo1" });
    EXPECT_EQ (startedColour, lfoColour);
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (activations, 0) << "a press that dragged does not activate";
    EXPECT_TRUE (knob.isModulated());
    EXPECT_TRUE (waitFor ([] { return isMenuOpen(); })) << "the knob asks for the depth right away";
}

TEST_F (SourceChipWindow, AScrubFieldTakesTheDropAndAClickWithoutMovementActivates)
{
    chip.setSource ("dcw2Env", "DCW env 2", {}, lfoColour, false);
    // The point (74, 11) in the field at (240, 200) is (314, 211) in the host and (294, 191) from
    // the chip.
    input.drag (chip, { 40, 22 }, host.getLocalPoint (&field, juce::Point<int> (74, 11)) - chip.getPosition(), 10);
    EXPECT_TRUE (waitFor ([this] { return ! fieldDrops.empty(); }));
    EXPECT_EQ (fieldDrops, (std::vector<int> { 7 }));
    // the field asks for the depth on a later turn; a menu that opened after this test had
    // dismissed it would swallow the click below
    EXPECT_TRUE (waitFor ([] { return isMenuOpen(); })) << "the field asks for the depth";
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));

    // a click activates once and leaves the keys where they were; Return then repeats nothing
    field.grabKeyboardFocus();
    input.click (chip, { 40, 22 });
    EXPECT_EQ (activations, 1);
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    // The field still has the focus, so this Return must not reach the chip and the count stays at
    // 1.
    input.tap (FakeInput::returnKey);
    EXPECT_EQ (activations, 1);
    // reached by the keys, Return activates it
    chip.grabKeyboardFocus();
    input.tap (FakeInput::returnKey);
    EXPECT_EQ (activations, 2);
}

TEST_F (SourceChipWindow, AChipThatCannotBeDraggedStartsNoDragButStillActivates)
{
    chip.setDraggable (false);
    input.drag (chip, { 40, 22 }, host.getLocalPoint (&knob, knob.getFaceCentre().toInt()) - chip.getPosition(), 10);
    // With no drop to wait for, a fixed time passes before the records are checked for being
    // empty.
    input.settle (100);
    EXPECT_TRUE (knobDrops.empty());
    EXPECT_TRUE (startedKeys.isEmpty());
    EXPECT_EQ (ends, 0);
    EXPECT_EQ (activations, 0) << "the press moved";
    // A press and release at one point, unlike the drag above, so the same undraggable chip now
    // activates.
    input.click (chip, { 40, 22 });
    EXPECT_EQ (activations, 1);
}

// The chip's menu is open and the chip is clicked again to close it: the press closes the menu and
// reaches nothing, and its release does not activate the chip (and open the menu) again.
TEST_F (SourceChipWindow, AClickOnTheChipWhoseMenuIsOpenClosesTheMenuAndActivatesNothing)
{
    // Replaces the fixture's callback but keeps counting, so a second activation shows both in the
    // count and as a reopened menu.
    chip.setOnActivate ([this]
                        {
                            ++activations;
                            juce::PopupMenu menu;
                            menu.addItem (1, "Routing mode");
                            menu.showMenuAsync (menuHangingFrom (menu, chip));
                        });
    input.click (chip, { 40, 22 });
    ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
    input.settle (300);
    input.click (chip, { 40, 22 });
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << "the menu stayed open";
    // A release that activated the chip would open the menu only after it had closed, so the test
    // looks again a little later.
    input.settle (200);
    EXPECT_FALSE (isMenuOpen()) << "the menu opened again";
    EXPECT_EQ (activations, 1);
}
