// The preset browser inside the whole editor in a real window, worked with real pointer and key
// events: the header's BROWSE button opens it, arrows move through the results, Return loads,
// Escape closes and gives the keyboard back to the page, typing searches, and a favourite marked
// with the pointer is still there after a scale change and a new editor.

#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorActions.h"
#include "ui/support/EditorWindow.h"
#include "ui/views/BrowseView.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace browser_window_tests
{

using veskand::ui::Editor;
using veskand::ui::OverlayMode;
using veskand::ui::views::BrowseView;
using varrin::test::FakeInput;

namespace
{
constexpr auto upKey = static_cast<FakeInput::Key> (0xff52);
constexpr auto downKey = static_cast<FakeInput::Key> (0xff54);
constexpr auto plusKey = static_cast<FakeInput::Key> ('=');

class BrowserWindow : public veskand::test::EditorWindowFixture
{
protected:
    BrowseView& browser() { return *editor->getBrowser(); }

    void clickBrowse()
    {
        auto& button = editor->getHeader().getNavigator().getBrowseButton();
        input.click (button, button.getLocalBounds().getCentre());
    }
};
} // namespace

TEST_F (BrowserWindow, ArrowsMoveTheSelectionReturnLoadsAndEscapeGivesTheKeysBackToThePage)
{
    ASSERT_TRUE (waitFor ([&] { return pageHasFocus(); }));

    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::Browser && browser().hasKeyboardFocus (true); }));
    auto& list = browser().getResults();
    ASSERT_EQ (list.getSelectedIndex(), 0);

    input.tap (downKey);
    input.tap (downKey);
    ASSERT_TRUE (waitFor ([&] { return list.getSelectedIndex() == 2; })) << list.getSelectedIndex();
    input.tap (upKey);
    ASSERT_TRUE (waitFor ([&] { return list.getSelectedIndex() == 1; })) << list.getSelectedIndex();
    EXPECT_EQ (browser().getDetail().getEntry(), list.getEntries()[1]);

    const auto chosen = *list.getEntries()[1];
    input.tap (FakeInput::returnKey);
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
    EXPECT_EQ (processor.getPresetSource(), "factory:" + chosen.xml);
    EXPECT_EQ (processor.getPresetName(), chosen.displayName);
    EXPECT_EQ (editor->getHeader().getNavigator().getPresetName(), chosen.displayName);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); })) << "the page has the keys again after loading";

    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return browser().isShowing() && browser().hasKeyboardFocus (true); }));
    EXPECT_EQ (list.getSelectedIndex(), 0) << "each opening starts at the first row";
    input.tap (FakeInput::escape);
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
    EXPECT_FALSE (browser().isVisible());
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); })) << "the page has the keys again after Escape";
    EXPECT_EQ (processor.getPresetSource(), "factory:" + chosen.xml) << "closing loads nothing";
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST_F (BrowserWindow, TypedSearchIsWorkedWithTheSameKeysAndADoubleClickLoads)
{
    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return browser().isShowing(); }));
    auto& field = browser().getSearchField();
    input.click (field, { field.getWidth() / 2, field.getHeight() / 2 });
    ASSERT_TRUE (waitFor ([&] { return field.hasKeyboardFocus (false); }));

    input.type ("acid");
    ASSERT_TRUE (waitFor ([&] { return browser().getSearchText() == "acid"; })) << browser().getSearchText();
    auto& list = browser().getResults();
    ASSERT_GE (list.getEntries().size(), 2u);
    for (const auto* entry : list.getEntries())
        EXPECT_TRUE (browser().getLibrary().searchTextFor (*entry).contains ("acid")) << entry->xml;

    // the field keeps the keys for its text, and passes on those that work the list
    input.tap (downKey);
    ASSERT_TRUE (waitFor ([&] { return list.getSelectedIndex() == 1; }));
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getText(), "acid");

    // a double click on the first row loads it
    const auto first = *list.getEntries()[0];
    const auto row = list.rowBounds (0);
    input.doubleClick (list, row.getCentre());
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
    EXPECT_EQ (processor.getPresetSource(), "factory:" + first.xml);
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); }));

    // Escape from the search field closes the browser too
    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return browser().isShowing(); }));
    input.click (field, { field.getWidth() / 2, field.getHeight() / 2 });
    ASSERT_TRUE (waitFor ([&] { return field.hasKeyboardFocus (false); }));
    input.tap (FakeInput::escape);
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); }));
}

TEST_F (BrowserWindow, AFavouriteMarkedWithThePointerSurvivesAScaleChangeAndANewEditor)
{
    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return browser().isShowing(); }));
    const auto id = browser().getCurrentEntry()->xml;
    auto& star = browser().getDetail().getFavouriteButton();
    input.click (star, star.getLocalBounds().getCentre());
    ASSERT_TRUE (waitFor ([&] { return browser().isFavourite (id); }));
    EXPECT_TRUE (star.favourite);

    // the editor writes its own keys after the browser wrote the favourite
    input.tap (FakeInput::escape);
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
    input.keyDown (FakeInput::control);
    input.tap (plusKey);
    input.keyUp (FakeInput::control);
    // (a loaded machine may let the key repeat: any larger scale will do)
    ASSERT_TRUE (waitFor ([&] { return editor->getDisplayScale() > 1.0f; })) << editor->getDisplayScale();
    input.settle (100);
    const auto scale = editor->getDisplayScale();

    closeEditorWindow();
    EXPECT_EQ (veskand::test::storedSetting (home.editorSettingsFile(), "fav_" + id), juce::String ("1"));
    EXPECT_EQ (veskand::test::storedSetting (home.editorSettingsFile(), "displayScale").value_or ("").getFloatValue(), scale);

    openEditorWindow();
    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return browser().isShowing(); }));
    EXPECT_TRUE (browser().isFavourite (id));
    EXPECT_TRUE (browser().getDetail().getFavouriteButton().favourite);
    ASSERT_TRUE (browser().selectCategory ("__favourites__"));
    ASSERT_EQ (browser().getResults().getEntries().size(), 1u);
    EXPECT_EQ (browser().getResults().getEntries()[0]->xml, id);
}

// The list takes no focus of its own: a click on a row must leave the keys with the browser, not
// hand them to the first button beside the list (Return would then close instead of loading).
TEST_F (BrowserWindow, AClickedRowLoadsWithReturn)
{
    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return browser().isShowing() && browser().hasKeyboardFocus (true); }));
    auto& list = browser().getResults();
    const auto chosen = *list.getEntries()[4];
    input.click (list, list.rowBounds (4).getCentre());
    ASSERT_TRUE (waitFor ([&] { return list.getSelectedIndex() == 4; }));
    EXPECT_TRUE (browser().hasKeyboardFocus (false)) << "the keys went elsewhere";

    input.tap (FakeInput::returnKey);
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
    EXPECT_EQ (processor.getPresetSource(), "factory:" + chosen.xml);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// An alert window takes the keyboard while it is open. Once it is dismissed the keys must be the
// browser's again, on the row they were on: not nowhere, and not the header's first button, where
// Return would open the workflow menu and a second Return run its first item.
TEST_F (BrowserWindow, AfterTheAlertOfAPresetThatDidNotLoadTheKeysWorkTheBrowserAgain)
{
    editor->showProblem = nullptr; // the real alert
    const auto folder = veskand::ui::EditorActions::userPresetFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto gone = folder.getChildFile ("A gone.xml");
    ASSERT_TRUE (gone.replaceWithText ("<PARAMS displayName=\"A gone\"><PARAM id=\"drive\" value=\"9\"/></PARAMS>"));
    ASSERT_TRUE (folder.getChildFile ("B here.xml").replaceWithText ("<PARAMS displayName=\"B here\"><PARAM id=\"drive\" value=\"4\"/></PARAMS>"));

    // the user was in another window for a while, with the page holding the keys here: JUCE
    // remembers the page as what to give the keys to when the window gets the focus back
    ASSERT_TRUE (waitFor ([&] { return pageHasFocus(); }));
    editor->getPeer()->handleFocusLoss();
    editor->getPeer()->handleFocusGain();
    ASSERT_TRUE (pageHasFocus());

    clickBrowse();
    ASSERT_TRUE (waitFor ([&] { return browser().isShowing() && browser().hasKeyboardFocus (true) && ! browser().isScanning(); }));
    ASSERT_TRUE (browser().selectCategory ("__user__"));
    auto& list = browser().getResults();
    ASSERT_EQ (list.getEntries().size(), 2u);
    ASSERT_EQ (list.getSelectedIndex(), 0);
    ASSERT_TRUE (gone.deleteFile());
    const auto source = processor.getPresetSource();

    const auto alertFromReturn = [&]
    {
        input.tap (FakeInput::returnKey);
        return waitFor ([] { return veskand::test::openAlert() != nullptr; });
    };
    const auto focusHolder = []
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr ? std::string (typeid (*focused).name()) + " " + focused->getName().toStdString() : std::string ("nothing");
    };
    const auto keysAreTheBrowsers = [&] (const char* how)
    {
        EXPECT_TRUE (waitFor ([&] { return veskand::test::openAlert() == nullptr && browser().hasKeyboardFocus (false); }))
            << how << ": the keys went to " << focusHolder();
        EXPECT_EQ (list.getSelectedIndex(), 0) << how;
        EXPECT_FALSE (isMenuOpen()) << how;
    };

    // dismissed with Return, then Return again reaches the browser (which tries the row again), not a menu
    ASSERT_TRUE (alertFromReturn()) << "Return on the row of a file that is gone";
    EXPECT_EQ (veskand::test::openAlert()->getName(), "Preset not loaded");
    input.tap (FakeInput::returnKey);
    keysAreTheBrowsers ("dismissed with Return");
    ASSERT_TRUE (alertFromReturn()) << "Return went elsewhere";

    // dismissed with Escape: Down moves the selection, Escape closes the browser
    input.tap (FakeInput::escape);
    keysAreTheBrowsers ("dismissed with Escape");
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::Browser) << "the Escape that closed the alert closed nothing else";
    input.tap (downKey);
    EXPECT_TRUE (waitFor ([&] { return list.getSelectedIndex() == 1; })) << list.getSelectedIndex();
    input.tap (FakeInput::escape);
    EXPECT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); }));
    EXPECT_EQ (processor.getPresetSource(), source) << "nothing was loaded";
}

} // namespace browser_window_tests
