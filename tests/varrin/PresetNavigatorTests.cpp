/*
 * Checks the preset strip: its layout, the position text, the button callbacks, the context menu
 * on the name and renaming in place. A left click on the name or a direct begin call opens a text
 * field over it; committing or pressing Escape closes the field, and getNameEditor returns null
 * whenever none is open. Button clicks arrive through the message loop, so those tests must pump
 * it, whereas pointer and rename calls take effect at once.
 */
#include "tests/varrin/support/HeadlessInput.h"
#include "tests/varrin/support/ControlTree.h"
#include "varrin/widgets/PresetNavigator.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::Pointer;

namespace
{
// Only the horizontal part of a child's place; expectSpan takes the height from the parent.
struct Bounds
{
    int x, w;
};

// Comparing with the parent's height lets the same check serve any strip size. The text in what
// names the button when a check fails.
void expectSpan (const juce::Component& c, Bounds expected, const char* what)
{
    EXPECT_EQ (c.getX(), expected.x) << what;
    EXPECT_EQ (c.getWidth(), expected.w) << what;
    EXPECT_EQ (c.getHeight(), c.getParentHeight()) << what;
}
} // namespace

TEST (PresetNavigator, LayoutOfTheFullStripAndOfANarrowOne)
{
    PresetNavigator nav;
    EXPECT_EQ (nav.getWidth(), 420);
    EXPECT_EQ (nav.getHeight(), 44);
    // The parts are 8 px apart and fill the strip: 44 + 8 + 212 + 8 + 44 + 8 + 96 = 420.
    expectSpan (nav.getPreviousButton(), { 0, 44 }, "previous");
    expectSpan (nav.getNextButton(), { 272, 44 }, "next");
    expectSpan (nav.getBrowseButton(), { 324, 96 }, "browse");
    EXPECT_EQ (nav.nameArea(), juce::Rectangle<int> (52, 0, 212, 44));

    // At 100 px, previous and the gap take 52 and browse is cut from 96 to the remaining 48. The
    // next button and the name collapse to zero width instead of overlapping it.
    nav.setSize (100, 44);
    expectSpan (nav.getPreviousButton(), { 0, 44 }, "previous, narrow");
    expectSpan (nav.getBrowseButton(), { 52, 48 }, "browse, narrow");
    EXPECT_EQ (nav.getNextButton().getWidth(), 0);
    EXPECT_EQ (nav.nameArea().getWidth(), 0);
}

TEST (PresetNavigator, PositionIsShownTwoDigitsWideAndNeverBelowOne)
{
    PresetNavigator nav;
    // Both numbers are raised to at least 1 and padded with a zero to two digits; three digits are
    // shown whole. So { -5, 200 } reads 01 / 200 and an empty list reads 01 / 01.
    const std::tuple<int, int, const char*> cases[] = {
        { 0, 0, "01 / 01" }, { 7, 128, "07 / 128" }, { 3, 12, "03 / 12" }, { -5, 200, "01 / 200" }, { 100, 100, "100 / 100" },
    };
    for (const auto& [index, count, text] : cases)
    {
        nav.setPosition (index, count);
        EXPECT_EQ (nav.positionText(), text) << index << ", " << count;
    }
}

TEST (PresetNavigator, ButtonsRunTheirCallbacksAndMissingOnesAreSkipped)
{
    PresetNavigator nav;
    juce::StringArray calls;
    // With no callbacks set, these clicks must do nothing.
    nav.getPreviousButton().triggerClick();
    nav.getNextButton().triggerClick();
    nav.getBrowseButton().triggerClick();
    // triggerClick only posts a message. Without this wait the three clicks above could be
    // delivered after the callbacks are set and add extra calls.
    varrin::test::pumpFor (50);

    nav.onPrevious = [&] { calls.add ("previous"); };
    nav.onNext = [&] { calls.add ("next"); };
    nav.onBrowse = [&] { calls.add ("browse"); };
    nav.getNextButton().triggerClick();
    nav.getBrowseButton().triggerClick();
    nav.getPreviousButton().triggerClick();
    // Waits for the posted clicks to arrive; the order checked next is the order of clicking, not
    // of the layout.
    ASSERT_TRUE (varrin::test::pumpUntil ([&] { return calls.size() == 3; }));
    EXPECT_EQ (calls.joinIntoString (" "), "next browse previous");

    EXPECT_EQ (nav.getPreviousButton().getTitle(), "Previous preset");
    EXPECT_EQ (nav.getNextButton().getTooltip(), "Load the next preset in this category.");
    EXPECT_EQ (nav.getBrowseButton().getTitle(), "Browse presets");
}

TEST (PresetNavigator, RightClickOnTheNameOpensTheMenuAndNeverTheRenameField)
{
    PresetNavigator nav;
    // X 150 lies in the name area, which runs from 52 to 264.
    Pointer (nav).click (150, 20, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (nav.getNameEditor(), nullptr) << "no handler: nothing at all";

    juce::Component* menuFor = nullptr;
    nav.setPresetMenuHandler ([&] (juce::Component& c) { menuFor = &c; });
    Pointer (nav).click (150, 20, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menuFor, &nav);
    EXPECT_EQ (nav.getNameEditor(), nullptr);

    menuFor = nullptr;
    // X 300 is beyond the name area and x 48 is in the gap before it, so neither the menu nor the
    // rename field may open.
    Pointer (nav).click (300, 20, juce::ModifierKeys::rightButtonModifier);
    Pointer (nav).click (48, 20);
    EXPECT_EQ (menuFor, nullptr) << "outside the name area";
    EXPECT_EQ (nav.getNameEditor(), nullptr);
}

TEST (PresetNavigator, RenameTrimsTheNameAndIgnoresBlankOnes)
{
    PresetNavigator nav;
    nav.setPresetName ("Init");
    juce::StringArray reported;
    nav.onNameCommitted = [&] (const juce::String& name) { reported.add (name); };

    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // The cases share one navigator and build on each other: the blank entries expect Deep Bass
    // because the first case left that name. Spaces and tabs alone count as blank.
    const Case cases[] = { { "  Deep Bass  ", "Deep Bass" }, { "", "Deep Bass" }, { "   \t ", "Deep Bass" }, { "Acid", "Acid" } };
    for (const auto& c : cases)
    {
        Pointer (nav).click (150, 20);
        auto* field = nav.getNameEditor();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getBounds(), nav.nameArea()) << "the field covers the name";
        // The false suppresses the editor's text-change notification, so the commit below is what
        // applies the name.
        field->setText (c.typed, false);
        nav.commitPresetNameEdit();
        EXPECT_EQ (nav.getNameEditor(), nullptr);
        EXPECT_EQ (nav.getPresetName(), c.shown) << "typed \"" << c.typed << "\"";
    }
    // Two reports for four edits: a blank name keeps the old one and is not reported. The bar
    // separates the names because they contain spaces.
    EXPECT_EQ (reported.joinIntoString ("|"), "Deep Bass|Acid");
}

TEST (PresetNavigator, EscapeClosesTheFieldWithoutRenaming)
{
    PresetNavigator nav;
    nav.setPresetName ("Init");
    auto renames = 0;
    nav.onNameCommitted = [&] (const juce::String&) { ++renames; };
    nav.beginPresetNameEdit();
    auto* field = nav.getNameEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "Init");
    field->setText ("Other", false);
    // Opening a new field here would throw away what the user has typed.
    nav.beginPresetNameEdit();
    EXPECT_EQ (nav.getNameEditor(), field) << "a second begin keeps the open field";

    // The handler is called directly in place of a key press. It closes the field, so the pointer
    // must not be used after this line.
    field->onEscapeKey();
    EXPECT_EQ (nav.getNameEditor(), nullptr);
    EXPECT_EQ (nav.getPresetName(), "Init");
    EXPECT_EQ (renames, 0);
    nav.commitPresetNameEdit();
    EXPECT_EQ (renames, 0) << "nothing left to commit";
}

TEST (PresetNavigator, NameIndexAndUnderlineAreHiddenWhileRenaming)
{
    PresetNavigator nav;
    nav.setPresetName ("Growl");
    nav.setPosition (3, 12);
    const auto paintedPixels = [&nav]
    {
        // The image starts fully transparent, so a pixel with any alpha was drawn by paint.
        juce::Image image (juce::Image::ARGB, nav.getWidth(), nav.getHeight(), true);
        juce::Graphics g (image);
        nav.paint (g); // the navigator alone, without its buttons and field
        auto n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    // A loose lower bound, because the exact count depends on the font rendering.
    EXPECT_GT (paintedPixels(), 100);
    nav.beginPresetNameEdit();
    // Zero also means that paint fills no background of its own while the field is open.
    EXPECT_EQ (paintedPixels(), 0);
    // A name set from outside during an edit must not replace the text being typed.
    nav.setPresetName ("Other");
    EXPECT_EQ (nav.getNameEditor()->getText(), "Growl") << "the open field is left alone";
}
