/*
 * Checks two ways to pick a choice parameter's value: a dropdown that stays bound to it, and a
 * popup menu filled once. The dropdown lists the choices in upper case, writes a pick as one
 * gesture and follows changes from other threads once messages are pumped. The menu keeps the
 * texts as they are, or takes labels, and each row carries an action that reads the parameter
 * again when it is picked. An unknown id or a parameter of another type leaves either of them
 * empty.
 */
#include "tests/varrin/support/ControlTree.h"
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/apvts/ChoiceMenu.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/ChoiceDropdown.h"

#include <gtest/gtest.h>

using namespace varrin;
using namespace varrin::widgets;
using varrin::test::GestureCounter;
using varrin::test::left;
using varrin::test::mouseEvent;
using varrin::test::pumpUntil;
using varrin::test::setFromAnotherThread;

namespace
{
class ChoiceTest : public ::testing::Test
{
protected:
    varrin::test::ControlTree tree;

    // Joins text and id, as in "SAW#1", so one comparison covers texts, order and ids. Ids begin
    // at 1 because a ComboBox uses 0 for no selection.
    static juce::StringArray itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));
        return texts;
    }

    // A copy of what the tests need from a menu item, so it can still be read and its action run
    // after the iterator is gone.
    struct MenuRow
    {
        juce::String text;
        bool ticked, enabled;
        std::function<void()> action;
    };

    static std::vector<MenuRow> rows (const juce::PopupMenu& menu)
    {
        std::vector<MenuRow> r;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            r.push_back ({ it.getItem().text, it.getItem().isTicked, it.getItem().isEnabled, it.getItem().action });
        return r;
    }

    // Measures the items in the value font here in the test, so the expected widths hold whatever
    // font the machine supplies. Each width is rounded up, since a fraction of a pixel still needs
    // a whole one.
    static int widestItem (juce::ComboBox& box)
    {
        int widest = 0;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (fontForStyle (TextStyle::value), box.getItemText (i), 0.0f, 0.0f);
            widest = juce::jmax (widest, (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()));
        }
        return widest;
    }
};
} // namespace

TEST_F (ChoiceTest, ADropdownListsTheChoicesUpperCasedInOrderAndWritesAPickAsOneGesture)
{
    ChoiceDropdown dropdown (tree.state, "wave", "Wave Shape");
    auto& box = dropdown.comboBox();
    EXPECT_EQ (itemTexts (box), juce::StringArray ({ "SAW#1", "SQUARE#2", "PULSE#3", "SINE#4" }));
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_EQ (box.getParentComponent(), &dropdown);
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (box.getTitle(), "Wave Shape");
    EXPECT_EQ (box.getTooltip(), "Wave Shape");
    EXPECT_EQ (box.getHelpText(), "Choose wave shape.");
    EXPECT_TRUE (box.getWantsKeyboardFocus());

    GestureCounter wave (tree.choice ("wave"));
    // The synchronous notification makes the write happen inside this call, so the index and the
    // gesture can be checked without pumping.
    box.setSelectedItemIndex (1, juce::sendNotificationSync); // as a pick from the list does
    EXPECT_EQ (tree.choice ("wave").getIndex(), 1);
    EXPECT_TRUE (wave.balanced (1));

    // The value is normalised, so 1.0 means the last of the four choices, index 3.
    setFromAnotherThread (tree.choice ("wave"), 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return box.getSelectedItemIndex() == 3; }));

    dropdown.setSize (140, 28);
    EXPECT_EQ (box.getBounds(), dropdown.getLocalBounds());
}

TEST_F (ChoiceTest, TheMouseWheelLeavesTheChoiceAlone)
{
    ChoiceDropdown dropdown (tree.state, "wave", "Wave");
    dropdown.setSize (140, 28);
    GestureCounter wave (tree.choice ("wave"));
    juce::MouseWheelDetails wheel { 0.0f, -1.0f, false, false, false };
    // Several full wheel steps, so that even one of them taking effect would show in the index or
    // the write count.
    for (int i = 0; i < 3; ++i)
        dropdown.comboBox().mouseWheelMove (mouseEvent (dropdown.comboBox(), { 20.0f, 10.0f }, left), wheel);
    EXPECT_EQ (tree.choice ("wave").getIndex(), 0);
    EXPECT_EQ (wave.writes, 0);
}

TEST_F (ChoiceTest, AWrongIdOrTypeGivesAnEmptyUnboundBox)
{
    // The first id has no parameter; the other two exist but are not choices. With no items to
    // measure, the width falls back to the minimum of 88.
    for (const auto* id : { "nothing", "glide", "legato" })
    {
        ChoiceDropdown dropdown (tree.state, id, "Odd");
        EXPECT_EQ (dropdown.comboBox().getNumItems(), 0) << id;
        EXPECT_FALSE (dropdown.isAttached()) << id;
        EXPECT_EQ (dropdown.preferredWidth(), 88) << id;
    }
}

TEST_F (ChoiceTest, CompactDropdownsCarryBothPropertiesAndAreNarrower)
{
    ChoiceDropdown plain (tree.state, "wave", "Wave");
    HeaderChoice header (tree.state, "wave", "Wave");
    const auto& props = header.comboBox().getProperties();
    EXPECT_TRUE ((bool) props["varrin.compactChoice"]);
    EXPECT_TRUE ((bool) props["veskand.compactChoice"]);
    // A property that was not set reads as void, which converts to false.
    EXPECT_FALSE ((bool) plain.comboBox().getProperties()["varrin.compactChoice"]);
    EXPECT_EQ (header.comboBox().getJustificationType().getFlags(), juce::Justification::centredLeft);

    const auto widest = widestItem (plain.comboBox());
    // From 31 px on, the compact width is at least 31 + 28 = 59 and beats its minimum of 56, so
    // the check below really depends on the text. It also stops the test if no font could be
    // measured.
    ASSERT_GT (widest, 30) << "SQUARE";
    EXPECT_EQ (plain.preferredWidth(), juce::jmax (88, widest + 42));
    EXPECT_EQ (header.preferredWidth(), juce::jmax (56, widest + 28));

    // short items: the minimum widths hold
    ChoiceDropdown modes (tree.state, "mode", "Mode");
    EXPECT_EQ (modes.preferredWidth(), juce::jmax (88, widestItem (modes.comboBox()) + 42));
    // The preferred width must follow the switch at once, and switching back has to clear the
    // property again.
    modes.setCompact (true);
    EXPECT_EQ (modes.preferredWidth(), juce::jmax (56, widestItem (modes.comboBox()) + 28));
    modes.setCompact (false);
    EXPECT_FALSE ((bool) modes.comboBox().getProperties()["veskand.compactChoice"]);
}

TEST_F (ChoiceTest, AChoiceMenuTicksTheCurrentChoiceAndAPickIsOneGesture)
{
    // The host call takes a normalised value: index 2 in the range 0 to 3 becomes 2/3.
    tree.choice ("wave").setValueNotifyingHost (tree.choice ("wave").convertTo0to1 (2.0f));
    juce::PopupMenu menu;
    apvts::populateChoiceMenu (menu, tree.state, "wave");
    auto items = rows (menu);
    ASSERT_EQ (items.size(), 4u);
    const char* texts[] = { "saw", "square", "pulse", "sine" };
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].text, texts[i]) << "choice texts as they are";
        EXPECT_EQ (items[i].ticked, i == 2) << i;
        EXPECT_TRUE (items[i].enabled);
    }

    GestureCounter wave (tree.choice ("wave"));
    // Picking the current choice must not even open a gesture, so both the writes and the begins
    // are checked.
    items[2].action();
    EXPECT_EQ (wave.writes, 0) << "the ticked item writes nothing";
    EXPECT_EQ (wave.begins, 0);
    items[3].action();
    EXPECT_EQ (tree.choice ("wave").getIndex(), 3);
    EXPECT_TRUE (wave.balanced (1));
}

TEST_F (ChoiceTest, AChoiceMenuTakesLabelsOnlyOneForOne)
{
    juce::PopupMenu labelled, mismatched, wrong, missing;
    apvts::populateChoiceMenu (labelled, tree.state, "mode", { "Up", "Down", "Both ways" });
    // The parameter "wave" has four choices and gets three labels here. The menu stays empty
    // rather than showing rows whose labels might belong to other choices.
    apvts::populateChoiceMenu (mismatched, tree.state, "wave", { "a", "b", "c" });
    apvts::populateChoiceMenu (wrong, tree.state, "glide");
    apvts::populateChoiceMenu (missing, tree.state, "nothing");
    EXPECT_EQ (rows (labelled)[2].text, "Both ways");
    EXPECT_EQ (rows (mismatched).size(), 0u);
    EXPECT_EQ (rows (wrong).size(), 0u);
    EXPECT_EQ (rows (missing).size(), 0u);

    // picked after the choice moved elsewhere: the parameter is read again then
    auto items = rows (labelled);
    // For three choices 1.0 means index 2. The rows were built before this, so their ticks are out
    // of date, and the counter starts after it and does not see this write.
    tree.choice ("mode").setValueNotifyingHost (1.0f);
    GestureCounter mode (tree.choice ("mode"));
    // Row 2 has become the current choice, so picking it writes nothing, whatever the menu showed
    // when it was built.
    items[2].action();
    EXPECT_EQ (mode.writes, 0);
    items[0].action();
    EXPECT_EQ (tree.choice ("mode").getIndex(), 0);
    EXPECT_TRUE (mode.balanced (1));
}
