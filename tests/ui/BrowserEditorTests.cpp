// The browser as the editor holds it: favourites share the editor's settings file with the
// editor's own keys (and with a second editor of the same process), and a preset the browser could
// not load is reported by the editor without renaming the sound.

#include "ui/support/EditorFixture.h"
#include "ui/EditorActions.h"
#include "ui/views/BrowseView.h"

using namespace veskand;
using namespace veskand::test;
using ui::OverlayMode;

namespace
{
class BrowserInEditor : public EditorFixture
{
protected:
    ScopedSettingsHome userHome { true };
};
} // namespace

TEST_F (BrowserInEditor, AFavouriteSurvivesTheEditorsOwnSavesAnotherEditorAndReopening)
{
    open();
    VeskandAudioProcessor otherProcessor;
    auto other = std::make_unique<ui::Editor> (otherProcessor); // a second instance in the same process

    editor->setOverlay (OverlayMode::Browser);
    auto& browser = *editor->getBrowser();
    const auto id = browser.getCurrentEntry()->xml;
    browser.getDetail().getFavouriteButton().triggerClick();
    pumpMessages (50);
    ASSERT_TRUE (browser.isFavourite (id));

    // both editors save their whole set of keys after the favourite was written
    editor->setDisplayScale (1.5f);
    other->setPage (ui::MainPage::Fx);
    other->setDisplayScale (0.75f);
    other.reset();
    close();

    EXPECT_EQ (stored ("fav_" + id), juce::String ("1"));
    EXPECT_EQ (stored ("displayScale"), juce::String ("0.75"));
    EXPECT_EQ (stored ("activePage"), juce::String ("3"));

    open();
    editor->setOverlay (OverlayMode::Browser);
    EXPECT_TRUE (editor->getBrowser()->isFavourite (id));
    ASSERT_TRUE (editor->getBrowser()->selectCategory ("__favourites__"));
    ASSERT_EQ (editor->getBrowser()->getResults().getEntries().size(), 1u);
    EXPECT_EQ (editor->getBrowser()->getResults().getEntries()[0]->xml, id);
    EXPECT_EQ (editor->getBrowser()->getRail().getItems()[1].count, 1);
}

TEST_F (BrowserInEditor, APresetTheBrowserCouldNotLoadIsReportedAndTheSoundKeepsItsName)
{
    const auto folder = ui::EditorActions::userPresetFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Short lived.xml");
    ASSERT_TRUE (file.replaceWithText ("<PARAMS displayName=\"Short lived\"><PARAM id=\"drive\" value=\"9\"/></PARAMS>"));

    open();
    juce::StringArray problems;
    editor->showProblem = [&] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
    const auto name = processor.getPresetName();
    const auto source = processor.getPresetSource();

    editor->setOverlay (OverlayMode::Browser);
    auto& browser = *editor->getBrowser();
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.isScanning(); }));
    ASSERT_TRUE (browser.selectCategory ("__user__"));
    ASSERT_EQ (browser.getResults().getEntries().size(), 1u);
    ASSERT_TRUE (file.deleteFile());
    browser.loadEntry (0);

    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].startsWith ("Preset not loaded: ")) << problems[0];
    EXPECT_EQ (processor.getPresetName(), name);
    EXPECT_EQ (processor.getPresetSource(), source);
    EXPECT_EQ (editor->getHeader().getNavigator().getPresetName(), name);
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::Browser) << "the browser stays open";

    // the same entry, there again: loads, names the sound and closes the browser
    ASSERT_TRUE (file.replaceWithText ("<PARAMS displayName=\"Short lived\"><PARAM id=\"drive\" value=\"9\"/></PARAMS>"));
    browser.loadEntry (0);
    EXPECT_EQ (problems.size(), 1);
    EXPECT_EQ (processor.getPresetName(), "Short lived");
    EXPECT_EQ (processor.getPresetSource(), "user:" + file.getFullPathName());
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
}
