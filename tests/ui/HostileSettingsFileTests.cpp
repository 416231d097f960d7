// A settings file that cannot be read (damaged, crafted, or something else in its place) is never
// written over: it is kept aside with its bytes, the editor opens on the defaults and says so once.
// A readable one with values of the wrong types opens the editor on mended values, quietly.

#include "support/EditorFixture.h"
#include "support/HostileInput.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace veskand;
using namespace veskand::test;

namespace
{
namespace hostile_settings
{
const juce::String asideName { "Veskand.settings.damaged" };

// What an earlier session of the standalone program left: editor keys, favourites, a custom
// theme and the shell's audio setup, which JUCE stores as an element.
juce::MemoryBlock realSettings (const juce::File& file)
{
    writeSettings (file, { { "displayScale", 1.25 },
                           { "activePage", 3 },
                           { "themeName", "custom" },
                           { "themeJson", R"({"bg": {"ground": "#14100c"}})" },
                           { "fav_acid_diode.xml", true },
                           { "audioSetup", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="hw:0"><MIDIINPUT name="keys"/></DEVICESETUP>)" } });
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();
    return bytes;
}

// A settings document whose audio setup holds the text as its value, escaped, as a value of text is.
hostile::Case inAValue (const hostile::Case& c)
{
    juce::XmlElement document ("PROPERTIES");
    auto* value = document.createNewChildElement ("VALUE");
    value->setAttribute ("name", "audioSetup");
    value->setAttribute ("val", c.text());
    const auto text = document.toString();
    return { "a value holding " + c.name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) };
}

// (JUCE's replaceWithData deletes the file when given nothing)
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.create();
    file.appendData (bytes.getData(), bytes.getSize());
}

// What stands at a path: its bytes (made readable first), or that it is a folder or another kind of file.
struct Left
{
    bool folder = false, special = false;
    juce::MemoryBlock bytes;

    bool operator== (const Left& other) const
    {
        // (JUCE compares two empty blocks through a null pointer)
        return folder == other.folder && special == other.special && bytes.getSize() == other.bytes.getSize()
            && (bytes.getSize() == 0 || bytes == other.bytes);
    }
};

Left leftAt (const juce::File& file)
{
    Left left;
    struct stat s {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &s) != 0)
        return left;
    left.folder = S_ISDIR (s.st_mode);
    left.special = ! S_ISDIR (s.st_mode) && ! S_ISREG (s.st_mode);
    if (S_ISREG (s.st_mode))
    {
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
        file.loadFileAsData (left.bytes);
    }
    return left;
}

class HostileSettingsFile : public EditorFixture
{
protected:
    juce::StringArray problems;

    ui::Editor& openAndTick()
    {
        open();
        editor->showProblem = [this] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
        editor->tick();
        editor->tick();
        return *editor;
    }

    juce::File folder() const { return settingsFile().getParentDirectory(); }
    juce::File aside() const { return folder().getChildFile (asideName); }

    void clearFolder()
    {
        for (const auto& f : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            f.isDirectory() ? f.deleteRecursively() : f.deleteFile();
        problems.clear();
    }
};
} // namespace hostile_settings
} // namespace

using namespace hostile_settings;

TEST_F (HostileSettingsFile, EveryCraftedDocumentIsKeptAsideWithItsBytesAndNothingOfItIsHeld)
{
    const auto real = realSettings (settingsFile());
    auto cases = hostile::xmlDocuments();
    for (auto& c : hostile::truncations (real))
        cases.push_back (std::move (c));
    // a thousand levels are far past what is read; escaped, hugeDepth levels would be hundreds of
    // thousands of entities in one attribute, which JUCE's reader takes quadratic time over
    for (const auto& trick : hostile::nestingTricks (1000))
        cases.push_back (inAValue (trick));
    for (const auto& trick : hostile::nestingTricks (hostile::hugeDepth))
    {
        // and as the element a value holds
        const auto text = "<PROPERTIES><VALUE name=\"audioSetup\">" + trick.text() + "</VALUE></PROPERTIES>";
        cases.push_back ({ "an element of a value holding " + trick.name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearFolder();
        writeBytes (settingsFile(), c.bytes);
        const auto before = leftAt (settingsFile());
        {
            ui::SettingsFile settings (settingsFile());
            EXPECT_TRUE (settings.hasProblem());
            EXPECT_EQ (settings.getNumKeys(), 0);
            EXPECT_TRUE (leftAt (aside()) == before) << "the damaged file's bytes were not kept";

            settings.setValue ("showTooltips", false);
            ASSERT_TRUE (settings.save());
        }
        EXPECT_EQ (stored ("showTooltips"), juce::String ("0"));
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles, "*.damaged*"), 1);
    }
}

TEST_F (HostileSettingsFile, WhatCannotBeReadOpensTheEditorOnTheDefaultsAndItSaysSoOnce)
{
    const auto real = realSettings (settingsFile());
    const auto bytes = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    const auto withBytes = [] (juce::MemoryBlock b) { return [b] (const juce::File& f) { writeBytes (f, b); }; };
    // attributes holding />, past any depth read (escaped into a value, a thousand levels do)
    const auto deep = hostile::nestingTricks (hostile::hugeDepth)[2];
    const auto deepValue = inAValue (hostile::nestingTricks (1000)[2]);
    // JUCE's reader copies a value whole again for each escaped character in it
    const auto quotes = std::string (64000, '"');
    const auto escapedValue = inAValue ({ "64,000 quotes", juce::MemoryBlock (quotes.data(), quotes.size()) });

    struct Case
    {
        juce::String what;
        std::function<void (const juce::File&)> make;
        bool unreadable = false;
    };
    std::vector<Case> cases {
        { "empty", withBytes ({}) },
        { "cut in half", withBytes (juce::MemoryBlock (real.getData(), real.getSize() / 2)) },
        { "another document", withBytes (bytes (R"(<?xml version="1.0"?><PARAMS><PARAM id="drive" value="3"/></PARAMS>)")) },
        { "nested deep", withBytes (bytes ("<PROPERTIES>" + deep.text())) },
        { "a value nested deep", withBytes (deepValue.bytes) },
        { "a value of 64,000 escaped quotes", withBytes (escapedValue.bytes) },
        { "a folder", [] (const juce::File& f)
          {
              f.createDirectory();
              f.getChildFile ("inside.txt").replaceWithText ("kept");
          } },
        { "a pipe", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0644); } },
        { "larger than any settings file", [] (const juce::File& f)
          {
              f.create();
              ::truncate (f.getFullPathName().toRawUTF8(), (off_t) ui::SettingsFile::maxFileBytes + 1);
          } },
    };
    // not for a user who reads every file (root): the case then is a readable file
    if (::geteuid() != 0)
        cases.push_back ({ "a file that cannot be read", withBytes (real), true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearFolder();
        c.make (settingsFile());
        const auto before = leftAt (settingsFile());
        if (c.unreadable)
            ::chmod (settingsFile().getFullPathName().toRawUTF8(), 0);

        auto& e = openAndTick();
        EXPECT_EQ (e.getDisplayScale(), 1.0f);
        EXPECT_EQ (e.getCurrentPage(), ui::MainPage::Sound);
        EXPECT_EQ (e.getThemeName(), "dark");
        ASSERT_EQ (problems.size(), 1);
        EXPECT_TRUE (problems[0].startsWith (ui::SettingsFile::problemTitle)) << problems[0];
        EXPECT_TRUE (problems[0].contains (asideName)) << problems[0];

        EXPECT_TRUE (leftAt (aside()) == before) << "the damaged file was not kept as it was";
        if (before.folder)
            EXPECT_EQ (aside().getChildFile ("inside.txt").loadFileAsString(), "kept");

        // the editor's own writes went into a new file, with nothing of the damaged one
        EXPECT_EQ (stored ("showTooltips"), juce::String ("1"));
        EXPECT_FALSE (stored ("fav_acid_diode.xml").has_value());

        e.tick();
        EXPECT_EQ (problems.size(), 1) << "said more than once";
        close();
    }
}

// A value that would make the file one its reader refuses (one set in the process without the
// check an imported theme gets) is never written: the file stays as it was, and it is said once.
TEST_F (HostileSettingsFile, ASaveItsReaderWouldRefuseLeavesTheFileAsItWasAndIsSaidOnce)
{
    writeSettings (settingsFile(), { { "displayScale", 1.25 }, { "fav_acid_diode.xml", true } });
    auto& e = openAndTick();
    ASSERT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    const auto before = leftAt (settingsFile());

    auto* settings = e.getSettingsFile();
    ASSERT_NE (settings, nullptr);
    const auto flood = juce::String::repeatedString ("\"", 64000);
    EXPECT_TRUE (ui::SettingsFile::whyValueCannotBeKept (flood).contains ("far too many escaped characters"));
    settings->setValue ("note", flood);
    for (const auto page : { ui::MainPage::Fx, ui::MainPage::Matrix })
    {
        e.setPage (page);
        e.tick();
        EXPECT_TRUE (leftAt (settingsFile()) == before) << "the file was written";
    }
    ASSERT_EQ (problems.size(), 1) << "not said, or said at every save";
    EXPECT_TRUE (problems[0].startsWith (ui::SettingsFile::notSavedTitle + ": ")) << problems[0];
    EXPECT_TRUE (problems[0].contains ("far too many escaped characters")) << problems[0];
    EXPECT_FALSE (aside().exists());

    // without it, what changed meanwhile is written
    settings->removeValue ("note");
    e.setPage (ui::MainPage::Fx);
    EXPECT_EQ (stored ("activePage"), juce::String ("3"));
    EXPECT_EQ (stored ("fav_acid_diode.xml"), juce::String ("1"));
    EXPECT_FALSE (stored ("note").has_value());
}

TEST_F (HostileSettingsFile, ValuesOfTheWrongTypesOpenTheEditorOnMendedValuesWithoutAWord)
{
    const auto real = realSettings (settingsFile());
    const auto document = juce::String::createStringFromData (real.getData(), (int) real.getSize());
    for (const auto& c : hostile::wrongTypes (document))
    {
        // every value of the file at once; the other places are the names and the shell's audio setup
        if (c.name.rfind ("VALUE val=", 0) != 0)
            continue;
        SCOPED_TRACE (c.name);
        clearFolder();
        writeBytes (settingsFile(), c.bytes);

        auto& e = openAndTick();
        EXPECT_TRUE (std::find (ui::Editor::scaleSteps.begin(), ui::Editor::scaleSteps.end(), e.getDisplayScale()) != ui::Editor::scaleSteps.end());
        for (const auto& problem : problems)
            EXPECT_FALSE (problem.startsWith (ui::SettingsFile::problemTitle)) << problem;
        EXPECT_FALSE (aside().exists());
        close();
    }
}

TEST_F (HostileSettingsFile, AMissingFileIsNoProblemAndADamagedOneIsToldOfOnceAndNeverWrittenOver)
{
    openAndTick();
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_FALSE (aside().exists());
    close();

    ASSERT_TRUE (aside().replaceWithText ("an earlier damaged file"));
    ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name="));
    openAndTick();
    ASSERT_EQ (problems.size(), 1);
    EXPECT_EQ (aside().loadFileAsString(), "an earlier damaged file");
    const auto second = folder().getChildFile (asideName + "(2)");
    EXPECT_EQ (second.loadFileAsString(), "<PROPERTIES><VALUE name=");
    EXPECT_TRUE (problems[0].contains (second.getFileName())) << problems[0];

    // not again by the next editor of the process (a second plug-in instance)
    VeskandAudioProcessor otherProcessor;
    ui::Editor other (otherProcessor);
    other.showProblem = [this] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
    other.tick();
    EXPECT_EQ (problems.size(), 1);
}

TEST_F (HostileSettingsFile, AFileDamagedWhileTheEditorIsOpenIsKeptAsideAtTheNextSaveAndItsLastSettingsWrittenAgain)
{
    writeSettings (settingsFile(), { { "displayScale", 1.25 }, { "fav_acid_diode.xml", true } });
    openAndTick();
    ASSERT_TRUE (problems.isEmpty());

    const juce::String damage { "\x01\x02 not a settings file" };
    ASSERT_TRUE (settingsFile().replaceWithText (damage));
    editor->setPage (ui::MainPage::Fx);
    editor->tick();

    EXPECT_EQ (aside().loadFileAsString(), damage);
    EXPECT_EQ (stored ("activePage"), juce::String ("3"));
    EXPECT_EQ (stored ("fav_acid_diode.xml"), juce::String ("1")) << "what the file held before it was damaged is lost";
    EXPECT_EQ (stored ("displayScale").value_or ("").getFloatValue(), 1.25f);
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains (asideName)) << problems[0];
}
