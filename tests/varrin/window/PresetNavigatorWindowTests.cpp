/*
 * Drives a preset navigator through a real window and checks what a user's clicks and keys make it
 * report. The fixture puts the navigator and a second focusable button under one root, and
 * collects the names passed to onNameCommitted in a list. The rename tests open the name editor
 * through a shared helper, end it by a click, Return or Escape, wait for the editor to go, and
 * then compare the whole list. The other tests check button callbacks and keyboard focus without
 * renaming.
 */
#include "WindowDriver.h"
#include "varrin/widgets/PresetNavigator.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::pumpFor;
using varrin::test::waitUntil;

namespace
{
class NavigatorWindow : public ::testing::Test
{
protected:
    juce::Component root;
    PresetNavigator nav;
    juce::TextButton elsewhere { "elsewhere" };
    // Drives root and refers to nav's window, so it is dropped in TearDown while those components
    // still exist.
    std::unique_ptr<varrin::test::WindowDriver> window;
    juce::StringArray renames;

    void SetUp() override
    {
        root.setSize (520, 100);
        // With the navigator at the root's origin, root coordinates and navigator coordinates are
        // the same, so { 150, 22 } can be given to the driver directly.
        nav.setTopLeftPosition (0, 0);
        nav.setPresetName ("Init");
        nav.onNameCommitted = [this] (const juce::String& name) { renames.add (name); };
        root.addAndMakeVisible (nav);
        elsewhere.setBounds (430, 60, 80, 30);
        elsewhere.setWantsKeyboardFocus (true);
        root.addAndMakeVisible (elsewhere);
        // Created last: the driver's constructor puts root on the screen and runs the message loop
        // until the window has the keyboard focus.
        window = std::make_unique<varrin::test::WindowDriver> (root);
    }

    void TearDown() override { window.reset(); }

    void startRenaming (const juce::String& typed)
    {
        window->click ({ 150, 22 });
        ASSERT_NE (nav.getNameEditor(), nullptr);
        ASSERT_TRUE (waitUntil ([this] { return nav.getNameEditor()->hasKeyboardFocus (false); }));
        EXPECT_EQ (nav.getNameEditor()->getHighlightedText(), "Init") << "the whole name is selected";
        // Replaces the whole text without sending a change notification, so only the way the edit
        // ends can commit it.
        nav.getNameEditor()->setText (typed, false);
    }
};
} // namespace

TEST_F (NavigatorWindow, ClickingElsewhereWhileRenamingCommitsTheTypedName)
{
    // The trailing space is deliberate: the name must be reported and shown as "Wobble", without
    // it.
    startRenaming ("Wobble ");
    window->click (elsewhere);
    ASSERT_TRUE (waitUntil ([this] { return nav.getNameEditor() == nullptr; }));
    // Leaves time for a late second commit; the list is compared as a whole, so a duplicate would
    // fail the test.
    pumpFor (100);
    EXPECT_EQ (renames, juce::StringArray ("Wobble"));
    EXPECT_EQ (nav.getPresetName(), "Wobble");
}

TEST_F (NavigatorWindow, ReturnCommitsOnceAndTheClosingFieldAddsNothing)
{
    startRenaming ("Hoover");
    window->key (juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntil ([this] { return nav.getNameEditor() == nullptr; }));
    pumpFor (100);
    EXPECT_EQ (renames, juce::StringArray ("Hoover"));
}

TEST_F (NavigatorWindow, EscapeKeepsTheOldNameAndReportsNothing)
{
    startRenaming ("Discarded");
    window->key (juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntil ([this] { return nav.getNameEditor() == nullptr; }));
    pumpFor (100);
    EXPECT_TRUE (renames.isEmpty());
    EXPECT_EQ (nav.getPresetName(), "Init");
}

TEST_F (NavigatorWindow, ClickingTheArrowsAndBrowseRunsTheirCallbacks)
{
    juce::StringArray calls;
    nav.onPrevious = [&] { calls.add ("previous"); };
    nav.onNext = [&] { calls.add ("next"); };
    nav.onBrowse = [&] { calls.add ("browse"); };
    window->click (nav.getNextButton());
    window->click (nav.getPreviousButton());
    window->click (nav.getBrowseButton());
    // The order is compared only once three calls have arrived, and it must match the clicks, not
    // the order in which the callbacks were set.
    ASSERT_TRUE (waitUntil ([&] { return calls.size() == 3; }));
    EXPECT_EQ (calls.joinIntoString (" "), "next previous browse");
    EXPECT_EQ (nav.getNameEditor(), nullptr);
}

// The bar takes no keys itself: a right-click on the name for the preset menu leaves them where
// they were, not on an arrow that Return or Space would then press.
TEST_F (NavigatorWindow, ARightClickOnTheNameLeavesTheKeysWhereTheyWere)
{
    int menus = 0;
    nav.setPresetMenuHandler ([&menus] (juce::Component&) { ++menus; });
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([this] { return elsewhere.hasKeyboardFocus (false); }));

    window->click ({ 150, 22 }, juce::ModifierKeys::rightButtonModifier);
    // Nothing signals that the focus stayed put, so the test runs the loop for a fixed time before
    // looking.
    pumpFor (50);
    EXPECT_EQ (menus, 1);
    EXPECT_TRUE (elsewhere.hasKeyboardFocus (false)) << "the keys moved to "
                                                     << juce::Component::getCurrentlyFocusedComponent()->getTitle();
}
