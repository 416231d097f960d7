// The editor's settings file: where it lives, what opening and using the editor writes to it, and
// that its holders in one process never undo each other's writes; the layout is the one JUCE's
// properties file reads and writes.

#include "support/EditorFixture.h"
#include "ui/views/WorkspaceHost.h"

using namespace veskand;
using namespace veskand::test;
using ui::MainPage;

TEST (EditorSettingsFile, LivesWhereTheVariableSaysOrInTheProductFolder)
{
    ScopedSettingsHome home (true);
    const auto homeFolder = home.homeFolder();
    const auto productFolderFile = homeFolder.getChildFile (".config/Veskand/Veskand.settings");
    struct Case
    {
        const char* variable; // null: unset
        juce::File expected;
    };
    // Empty and blank values count as unset, spaces around a path are trimmed, and a relative path
    // is taken from the home folder, not from the working directory.
    const Case cases[] = {
        { nullptr, productFolderFile },
        { "", productFolderFile },
        { "   ", productFolderFile },
        { "/tmp/elsewhere", juce::File ("/tmp/elsewhere/Veskand.settings") },
        { " /tmp/elsewhere ", juce::File ("/tmp/elsewhere/Veskand.settings") },
        { "relative/place", homeFolder.getChildFile ("relative/place/Veskand.settings") },
    };
    for (const auto& c : cases)
    {
        if (c.variable == nullptr)
            unsetenv ("VARRIN_SETTINGS_HOME");
        else
            setenv ("VARRIN_SETTINGS_HOME", c.variable, 1);
        EXPECT_EQ (ui::settingsFileFor ("Veskand", "settings"), c.expected) << (c.variable ? c.variable : "(unset)");
    }
    // The suffix may come with or without its dot. Only the file name is compared, as the variable
    // still holds the last case's folder.
    EXPECT_EQ (ui::settingsFileFor ("Veskand", ".settings").getFileName(), "Veskand.settings");
}

TEST (EditorSettingsFile, HoldersOfOneFileShareOneObject)
{
    ScopedSettingsHome home;
    auto editorSide = ui::openSettingsFile ("Veskand", "settings");
    auto browserSide = ui::openSettingsFile ("Veskand", "settings");
    ASSERT_NE (editorSide, nullptr);
    EXPECT_EQ (editorSide.get(), browserSide.get());
    // Opening by path finds the same object as opening by product name, so the file is what
    // decides about sharing; another product has another file and gets its own object.
    EXPECT_EQ (ui::openSharedSettingsFile (home.editorSettingsFile()).get(), editorSide.get());
    EXPECT_NE (ui::openSettingsFile ("Other", "settings").get(), editorSide.get());
}

TEST (EditorSettingsFile, ReadsAndWritesTheLayoutOfJucesOwnPropertiesFile)
{
    // the standalone shell's audio setup is an element inside its value; files of earlier versions
    // were written by JUCE's properties file, and a user may still open them with an older build
    ScopedSettingsHome home;
    const auto file = home.editorSettingsFile();
    const auto setup = juce::parseXML (R"(<DEVICESETUP deviceType="ALSA"><MIDIINPUT name="keys"/></DEVICESETUP>)");
    juce::PropertiesFile::Options options;
    {
        // The block ends the life of JUCE's object before ours opens the file, so what ours reads
        // has to come from disk.
        juce::PropertiesFile juces (file, options);
        juces.setValue ("audioSetup", setup.get());
        juces.setValue ("displayScale", 1.25);
        ASSERT_TRUE (juces.save());
    }

    auto ours = ui::openSettingsFile ("Veskand", "settings");
    EXPECT_EQ (ours->getDoubleValue ("displayScale"), 1.25);
    const auto readBack = ours->getXmlValue ("audioSetup");
    ASSERT_NE (readBack, nullptr);
    EXPECT_TRUE (readBack->isEquivalentTo (setup.get(), false));

    // Changed before the write back, so the check below cannot pass on the element that JUCE
    // itself stored at the start.
    setup->setAttribute ("deviceType", "JACK");
    ours->setValue ("audioSetup", setup.get());
    ASSERT_TRUE (ours->save());
    juce::PropertiesFile juces (file, options);
    const auto theirs = juces.getXmlValue ("audioSetup");
    ASSERT_NE (theirs, nullptr);
    EXPECT_TRUE (theirs->isEquivalentTo (setup.get(), false));
    // Ours never set this key here, yet its save must keep it.
    EXPECT_EQ (juces.getDoubleValue ("displayScale"), 1.25);
    EXPECT_FALSE (storedSetting (file, "audioSetup").value_or ("").contains ("JACK")) << "stored as escaped text, not as an element";
}

TEST (EditorSettingsFile, IsWrittenByteForByteAsJucesOwnPropertiesFileWritesTheSameKeysInOrder)
{
    // keys whose order differs between bytes and characters if the order were not the characters',
    // values with escapes, an element, and a name long enough that JUCE wraps the line
    ScopedSettingsHome home;
    // The three fav names built from bytes contain characters of two, three and four bytes in
    // UTF-8.
    const StoredSettings keys {
        { "displayScale", "1.25" },
        { "Zeta", "upper case sorts first" },
        { "fav_z.xml", "1" },
        { juce::String::fromUTF8 ("fav_\xc3\xa9t\xc3\xa9.xml"), "1" },
        { juce::String::fromUTF8 ("fav_\xe4\xb8\xad\xe6\x96\x87.xml"), "0" },
        { juce::String::fromUTF8 ("fav_\xf0\x9f\x98\x80.xml"), "1" },
        { "quote\"&<>", "line\nbreak\t& \"quoted\" <not an element>" },
        { "audioSetup", R"(<DEVICESETUP deviceType="ALSA"><MIDIINPUT name="keys"/></DEVICESETUP>)" },
        { "fav_/home/musician/.config/Veskand/User/A preset whose name goes on and on.xml", "1" },
    };
    auto ours = ui::openSettingsFile ("Veskand", "settings");
    for (const auto& [key, value] : keys)
        ours->setValue (key, value);
    ASSERT_TRUE (ours->save());

    const auto theirsFile = home.settingsFolder().getChildFile ("juce.settings");
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile theirs (theirsFile, options);
        for (const auto& [key, value] : keys) // in the order of juce::String's comparison
            theirs.setValue (key, value);
        ASSERT_TRUE (theirs.save());
    }
    // The whole text is compared, so header, indentation, escaping and line wraps count, not just
    // the keys and values.
    EXPECT_EQ (home.editorSettingsFile().loadFileAsString(), theirsFile.loadFileAsString());
}

TEST (EditorSettingsFile, TheStandaloneWindowsPropertySetHoldsTheSameKeysBothWays)
{
    ScopedSettingsHome home;
    const auto file = home.editorSettingsFile();
    // Written before the first open, so the shell's view is checked on values that were loaded,
    // not set.
    writeSettings (file, { { "windowX", 40 }, { "fav_a.xml", true }, { "audioSetup", "alsa" } });
    auto settings = ui::openSettingsFile ("Veskand", "settings");
    auto& shell = settings->asPropertySet();
    // Both calls return the same object, and the reference taken above is used to the end of the
    // test: it has to follow each later change, the reload included.
    EXPECT_EQ (&settings->asPropertySet(), &shell);
    EXPECT_EQ (shell.getIntValue ("windowX"), 40);
    EXPECT_TRUE (shell.getBoolValue ("fav_a.xml"));

    // what the window writes is held, and saved
    shell.setValue ("windowX", 55);
    shell.setValue ("filterState", "state");
    shell.removeValue ("fav_a.xml");
    EXPECT_EQ (settings->getIntValue ("windowX"), 55);
    EXPECT_EQ (settings->getValue ("filterState"), "state");
    EXPECT_FALSE (settings->containsKey ("fav_a.xml"));
    // A write through the set has to mark the file as unsaved, just as a write through the
    // settings object would.
    EXPECT_TRUE (settings->needsToBeSaved());

    // what the editor and the browser write, the window reads
    settings->setValue ("fav_b.xml", true);
    settings->removeValue ("audioSetup");
    EXPECT_TRUE (shell.getBoolValue ("fav_b.xml"));
    EXPECT_FALSE (shell.containsKey ("audioSetup"));

    ASSERT_TRUE (settings->save());
    // Removals are saved as well: fav_a.xml was removed through the window's side and audioSetup
    // through the editor's, and neither is in the file any more. A true is stored as 1.
    const StoredSettings saved { { "windowX", "55" }, { "filterState", "state" }, { "fav_b.xml", "1" } };
    EXPECT_EQ (storedSettings (file), saved);

    // and what another process writes reaches the window with the next look at the file
    writeManySettings (file, { { "windowY", "7" } });
    // The file now holds windowY alone, so windowX must go from the set; adding windowY is not
    // enough.
    settings->reloadIfChanged();
    EXPECT_EQ (shell.getIntValue ("windowY"), 7);
    EXPECT_FALSE (shell.containsKey ("windowX"));
    // A count on both sides catches a leftover key that the checks above do not name.
    EXPECT_EQ (shell.getAllProperties().size(), settings->getNumKeys());
}

TEST (EditorSettingsFile, ASaveMergesIntoWhatTheFileHoldsNowThoughItLooksAsBefore)
{
    // another process replaced the file with one of the same size, within the same second
    ScopedSettingsHome home;
    const auto file = home.editorSettingsFile();
    // fav_a.xml and fav_b.xml are equally long and both hold 1, which gives the two files the same
    // size. The assert below makes sure of it, since otherwise the size alone would reveal the
    // change.
    writeManySettings (file, { { "fav_a.xml", "1" } });
    auto settings = ui::openSettingsFile ("Veskand", "settings");
    const auto size = file.getSize();
    writeManySettings (file, { { "fav_b.xml", "1" } });
    ASSERT_EQ (file.getSize(), size);

    // The only change made through this object, and so the only one its save may add to what is on
    // disk.
    settings->setValue ("showTooltips", false);
    ASSERT_TRUE (settings->save());
    // fav_a.xml was merely loaded, never set here, so the save must not bring it back, and the
    // object drops it too.
    const StoredSettings expected { { "fav_b.xml", "1" }, { "showTooltips", "0" } };
    EXPECT_EQ (storedSettings (file), expected);
    EXPECT_FALSE (settings->containsKey ("fav_a.xml"));
}

using EditorSettings = EditorFixture;

TEST_F (EditorSettings, OpeningWritesTooltipsAndPageEvenWhenNothingChanges)
{
    ASSERT_FALSE (settingsFile().exists());
    processor.activeView = 2;
    open();
    EXPECT_EQ (stored ("showTooltips"), juce::String ("1"));
    EXPECT_EQ (stored ("activePage"), juce::String ("2")) << "a file without a page opens on the processor's page";
    EXPECT_EQ (editor->getCurrentPage(), MainPage::Pattern);
    EXPECT_FALSE (stored ("displayScale").has_value()) << "an editor that opens at its step writes no scale";
}

TEST_F (EditorSettings, AFolderThatDoesNotExistIsCreatedOnTheFirstSave)
{
    const auto deeper = home.settingsFolder().getChildFile ("not/yet/there");
    // The variable is changed after the fixture is set up but before the editor opens, so the path
    // has to be worked out at opening.
    home.set ("VARRIN_SETTINGS_HOME", deeper.getFullPathName());
    open();
    EXPECT_TRUE (deeper.getChildFile ("Veskand.settings").existsAsFile());
}

TEST_F (EditorSettings, StoredValuesOpenTheEditorAndOddOnesAreMended)
{
    struct Case
    {
        const char* what;
        juce::var scale, page, tooltips;
        float openScale;
        MainPage openPage;
        const char* storedScale; // null: not written
        const char* storedPage;
    };
    // Text reads as the number 0: as a scale that snaps to 0.75, as a page it is Sound. Page 7 is
    // beyond the last one and falls back to Sound too, not to the nearest page.
    const Case cases[] = {
        { "a step", 1.25, 3, false, 1.25f, MainPage::Fx, "1.25", "3" },
        { "between steps", 1.3, 1, true, 1.25f, MainPage::Macros, "1.25", "1" },
        { "below the steps", 0.2, 4, true, 0.75f, MainPage::Matrix, "0.75", "4" },
        { "above the steps", 9.0, 0, true, 1.5f, MainPage::Sound, "1.5", "0" },
        { "not numbers", "big", "fx", true, 0.75f, MainPage::Sound, "0.75", "0" },
        { "a page out of range", 1.0, 7, true, 1.0f, MainPage::Sound, "1.0", "0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case writes all three keys, so nothing mended in the case before is carried over.
        writeSettings (settingsFile(), { { "displayScale", c.scale }, { "activePage", c.page }, { "showTooltips", c.tooltips } });
        open();
        EXPECT_EQ (editor->getDisplayScale(), c.openScale);
        const auto window = ui::Editor::windowSizeFor (c.openScale);
        EXPECT_EQ (editor->getWidth(), window.x);
        EXPECT_EQ (editor->getHeight(), window.y);
        EXPECT_EQ (editor->getCurrentPage(), c.openPage);
        EXPECT_EQ (editor->areTooltipsEnabled(), (bool) c.tooltips);
        EXPECT_EQ (editor->getTooltipLayer() != nullptr, (bool) c.tooltips);
        EXPECT_EQ (stored ("activePage"), juce::String (c.storedPage));
        // Compared as numbers, since 1 and 1.0 are the same scale. A missing entry reads as 0 and
        // fails, as no case expects 0.
        EXPECT_EQ (juce::String (stored ("displayScale").value_or ("")).getFloatValue(), juce::String (c.storedScale).getFloatValue());
        // The editor has to go before the next case rewrites the file under it.
        close();
    }
}

TEST_F (EditorSettings, ChoicesAreWrittenAtOnceAndComeBackInTheNextEditor)
{
    open();
    editor->setDisplayScale (1.5f);
    editor->setPage (MainPage::Matrix);
    editor->setTooltipsEnabled (false);
    EXPECT_EQ (stored ("displayScale").value_or ("").getFloatValue(), 1.5f) << "written before the editor closes";
    EXPECT_EQ (stored ("activePage"), juce::String ("4"));
    EXPECT_EQ (stored ("showTooltips"), juce::String ("0"));
    // Only a new editor shows that the choices are read back and not just written.
    close();

    open();
    EXPECT_EQ (editor->getDisplayScale(), 1.5f);
    EXPECT_EQ (editor->getWidth(), 1998);
    EXPECT_EQ (editor->getCurrentPage(), MainPage::Matrix);
    EXPECT_FALSE (editor->areTooltipsEnabled());
    EXPECT_EQ (editor->getTooltipLayer(), nullptr);
}

TEST_F (EditorSettings, AnotherHoldersKeySurvivesTheEditorsNextWrite)
{
    // the browser's favourites and the standalone shell's own keys are written by other holders of
    // the same file while the editor is open
    open();
    // Plays the part of the preset browser. By the sharing rule tested above, two holders of this
    // file in one process have one object.
    auto browserSide = ui::openSettingsFile ("Veskand", "settings");
    ASSERT_NE (browserSide, nullptr);
    browserSide->setValue ("fav_acid_diode.xml", true);
    ASSERT_TRUE (browserSide->save());

    editor->setDisplayScale (1.25f);
    editor->setPage (MainPage::Fx);
    EXPECT_EQ (stored ("fav_acid_diode.xml"), juce::String ("1")) << "the scale change wrote back an older copy of the file";
    EXPECT_EQ (stored ("displayScale").value_or ("").getFloatValue(), 1.25f);

    // and the other way round: the browser's next save keeps the editor's page
    browserSide->setValue ("fav_reese_growl.xml", true);
    ASSERT_TRUE (browserSide->save());
    EXPECT_EQ (stored ("activePage"), juce::String ("3"));

    // a second editor in the same process (a second plug-in instance) shares it as well
    VeskandAudioProcessor second;
    // Declared after its processor, so it is destroyed first and never outlives it.
    ui::Editor other (second);
    other.setTooltipsEnabled (false);
    // The first editor writes after the second, so a stale copy on its side would turn the stored
    // tooltips setting back on.
    editor->setDisplayScale (0.75f);
    EXPECT_EQ (stored ("showTooltips"), juce::String ("0"));
    EXPECT_EQ (stored ("fav_acid_diode.xml"), juce::String ("1"));
    EXPECT_EQ (stored ("fav_reese_growl.xml"), juce::String ("1"));
}

TEST_F (EditorSettings, KeysTheEditorDoesNotKnowStayInTheFile)
{
    writeSettings (settingsFile(), { { "audioSetup", "alsa:hw0" }, { "fav_init_clean.xml", true }, { "windowX", 40 } });
    open();
    editor->setDisplayScale (1.25f);
    // Closing is included, so anything the editor writes on its way out has to keep these keys as
    // well.
    close();
    EXPECT_EQ (stored ("audioSetup"), juce::String ("alsa:hw0"));
    EXPECT_EQ (stored ("fav_init_clean.xml"), juce::String ("1"));
    EXPECT_EQ (stored ("windowX"), juce::String ("40"));
}

TEST_F (EditorSettings, TheDebugGridIsNeverStored)
{
    open();
    // Taken after opening, because opening itself writes to the file.
    const auto before = settingsFile().loadFileAsString();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('G', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'G')));
    EXPECT_TRUE (editor->isDebugGridVisible());
    // The grid is on by now and the whole text must be unchanged, so a key of whatever name would
    // be noticed.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
}
