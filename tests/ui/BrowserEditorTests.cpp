// The browser as the editor holds it: favourites share the editor's settings file with the
// editor's own keys (and with a second editor of the same process), a preset the browser could
// not load is reported by the editor without renaming the sound, and the user folder is read on a
// thread of the process: kept between editors, safe to leave mid-way, its presets joining the
// lists without upsetting the search, the selection or the favourites.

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

namespace
{
// Presets as the editor saves them (about 17 KB each), named "Bass 1" ... "Bass n".
void writeBassPresetsForScan (VeskandAudioProcessor& processor, int count)
{
    const auto folder = ui::EditorActions::userPresetFolder();
    folder.createDirectory();
    auto tree = processor.buildPresetTree();
    for (int i = 1; i <= count; ++i)
    {
        tree->setAttribute ("displayName", "Bass " + juce::String (i));
        ASSERT_TRUE (tree->writeTo (folder.getChildFile ("Bass " + juce::String (i) + ".xml")));
    }
}

juce::StringArray displayNamesInOrder (const std::vector<const presets::PresetEntry*>& entries)
{
    juce::StringArray names;
    for (const auto* entry : entries)
        names.add (entry->displayName);
    return names;
}
} // namespace

TEST_F (BrowserInEditor, ASecondEditorReadsNoFileThatDidNotChange)
{
    const auto folder = ui::EditorActions::userPresetFolder();
    folder.createDirectory();
    const auto kept = folder.getChildFile ("Kept.xml");
    const auto changed = folder.getChildFile ("Changed.xml");
    ASSERT_TRUE (kept.replaceWithText ("<PARAMS displayName=\"Kept A\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>"));
    ASSERT_TRUE (changed.replaceWithText ("<PARAMS displayName=\"Changed A\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>"));
    const auto time = juce::Time (2025, 4, 5, 6, 7, 8);
    ASSERT_TRUE (kept.setLastModificationTime (time));

    open();
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->getBrowser()->isScanning(); }));
    close();

    // the same size and time: the file system reports no change, so the text is not read again
    ASSERT_TRUE (kept.replaceWithText ("<PARAMS displayName=\"Kept B\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>"));
    ASSERT_TRUE (kept.setLastModificationTime (time));
    ASSERT_TRUE (changed.replaceWithText ("<PARAMS displayName=\"Changed B, longer\"><PARAM id=\"drive\" value=\"1\"/></PARAMS>"));

    open();
    auto& browser = *editor->getBrowser();
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.isScanning(); }));
    ASSERT_TRUE (browser.selectCategory ("__user__"));
    EXPECT_EQ (displayNamesInOrder (browser.getResults().getEntries()).joinIntoString ("|"), "Changed B, longer|Kept A");
}

TEST_F (BrowserInEditor, ClosingEditorsWhileTheyScanIsSafeAndTheNextOneListsEverything)
{
    writeBassPresetsForScan (processor, 300);
    for (int i = 0; i < 4; ++i)
    {
        open();
        editor->setOverlay (OverlayMode::Browser);
        if (i % 2 == 1)
            pumpMessages (5); // some presets listed, the scan still going
        close();
    }

    // two editors of one process share the scan and what it read
    VeskandAudioProcessor otherProcessor;
    auto other = std::make_unique<ui::Editor> (otherProcessor);
    open();
    auto& browser = *editor->getBrowser();
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.isScanning() && ! other->getBrowser()->isScanning(); }));
    ASSERT_TRUE (browser.selectCategory ("__user__"));
    EXPECT_EQ (browser.getResults().getEntries().size(), 300u);
    EXPECT_EQ (browser.getResults().getEntries()[1]->displayName, "Bass 2");
    EXPECT_EQ (other->getBrowser()->getLibrary().getUserPresets().size(), 300u);
    other.reset();
    close();
}

TEST_F (BrowserInEditor, WhileTheScanRunsTheSearchTheSelectionAndFavouritesHold)
{
    writeBassPresetsForScan (processor, 300);
    open();
    editor->setOverlay (OverlayMode::Browser);
    auto& browser = *editor->getBrowser();
    ASSERT_TRUE (browser.selectCategory ("__user__"));
    browser.getSearchField().setText ("bass 2", true);
    ASSERT_TRUE (pumpUntil ([&] { return browser.getSearchText() == "bass 2"; }));

    // as soon as something is listed: select it and mark it; the list keeps both as it grows
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.getResults().getEntries().empty(); }));
    const auto shown = browser.getResults().getEntries().size() > 1 ? 1 : 0;
    browser.getResults().selectRow (shown);
    const auto chosen = browser.getCurrentEntry()->xml;
    browser.toggleFavourite();
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.isScanning(); }));

    // "Bass 2", "Bass 20" ... "Bass 29", "Bass 200" ... "Bass 299"
    const auto& results = browser.getResults().getEntries();
    EXPECT_EQ (results.size(), 111u);
    for (const auto* entry : results)
        EXPECT_TRUE (entry->displayName.startsWith ("Bass 2")) << entry->displayName;
    EXPECT_EQ (browser.getSearchText(), "bass 2");
    ASSERT_NE (browser.getCurrentEntry(), nullptr);
    EXPECT_EQ (browser.getCurrentEntry()->xml, chosen) << "the selected preset stays selected";
    EXPECT_EQ (results[(size_t) browser.getResults().getSelectedIndex()]->xml, chosen);
    EXPECT_EQ (browser.getDetail().getEntry(), browser.getCurrentEntry()) << "the detail panel shows the entry listed now";
    EXPECT_TRUE (browser.isFavourite (chosen));
    EXPECT_EQ (browser.getRail().getItems()[1].count, 1);
    EXPECT_EQ (browser.getRail().getItems()[2].count, 300);
}

// The metadata line of the detail panel says where a preset comes from: a preset the user saved is
// the user's own, in its file, never "Factory"; an author or pack in the file still wins.
TEST_F (BrowserInEditor, APresetTheUserSavedIsShownAsTheUsersOwnWithItsFile)
{
    open();
    ASSERT_TRUE (editor->getActions().saveUserPreset ("Night drive").wasOk());
    const auto folder = ui::EditorActions::userPresetFolder();
    ASSERT_TRUE (folder.getChildFile ("Signed.xml")
                     .replaceWithText ("<PARAMS displayName=\"Signed\" author=\"Mara\" created=\"2024-03-01\" pack=\"Night pack\">"
                                       "<PARAM id=\"drive\" value=\"3\"/></PARAMS>"));

    editor->setOverlay (OverlayMode::Browser);
    auto& browser = *editor->getBrowser();
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.isScanning(); }));
    auto& detail = browser.getDetail();
    ASSERT_EQ (browser.getCurrentEntry(), editor->getCatalogue().getAllEntries().front());
    const auto factory = detail.metadataText();
    EXPECT_TRUE (factory.made.startsWith ("Factory / ")) << factory.made;
    EXPECT_EQ (factory.where, editor->getCatalogue().categories.front().name);

    ASSERT_TRUE (browser.selectCategory ("__user__"));
    ASSERT_EQ (browser.getResults().getEntries().size(), 2u);
    ASSERT_EQ (browser.getCurrentEntry()->displayName, "Night drive");
    const auto saved = detail.metadataText();
    EXPECT_EQ (saved.made, "User / DATE -");
    EXPECT_EQ (saved.where, "Night drive.xml");

    browser.getResults().selectRow (1);
    ASSERT_EQ (browser.getCurrentEntry()->displayName, "Signed");
    const auto byAuthor = detail.metadataText();
    EXPECT_EQ (byAuthor.made, "Mara / 2024-03-01");
    EXPECT_EQ (byAuthor.where, "Night pack");
}
