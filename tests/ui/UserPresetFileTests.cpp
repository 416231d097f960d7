// User preset files: what a save writes, what a load brings back, and what a failed save or load
// leaves alone (files on disk, the preset's name, source and edited mark).
#include "processor/KeptText.h"
#include "processor/VeskandAudioProcessor.h"
#include "tests/support/AsUnprivilegedUser.h"
#include "ui/support/EditorFixture.h"
#include "ui/support/HostEdit.h"
#include "ui/EditorActions.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace user_preset_file_tests
{

using veskand::ui::EditorActions;

namespace
{
// Both helpers work in a parameter's own units, not in shares of its range: a drive of 7 is
// written and read as 7.0f. Writes go in as a host's edit.
float plain (VeskandAudioProcessor& p, const juce::String& id) { return veskand::test::plainValue (p.apvts, id); }
void setPlain (VeskandAudioProcessor& p, const juce::String& id, float value) { veskand::test::hostSetPlain (p.apvts, id, value); }

// Moves every parameter but the macro values (a preset starts with its macros at rest).
void moveEverything (VeskandAudioProcessor& p, float fraction)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();
        if (id.startsWith ("macro") && id.endsWith ("Value"))
            continue;
        // The sum wraps instead of stopping at the top: 0.8 + 0.31 = 1.11 becomes 0.11, so a
        // parameter near its maximum moves too and the target stays below 1.
        auto target = std::fmod (ranged->getValue() + fraction, 1.0f);
        ranged->beginChangeGesture();
        ranged->setValueNotifyingHost (target);
        ranged->endChangeGesture();
    }
}

// Each parameter as a share of its range, after its own snapping (a switch is off or on).
std::map<juce::String, float> normalisedValues (VeskandAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->convertTo0to1 (ranged->convertFrom0to1 (ranged->getValue()));
    return values;
}

// A file that cannot be read gives an empty block, so a preset that vanished also fails a
// comparison with its earlier bytes.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

using veskand::test::AsUnprivilegedUser;

// The tests share this starting point: a processor, the editor's actions on it, and a preset
// folder inside a settings home of their own. Helpers set up an edited sound and later check that
// a failed operation kept it.
struct UserPresetFileTest : ::testing::Test
{
    // Declared first so that it is in place before the processor is built and goes away after it.
    // The actions refer to the processor, so they come last.
    veskand::test::ScopedSettingsHome home { true };
    VeskandAudioProcessor processor;
    EditorActions actions { processor };

    juce::File folder() const { return EditorActions::userPresetFolder(); }

    // A preset of another name on disk, and the processor edited under a name of its own.
    juce::File existingPreset (const juce::String& name)
    {
        // The save comes before the edit because it gives the processor the saved name and clears
        // the edited mark; the lines after it put a different name and a changed drive on top.
        EXPECT_TRUE (actions.saveUserPreset (name).wasOk());
        setPlain (processor, "drive", 7.0f);
        processor.setPresetName ("edited sound");
        // The mark has to be set at this point, or expectIdentityKept could not tell a mark that
        // was kept from one that was never there.
        EXPECT_TRUE (processor.presetDirty.load());
        return EditorActions::userPresetFileFor (name);
    }

    // Checks for fixed values: the name "edited sound", the mark, and a drive of 7. A test must
    // have set up exactly these, through existingPreset or by hand. The preset source differs
    // between tests, so they compare it themselves.
    void expectIdentityKept (const juce::String& why)
    {
        EXPECT_EQ (processor.getPresetName(), "edited sound") << why;
        EXPECT_TRUE (processor.presetDirty.load()) << why;
        EXPECT_FLOAT_EQ (plain (processor, "drive"), 7.0f) << why;
    }
};
} // namespace

// Builds a sound unlike the defaults, saves it, inspects the file's text, then changes the live
// state and loads the file back, twice. The second pass shows that a load also works on a
// processor that has already been through one.
TEST_F (UserPresetFileTest, SaveLoadAndReloadBringBackTheWholeSound)
{
    // MIDI learn and the editor's view state sit in the parameter tree after a host restore
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The state is a binary wrapping of XML, so it is unwrapped, given a MIDILEARN branch, wrapped
    // again into the same block and handed back the way a host would restore it.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    auto* learn = xml->createNewChildElement ("MIDILEARN");
    auto* map = learn->createNewChildElement ("MAP");
    map->setAttribute ("cc", 21);
    map->setAttribute ("param", "drive");
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Without both branches really in the tree, the later checks that the file lacks them would
    // pass for the wrong reason.
    ASSERT_TRUE (processor.apvts.state.getChildWithName ("MIDILEARN").isValid());
    ASSERT_TRUE (processor.apvts.state.getChildWithName ("UISTATE").isValid());

    moveEverything (processor, 0.31f);
    // The names cover plain ASCII, a letter outside ASCII, an empty name and a blank inside a
    // name. The bytes are UTF-8, hence fromUTF8 here and in the comparison after loading.
    const char* macroNames[] = { "THUD", "Ärger", "", "wide air" };
    for (int k = 0; k < 4; ++k)
        processor.setMacroName (k, juce::String::fromUTF8 (macroNames[k]));
    // An odd length with a note on its last step: steps count from 0, so step 22 is the end of a
    // pattern of 23.
    processor.setPatternLength (23);
    processor.setPatternStep (0, 36, false, true, 0.9f);
    processor.setPatternStep (5, 48, true, false, 0.35f);
    processor.setPatternStep (22, 60, true, true, 1.0f);
    // Taken before the save, so the loaded values are compared with the sound that went in and not
    // with something the save may have altered.
    const auto saved = normalisedValues (processor);

    ASSERT_TRUE (actions.saveUserPreset ("Deep one").wasOk());
    const auto file = folder().getChildFile ("Deep one.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.getPresetName(), "Deep one");
    EXPECT_EQ (processor.getPresetSource(), "user:" + file.getFullPathName());
    EXPECT_FALSE (processor.presetDirty.load());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Removing the CR LF pairs must leave no line feed over; one that remains had no carriage
    // return before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    // Looks at the raw bytes because loadFileAsString drops a UTF-8 byte-order mark while
    // decoding. 0xef is the first byte of that mark.
    EXPECT_NE ((juce::uint8) bytesOf (file)[0], 0xef) << "no byte-order mark";
    EXPECT_FALSE (text.contains ("MIDILEARN")) << "MIDI learn belongs to the session, not the sound";
    EXPECT_FALSE (text.contains ("UISTATE")) << "the editor's view state is not part of a preset";
    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr) << "readable XML";
    EXPECT_EQ (root->getStringAttribute ("displayName"), "Deep one");

    for (int pass = 0; pass < 2; ++pass)
    {
        // Half a range away from the saved sound, a continuous parameter that the load skipped
        // would stay visibly off.
        moveEverything (processor, 0.5f);
        for (int k = 0; k < 4; ++k)
            processor.setMacroName (k, "other");
        processor.clearPattern();
        // Length, steps, macro names, preset name and source are all set to something else first,
        // so a match after the load can only come from the file.
        processor.setPatternLength (128);
        processor.setPresetInfo ("something else", "factory:init_clean.xml");

        ASSERT_TRUE (actions.loadUserPresetFile (file).wasOk()) << "pass " << pass;
        // Values pass through the file's text, so they are compared with a small tolerance.
        // saved.at would throw on an id that was not there before the save.
        for (const auto& [id, value] : normalisedValues (processor))
            EXPECT_NEAR (value, saved.at (id), 1.0e-5f) << id << " pass " << pass;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (processor.getMacroName (k), juce::String::fromUTF8 (macroNames[k])) << k;
        EXPECT_EQ (processor.getPatternLength(), 23);
        EXPECT_EQ (processor.getPatternStepNote (0), 36);
        // The two switches given to setPatternStep come back as bits: the first adds 1, the second
        // adds 2. Step 0 (false, true) reads 2, step 5 (true, false) reads 1 and step 22 with both
        // reads 3.
        EXPECT_EQ (processor.getPatternStepFlags (0), 2);
        EXPECT_EQ (processor.getPatternStepNote (5), 48);
        EXPECT_EQ (processor.getPatternStepFlags (5), 1);
        EXPECT_NEAR (processor.getPatternStepVelocity (5), 0.35f, 1.0e-6f);
        EXPECT_EQ (processor.getPatternStepFlags (22), 3);
        // A step that was never written reads -1 as its note, so the load did not fill in the gaps
        // between the saved steps.
        EXPECT_EQ (processor.getPatternStepNote (1), -1);
        EXPECT_EQ (processor.getPresetName(), "Deep one");
        EXPECT_EQ (processor.getPresetSource(), "user:" + file.getFullPathName());
        EXPECT_FALSE (processor.presetDirty.load());
    }
}

// Blanks at the ends are trimmed, characters unfit for a file name each become one underscore, and
// a name with nothing left becomes "preset". The name shown to the user is kept apart from this,
// in the file's displayName.
TEST_F (UserPresetFileTest, NamesBecomeFileNamesWithTheirTextKept)
{
    struct Case
    {
        const char* name;
        const char* fileName;
    };
    // Replacement is one for one: "q?*<>|" and a double quote make six underscores after the q.
    // Dots, dashes, inner blanks and letters outside ASCII stay.
    const Case cases[] = {
        { "  Bass / Lead: 2  ", "Bass _ Lead_ 2" },
        { "", "preset" },
        { "   ", "preset" },
        { "a/b", "a_b" },
        { "a:b", "a_b" },
        { "Zwölf Töne 12", "Zwölf Töne 12" },
        { "dots.and-dash_es", "dots.and-dash_es" },
        { "..", ".." },
        { "tab\there", "tab_here" },
        { "q?*<>|\"", "q______" },
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        EXPECT_EQ (EditorActions::sanitiseFileName (name), juce::String::fromUTF8 (c.fileName)) << c.name;
    }

    // ".." stays a name, never a step up out of the folder
    ASSERT_TRUE (actions.saveUserPreset ("..").wasOk());
    // The name ".." plus ".xml" gives a file name of three dots and "xml", an ordinary file in the
    // folder.
    EXPECT_TRUE (folder().getChildFile ("...xml").existsAsFile());

    ASSERT_TRUE (actions.saveUserPreset ("   ").wasOk());
    auto root = juce::parseXML (folder().getChildFile ("preset.xml"));
    ASSERT_NE (root, nullptr);
    // The file is called preset.xml, yet the three blanks survive as typed: only the file name is
    // sanitised.
    EXPECT_EQ (root->getStringAttribute ("displayName"), "   ");
}

// "Save preset" writes the current user preset back into its own file without asking; every other
// save that would replace a file names what it would replace, so the editor can ask first.
TEST_F (UserPresetFileTest, EverySaveThatWouldReplaceAFileSaysWhatItReplacesButSavingInPlace)
{
    ASSERT_TRUE (actions.saveUserPreset ("a/b").wasOk()); // the current preset, in a_b.xml
    // This file and the next carry no displayName, so the answer has to fall back on the file's
    // name. The third does not parse at all.
    folder().getChildFile ("plain.xml").replaceWithText ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>");
    folder().getChildFile ("p_q.xml").replaceWithText ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>");
    folder().getChildFile ("junk.xml").replaceWithText ("not xml");

    struct Case
    {
        const char* what;
        const char* name;
        bool inPlace;
        const char* replaced; // null: saved without a question
    };
    // The question only looks and writes nothing, so "new one" can be asked about twice and the
    // current preset stays a/b throughout. Both "a/b" and "a:b" map to a_b.xml, which is why
    // saving the second asks about the first.
    const Case cases[] = {
        { "nothing on disk, save", "new one", true, nullptr },
        { "nothing on disk, save as", "new one", false, nullptr },
        { "the current preset saved in place", "a/b", true, nullptr },
        { "the same, blanks around the name", " a/b ", true, nullptr },
        { "save as onto the current preset's own file", "a/b", false, "a/b" },
        { "another name sharing the file, save", "a:b", true, "a/b" },
        { "another name sharing the file, save as", "a:b", false, "a/b" },
        { "a file without a name of its own", "plain", false, "plain" },
        { "the same, saved in place", "plain", true, "plain" },
        { "named after its file", "p?q", false, "p_q" },
        { "a file that is no preset at all", "junk", true, "junk.xml" },
    };
    for (const auto& c : cases)
    {
        // The name alone does not settle it: "plain" saved in place still asks, because the
        // current preset is a/b and plain.xml is not its file.
        const auto replaced = actions.presetReplacedBySaving (c.name, c.inPlace);
        if (c.replaced == nullptr)
            EXPECT_FALSE (replaced.has_value()) << c.what << ": asks about " << replaced.value_or ("").toStdString();
        else
            EXPECT_EQ (replaced.value_or ("(no question)"), c.replaced) << c.what;
    }

    // a factory preset of the same name as a user file: saving it would replace the user's file
    processor.setPresetInfo ("a/b", "factory:init_clean.xml");
    // Name and file name match as before, but the source is now a factory preset, so there is no
    // file of its own to save in place.
    EXPECT_EQ (actions.presetReplacedBySaving ("a/b", true).value_or ("(no question)"), "a/b");

    // the current preset's own file, replaced by another preset since it was loaded
    ASSERT_TRUE (actions.saveUserPreset ("a/b").wasOk());
    // "a?b" also maps to a_b.xml, so another preset can sit in that file while the processor still
    // counts it as its source. The name stored in the file decides that the question is asked.
    EditorActions::userPresetFileFor ("a/b").replaceWithText ("<PARAMS displayName=\"a?b\"><PARAM id=\"drive\" value=\"3\"/></PARAMS>");
    EXPECT_EQ (actions.presetReplacedBySaving ("a/b", true).value_or ("(no question)"), "a?b");
}

// A save writes a temporary file beside the preset first; its name must not make a name that fits
// the file system fail. A name whose own file does not fit fails with its reason.
TEST_F (UserPresetFileTest, EveryNameWhoseFileFitsSavesAndALongerOneFailsWithItsReason)
{
    const auto existing = existingPreset ("keep me");
    const auto original = bytesOf (existing);
    const auto twoBytes = juce::String::fromUTF8 ("\xc3\xa4");     // a, umlaut
    const auto threeBytes = juce::String::fromUTF8 ("\xe0\xa4\x95"); // ka, Devanagari
    const auto times = [] (const juce::String& text, int n) { return juce::String::repeatedString (text, n); };

    struct Case
    {
        const char* what;
        juce::String name;
        bool fits; // the file name, ".xml" included, takes at most 255 bytes
    };
    // The limit counts bytes, not letters. ".xml" takes 4 of the 255, which leaves 251 for the
    // name: 125 two-byte letters make 250 + 4 = 254 and fit, while 84 three-byte letters make 252
    // + 4 = 256 and do not.
    const Case cases[] = {
        { "200 bytes", times ("n", 200), true },
        { "240 bytes", times ("n", 240), true },
        { "250 bytes", times ("n", 250), true },
        { "251 bytes: a file name of 255", times ("n", 251), true },
        { "252 bytes", times ("n", 252), false },
        { "255 bytes", times ("n", 255), false },
        { "two-byte letters, 250 bytes", times (twoBytes, 125), true },
        { "two-byte letters, 252 bytes", times (twoBytes, 126), false },
        { "three-byte letters and one more, 250 bytes", times (threeBytes, 83) + "x", true },
        { "three-byte letters, 252 bytes", times (threeBytes, 84), false },
    };
    for (const auto& c : cases)
    {
        // If sanitising shortened or replaced anything, the byte counts in the table would no
        // longer describe the file being written.
        ASSERT_EQ (EditorActions::sanitiseFileName (c.name), c.name) << c.what << ": every character is kept";
        const auto file = EditorActions::userPresetFileFor (c.name);
        const auto result = actions.saveUserPreset (c.name);
        if (c.fits)
        {
            ASSERT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
            EXPECT_TRUE (file.existsAsFile()) << c.what;
            auto root = juce::parseXML (file);
            ASSERT_NE (root, nullptr) << c.what;
            EXPECT_EQ (root->getStringAttribute ("displayName"), c.name) << c.what;
            EXPECT_EQ (processor.getPresetName(), c.name) << c.what;
            EXPECT_EQ (processor.getPresetSource(), "user:" + file.getFullPathName()) << c.what;
            // Removed again so that the count at the end of the test finds just the one earlier
            // preset.
            EXPECT_TRUE (file.deleteFile());
            // back to the edited sound the failing cases start from
            setPlain (processor, "drive", 6.0f);
            // Drive still stands at 7 after the save, so going through 6 makes sure the value
            // really changes and the preset counts as edited again.
            setPlain (processor, "drive", 7.0f);
            processor.setPresetName ("edited sound");
        }
        else
        {
            EXPECT_TRUE (result.failed()) << c.what << ": a failed save must not be reported as done";
            EXPECT_TRUE (result.getErrorMessage().contains ("too long")) << c.what << ": " << result.getErrorMessage();
            expectIdentityKept (c.what);
        }
        juce::Array<juce::File> hidden;
        // Finds names that begin with a dot, hidden files included. A preset named ".." would
        // match as well, but none is saved in this test.
        folder().findChildFiles (hidden, juce::File::findFiles, false, ".*");
        EXPECT_EQ (hidden.size(), 0) << c.what << ": a temporary file was left behind";
    }
    EXPECT_EQ (bytesOf (existing), original) << "other presets are never touched";
    juce::Array<juce::File> files;
    folder().findChildFiles (files, juce::File::findFilesAndDirectories, false);
    EXPECT_EQ (files.size(), 1) << "only the preset that was there before";
}

TEST_F (UserPresetFileTest, AFailedSaveReportsWhyAndLeavesFilesAndIdentityAlone)
{
    const auto existing = existingPreset ("keep me");
    const auto original = bytesOf (existing);
    const auto sourceBefore = processor.getPresetSource();

    // Run after each kind of failure: name, mark, drive and source are as before, the existing
    // preset has the same bytes, and no dot file remains.
    const auto expectUntouched = [&] (const juce::String& why)
    {
        expectIdentityKept (why);
        EXPECT_EQ (processor.getPresetSource(), sourceBefore) << why;
        EXPECT_EQ (bytesOf (existing), original) << why;
        juce::Array<juce::File> files;
        folder().findChildFiles (files, juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
        juce::Array<juce::File> hidden;
        folder().findChildFiles (hidden, juce::File::findFiles, false, ".*");
        EXPECT_EQ (hidden.size(), 0) << why << ": a temporary file was left behind";
    };

    {
        // the folder refuses new files
        ASSERT_TRUE (folder().setReadOnly (true));
        juce::Result result = juce::Result::ok();
        {
            // Permission bits do not hold back a superuser, so the save runs inside this object's
            // scope. The result is declared outside it, and the scope closes before the folder is
            // made writable again.
            AsUnprivilegedUser user;
            result = actions.saveUserPreset ("keep me");
        }
        // Restored before the checks, since the blocks below need to write into the folder again.
        folder().setReadOnly (false);
        EXPECT_TRUE (result.failed()) << "read-only folder";
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        expectUntouched ("read-only folder");
    }
    {
        // a name longer than the file system takes
        const auto result = actions.saveUserPreset (juce::String::repeatedString ("long", 80));
        EXPECT_TRUE (result.failed()) << "over-long name";
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        expectUntouched ("over-long name");
    }
    {
        // a folder sits where the file would go
        ASSERT_TRUE (folder().getChildFile ("taken.xml").createDirectory().wasOk());
        const auto result = actions.saveUserPreset ("taken");
        EXPECT_TRUE (result.failed()) << "folder in the way";
        // The folder must still be there: a save may not clear it away to make room for its file.
        EXPECT_TRUE (folder().getChildFile ("taken.xml").isDirectory());
        expectUntouched ("folder in the way");
    }
    // a preset whose file could not be loaded again: the name typed for it is written into the
    // file before the file system is asked to take it
    const struct
    {
        const char* what;
        juce::String name, message;
    } unloadable[] = {
        { "a name of 64,000 quotes", juce::String::repeatedString ("\"", 64000), "could not be loaded again, since it would take far too long to read" },
        { "a name of 2 MB", juce::String::repeatedString ("x", 2 << 20), "more than the 1 MB a preset file may" },
    };
    for (const auto& c : unloadable)
    {
        const auto result = actions.saveUserPreset (c.name);
        EXPECT_TRUE (result.failed()) << c.what;
        // Both names are also far too long as file names. Getting these messages instead of "too
        // long" shows that the content is checked first.
        EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
        expectUntouched (c.what);
    }
}

// Unlike an oversized preset name, an oversized macro name does not make the save fail; it comes
// back cut to its first maxKeptNameLength characters.
TEST_F (UserPresetFileTest, AMacroNameOfAnyLengthSavesAndLoadsBackKeptToItsLength)
{
    // a macro name comes from the user or a host state as long as it is given
    const auto quotes = juce::String::repeatedString ("\"", 64000);
    processor.setMacroName (0, quotes);
    ASSERT_TRUE (actions.saveUserPreset ("quoted").wasOk());
    // Overwritten so that the name compared below must come from the file.
    processor.setMacroName (0, "other");
    ASSERT_TRUE (actions.loadUserPresetFile (EditorActions::userPresetFileFor ("quoted")).wasOk());
    EXPECT_EQ (processor.getMacroName (0), quotes.substring (0, veskand::maxKeptNameLength));
}

TEST_F (UserPresetFileTest, AMissingFolderThatCannotBeMadeFailsTheSave)
{
    // The edited state is set by hand because existingPreset would save a file and so create the
    // folder this test needs to be missing.
    setPlain (processor, "drive", 7.0f);
    processor.setPresetName ("edited sound");
    // a file stands where the instrument's folder would be
    const auto appFolder = folder().getParentDirectory();
    ASSERT_TRUE (appFolder.getParentDirectory().createDirectory().wasOk());
    // With a file at this path no folder can be created beneath it. Its own parent is made first,
    // or the file could not be written.
    ASSERT_TRUE (appFolder.replaceWithText ("in the way"));

    const auto result = actions.saveUserPreset ("new one");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (folder().getFullPathName())) << result.getErrorMessage();
    expectIdentityKept ("no folder");
    EXPECT_EQ (appFolder.loadFileAsString(), "in the way");
}

// A load must decide whether a file has anything to offer before it touches the processor. If it
// cleared the pattern or took the name first, a bad file would cost the user the current sound.
TEST_F (UserPresetFileTest, LoadsThatApplyNothingChangeNothing)
{
    // Nothing is saved in this test, so the folder has to be made by hand before files can be put
    // in it.
    ASSERT_TRUE (folder().createDirectory().wasOk());
    setPlain (processor, "drive", 7.0f);
    processor.setPresetInfo ("edited sound", "factory:acid_diode.xml");
    setPlain (processor, "drive", 7.0f);
    processor.setPatternStep (3, 40, false, false, 0.5f);
    processor.setPresetName ("edited sound");

    struct Case
    {
        const char* what;
        const char* content; // null: no file at all
    };
    // The last case has the right root element but no known parameter; it counts as a failure, not
    // as a load that happened to change nothing.
    const Case cases[] = {
        { "missing", nullptr },
        { "not XML", "this is not XML" },
        { "empty", "" },
        { "XML of something else", "<svg width=\"3\"><path d=\"M0 0\"/></svg>" },
        { "parameters of nothing we have", "<PARAMS><PARAM id=\"noSuch\" value=\"1\"/></PARAMS>" },
    };
    for (const auto& c : cases)
    {
        const auto file = folder().getChildFile (juce::String (c.what) + ".xml");
        if (c.content != nullptr)
            file.replaceWithText (c.content);
        const auto result = actions.loadUserPresetFile (file);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
        expectIdentityKept (c.what);
        EXPECT_EQ (processor.getPresetSource(), "factory:acid_diode.xml") << c.what;
        EXPECT_EQ (processor.getPatternStepNote (3), 40) << c.what;
    }

    // A default File has no path, so there is nothing to read.
    EXPECT_TRUE (actions.loadUserPresetFile (juce::File()).failed()) << "a cancelled chooser";
    expectIdentityKept ("cancelled chooser");
}

TEST_F (UserPresetFileTest, AFileWithoutItsOwnNameIsNamedAfterTheFile)
{
    ASSERT_TRUE (folder().createDirectory().wasOk());
    const auto file = folder().getChildFile ("my bass.xml");
    file.replaceWithText ("<PARAMS><PARAM id=\"drive\" value=\"11\"/></PARAMS>");
    ASSERT_TRUE (actions.loadUserPresetFile (file).wasOk());
    EXPECT_EQ (processor.getPresetName(), "my bass");
    EXPECT_FLOAT_EQ (plain (processor, "drive"), 11.0f);

    // What counts is whether the attribute exists, not whether it holds text: without it the name
    // is "my bass", with an empty one the name is empty.
    file.replaceWithText ("<PARAMS displayName=\"\"><PARAM id=\"drive\" value=\"2\"/></PARAMS>");
    ASSERT_TRUE (actions.loadUserPresetFile (file).wasOk());
    EXPECT_EQ (processor.getPresetName(), "") << "an empty displayName is still the preset's own name";
}

TEST_F (UserPresetFileTest, OnlyFilesInsideTheUserFolderAreUserPresets)
{
    ASSERT_TRUE (actions.saveUserPreset ("mine").wasOk());
    const auto mine = folder().getChildFile ("mine.xml");

    // a file named like a factory preset in the working folder
    const auto work = home.homeFolder().getChildFile ("work");
    ASSERT_TRUE (work.createDirectory().wasOk());
    work.getChildFile ("acid_diode.xml").replaceWithText ("<PARAMS/>");
    // The working folder belongs to the whole process, so it is put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure, so the restoring line is still reached.
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    work.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (EditorActions::isUserPresetFile (mine.getFullPathName()));
    // A bare name resolves against the working folder, where such a file now exists; that must not
    // turn a factory preset's name into a user file.
    EXPECT_FALSE (EditorActions::isUserPresetFile ("acid_diode.xml"));
    EXPECT_FALSE (EditorActions::isUserPresetFile (work.getChildFile ("acid_diode.xml").getFullPathName()));
    EXPECT_FALSE (EditorActions::isUserPresetFile (""));
    // The folder itself is not a file inside it.
    EXPECT_FALSE (EditorActions::isUserPresetFile (folder().getFullPathName()));
    previousWorkingFolder.setAsCurrentWorkingDirectory();
}

} // namespace user_preset_file_tests
