/*
 * Exercises a scrub field bound to the "semi" parameter with real pointer and key events. The
 * field writes to a ControlTree, which counts the writes and the gesture begins and ends the tests
 * compare. Each test brings the field into a known state, resets the counts, acts, and then checks
 * the value together with the counts. That way an edit split into several gestures fails even when
 * the final value is right.
 */
#include "ValueControlWindow.h"
#include "varrin/widgets/ModulationMenu.h"
#include "varrin/widgets/ScrubField.h"

using namespace varrin::widgets;
using namespace varrin::test;

namespace
{
class ScrubFieldWindow : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base puts the host window on the screen first; the field then joins a window that is
        // already showing, and the settle below lets that be handled.
        WindowTest::SetUp();
        field = std::make_unique<ScrubField> (1, true);
        field->setBounds (40, 40, 300, 22);
        field->attach (processor.state, "semi");
        field->setUnitSuffix ("st");
        field->setLabel ("Coarse");
        host.addAndMakeVisible (*field);
        input.settle();
    }

    void TearDown() override
    {
        // Menus and the window close while the field still exists. The field then goes before the
        // processor whose state it is attached to.
        WindowTest::TearDown();
        field.reset();
    }

    ControlTree processor;
    std::unique_ptr<ScrubField> field;
};
} // namespace

TEST_F (ScrubFieldWindow, AClickOnTheBadgeOpensTheMenuInsteadOfScrubbing)
{
    field->setModulationTooltipProvider ([] { return juce::String::fromUTF8 ("Modulating: Key \xc2\xb7 +20 %"); }, {});
    field->setDepthHandlers ([] { return 0.2f; }, [] {}, [] (float) {}, [] {});
    field->setModulationSources ({ "Key" }, [] (int) {});
    field->repaint();
    // The badge is clicked at its centre, so the test waits until it has an area.
    ASSERT_TRUE (waitFor ([this] { return ! field->getBadgeArea().isEmpty(); }));
    processor.resetCounts();

    input.click (*field, field->getBadgeArea().getCentre());
    EXPECT_TRUE (waitFor ([] { return isMenuOpen(); }));
    EXPECT_EQ (processor.counts ("semi").begins, 0);
    input.tap (FakeInput::escape);
    EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); }));

    // elsewhere a press scrubs
    input.drag (*field, { 250, 11 }, { 250, -60 });
    // The drag goes 71 pixels up, from y 11 to y -60, and ends well above the 22 pixel high field;
    // upward raises the value, and all the moves form one gesture.
    EXPECT_GT (processor.value ("semi"), 0.0f);
    EXPECT_EQ (processor.counts ("semi").begins, 1);
    EXPECT_EQ (processor.counts ("semi").ends, 1);
}

TEST_F (ScrubFieldWindow, PasteSetsOnlyWhatParsesInOneGesture)
{
    struct Case
    {
        juce::String clipboard;
        float expected;
        int gestures;
    };
    // Every case starts from 5. "99" ends at 24 because the value is limited, and the second case
    // uses the Unicode minus sign U+2212. Its literal is split before the 7 so that the digit is
    // not read as part of the hex escape.
    const Case cases[] = {
        { "2 st", 2.0f, 1 },
        { juce::String::fromUTF8 ("\xe2\x88\x92" "7"), -7.0f, 1 },
        { "99", 24.0f, 1 },
        { "abc", 5.0f, 0 }, // unlike the knob, text that is no value changes nothing
        { "", 5.0f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clipboard);
        processor.setValue ("semi", 5.0f);
        // Comes after setValue so that the preparation is not counted as part of the paste.
        processor.resetCounts();
        juce::SystemClipboard::copyTextToClipboard (c.clipboard);
        field->handleMenuResult (menu_item::pasteValue);
        EXPECT_NEAR (processor.value ("semi"), c.expected, 1e-6);
        EXPECT_EQ (processor.counts ("semi").begins, c.gestures);
        EXPECT_EQ (processor.counts ("semi").ends, c.gestures);
    }
}

TEST_F (ScrubFieldWindow, DoubleClickTypingAndReturnCommitOnce)
{
    input.doubleClick (*field, { 150, 11 });
    // Typed keys go to whatever has the focus, so an editor that merely exists is not enough.
    ASSERT_TRUE (waitFor ([this] { return field->getInlineEditor() != nullptr && field->getInlineEditor()->hasKeyboardFocus (false); }));
    EXPECT_TRUE (field->isEditing());
    processor.resetCounts();

    input.type ("-12");
    input.tap (FakeInput::returnKey);
    EXPECT_TRUE (waitFor ([this] { return ! field->isEditing(); }));
    // Time for the closing editor to commit a second time, which the count of one write below
    // would reveal.
    input.settle (100);
    EXPECT_NEAR (processor.value ("semi"), -12.0f, 1e-6);
    EXPECT_EQ (processor.counts ("semi").writes, 1);
    EXPECT_EQ (processor.counts ("semi").begins, 1);
    EXPECT_EQ (processor.counts ("semi").ends, 1);
}
