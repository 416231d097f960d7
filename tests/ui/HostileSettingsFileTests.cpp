// A settings file that cannot be read (damaged, crafted, or something else in its place) is never
// written over: it is kept aside with its bytes, the editor opens on the defaults and says so once.

#include "support/EditorFixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace veskand;
using namespace veskand::test;

namespace
{
namespace hostile_settings
{
const juce::String asideName { "Veskand.settings.damaged" };

juce::String repeated (const char* piece, int times)
{
    juce::String text;
    text.preallocateBytes ((size_t) times * std::strlen (piece));
    for (int i = 0; i < times; ++i)
        text << piece;
    return text;
}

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

// what stands at a path: its bytes (made readable first), or that it is a folder or another kind of file
struct Left
{
    bool folder = false, special = false;
    juce::MemoryBlock bytes;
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
} // namespace hostile_settings
} // namespace

using namespace hostile_settings;

TEST_F (HostileSettingsFile, WhatCannotBeReadIsKeptAsideWithItsBytesAndTheEditorSaysSoOnce)
{
    const auto real = realSettings (settingsFile());
    const auto bytesOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    struct Case
    {
        juce::String what;
        std::function<void (const juce::File&)> make;
        bool unreadable = false;
    };
    std::vector<Case> cases;
    // (JUCE's replaceWithData deletes the file when given nothing)
    const auto withBytes = [] (juce::MemoryBlock bytes) { return [bytes] (const juce::File& f) { f.create() && f.appendData (bytes.getData(), bytes.getSize()); }; };

    for (int tenth = 0; tenth < 10; ++tenth)
    {
        juce::MemoryBlock cut (real.getData(), real.getSize() * (size_t) tenth / 10);
        cases.push_back ({ "cut at " + juce::String (tenth) + " tenths", withBytes (cut) });
    }
    {
        juce::MemoryBlock noise (4096);
        juce::Random random (46);
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random.nextInt (256);
        cases.push_back ({ "random bytes", withBytes (noise) });
    }
    cases.push_back ({ "another document", withBytes (bytesOf (R"(<?xml version="1.0"?><PARAMS><PARAM id="drive" value="3"/></PARAMS>)")) });
    // each level hides its depth from a count of tags in another way
    const std::pair<const char*, const char*> levels[] = {
        { "plain", "<a>" },
        { "attributes that hold a closing", "<a b=\"/>\">" },
        { "single-quoted attributes that hold a closing", "<a b='/>'>" },
        { "closings inside comments", "<a><!-- </a> -->" },
        { "closings inside CDATA", "<a><![CDATA[</a>]]>" },
        { "closings inside processing instructions", "<a><?p </a> ?>" },
    };
    for (const auto& [how, level] : levels)
        cases.push_back ({ juce::String ("nested 60,000 deep, ") + how, withBytes (bytesOf ("<PROPERTIES>" + repeated (level, 60000))) });
    cases.push_back ({ "nested 60,000 deep after a document type", withBytes (bytesOf ("<!DOCTYPE PROPERTIES [<!ELEMENT a ANY>]><PROPERTIES>" + repeated ("<a>", 60000))) });
    cases.push_back ({ "a value holding XML nested deep",
                       withBytes (bytesOf (R"(<PROPERTIES><VALUE name="audioSetup" val=")" + repeated ("&lt;a&gt;", 60000) + R"("/></PROPERTIES>)")) });
    cases.push_back ({ "a folder", [] (const juce::File& f)
                       {
                           f.createDirectory();
                           f.getChildFile ("inside.txt").replaceWithText ("kept");
                       } });
    cases.push_back ({ "a pipe", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0644); } });
    cases.push_back ({ "larger than any settings file", [] (const juce::File& f)
                       {
                           f.create();
                           ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) ui::SettingsFile::maxFileBytes + 1), 0);
                       } });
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

        const auto kept = leftAt (aside());
        EXPECT_EQ (kept.folder, before.folder);
        EXPECT_EQ (kept.special, before.special);
        // (JUCE compares two empty blocks through a null pointer)
        EXPECT_TRUE (kept.bytes.getSize() == before.bytes.getSize() && (before.bytes.getSize() == 0 || kept.bytes == before.bytes))
            << "the damaged file's bytes were not kept";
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
