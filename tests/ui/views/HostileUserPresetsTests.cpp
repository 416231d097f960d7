// A user preset folder holding whatever a damaged disk, another program or a crafted download can
// put there: the browser lists every file that is not a folder, offers only those that load, says
// why each other one cannot be loaded, and still lists and loads the real presets beside them.
// Whether an entry is offered is the very test that loading applies.

#include "processor/VeskandAudioProcessor.h"
#include "tests/support/AsUnprivilegedUser.h"
#include "ui/EditorActions.h"
#include "ui/support/EditorFixture.h"
#include "ui/support/HostEdit.h"
#include "ui/views/BrowseView.h"
#include "ui/views/PresetLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace hostile_user_presets_tests
{
using namespace veskand;
using presets::PresetEntry;
using ui::views::BrowseView;

namespace
{
// The tests compare these texts word for word with the problem of an entry, so a change to the
// wording shown in the browser has to be made here as well.
const juce::String notXml { "Not XML: cut short or damaged" };
const juce::String tooDeep { "Nested far too deep to be a preset" };
const juce::String noSound { "Holds no sound of this instrument" };

// The nested elements sit beside a valid drive parameter, so depth alone can be the reason for
// refusal. A depth of 2 gives <a><a></a></a> after the PARAM.
juce::String nested (int depth)
{
    return "<PARAMS><PARAM id=\"drive\" value=\"1\"/>" + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth)
         + "</PARAMS>";
}

class HostileUserPresets : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder().createDirectory().wasOk()); }

    juce::File folder() const { return ui::EditorActions::userPresetFolder(); }

    // Replacing a file with no bytes deletes it in JUCE, so a size of 0 takes the other way and
    // creates the file. Without that the empty preset would not be in the folder at all.
    juce::File write (const juce::String& name, const void* data, size_t size)
    {
        const auto file = folder().getChildFile (name);
        EXPECT_TRUE (size == 0 ? file.create().wasOk() : file.replaceWithData (data, size)) << name;
        return file;
    }
    // The byte count leaves out the terminating zero, so the file ends with the last character of
    // the text. An empty text passes size 0 and leaves an empty file.
    juce::File write (const juce::String& name, const juce::String& text) { return write (name, text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    // A preset as the editor saves it: every parameter, the macros and the pattern.
    juce::String realPresetText (const juce::String& name)
    {
        // The value is set on the fixture's own processor and not put back, so drive stays at 5
        // there after the call.
        test::hostSetPlain (processor.apvts, "drive", 5.0f);
        auto tree = processor.buildPresetTree();
        tree->setAttribute ("displayName", name);
        return tree->toString();
    }

    // Fill the folder before calling this: the view is built here, and the call returns once its
    // scan has ended and the user category is chosen. A second call replaces the earlier view,
    // while what the callbacks collected in loaded and problems is kept.
    BrowseView& open()
    {
        view = std::make_unique<BrowseView> (processor, catalogue);
        view->setSize (1284, 636);
        view->onPresetLoaded = [this] (const juce::String& id) { loaded.add (id); };
        view->onLoadFailed = [this] (const juce::String&, const juce::String& message) { problems.add (message); };
        // Messages are pumped until the scan is over; rows counted earlier could miss files that
        // are still to be read.
        EXPECT_TRUE (test::pumpUntil ([&] { return ! view->isScanning(); }));
        EXPECT_TRUE (view->selectCategory (BrowseView::userId));
        return *view;
    }

    // For a user preset the entry's xml field holds the path of its file, which is what gets
    // compared here. The result is an index into the list as now filtered, so look it up again
    // after a change of category or search; -1 means the file is not listed.
    int rowOf (const juce::String& fileName) const
    {
        const auto& entries = view->getResults().getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (juce::File (entries[i]->xml).getFileName() == fileName)
                return (int) i;
        return -1;
    }

    // The order of these members matters. The settings home is made before the processor and
    // outlives it, and the view is destroyed before the catalogue and the processor it was given.
    test::ScopedSettingsHome home { true };
    VeskandAudioProcessor processor;
    const presets::Catalogue catalogue = presets::Catalogue::loadEmbedded();
    std::unique_ptr<BrowseView> view;
    juce::StringArray loaded, problems;
};
} // namespace

// Files and expectations are built up together, then the view is opened once and each row is
// compared with its case. Whoever adds a file to the folder must add a case too, or the count of
// rows no longer matches.
TEST_F (HostileUserPresets, EveryFileThatWouldNotLoadIsListedUnavailableWithItsReasonAndRealPresetsStillLoad)
{
    const auto real = realPresetText ("Real one");
    write ("Real.xml", real);

    struct Case
    {
        juce::String file;
        juce::String problem;   // empty: a preset that loads
    };
    std::vector<Case> cases { { "Real.xml", {} } };
    // Writing the file and noting its expected problem in one step keeps the folder and the table
    // of cases in line.
    const auto crafted = [&] (const juce::String& name, const juce::String& text, const juce::String& problem)
    {
        write (name, text);
        cases.push_back ({ name, problem });
    };

    crafted ("Empty.xml", {}, "An empty file");
    crafted ("Text.xml", "just some words", notXml);
    // Three documents share this reason: a foreign root, a PARAMS root whose only id is unknown,
    // and below a known id under a foreign root. Neither the right root nor a known id is enough
    // alone.
    crafted ("Foreign.xml", "<shopping><item/></shopping>", noSound);
    crafted ("Foreign params.xml", "<PARAMS><PARAM id=\"notOurs\" value=\"1\"/></PARAMS>", noSound);
    crafted ("Nested 20.xml", nested (20), tooDeep);          // the reader takes it, the instrument would not
    // Each level takes 7 characters, so 90000 levels make about 630,000 bytes. That stays under
    // the size limit, and the depth has to be the reason given.
    crafted ("Nested 90000.xml", nested (90000), tooDeep);
    crafted ("Odd root.xml", "<Sound><PARAM id=\"drive\" value=\"4\"/></Sound>", noSound); // another program's document
    // A text of 1000 characters would be cut to 100, 200 and so on up to 900. Each cut loses at
    // least the closing root tag, so none of the nine is well formed.
    for (int tenth = 1; tenth <= 9; ++tenth)
        crafted ("Cut at " + juce::String (tenth) + "0.xml", real.substring (0, real.length() * tenth / 10), notXml);

    // The fixed seed gives the same 4096 bytes on each run, so a failure can be repeated.
    std::mt19937 random (46);
    std::vector<char> garbage (4096);
    for (auto& c : garbage)
        c = (char) (random() & 0xff);
    write ("Garbage.xml", garbage.data(), garbage.size());
    cases.push_back ({ "Garbage.xml", notXml });

    const auto big = write ("Too large.xml", real);
    // The file begins with a complete preset and is stretched with zero bytes to 3,145,728. The
    // expected reason is the size, not the content that follows the preset.
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 3u << 20); // sparse
    cases.push_back ({ "Too large.xml", "Too large to be a preset (over 1 MB)" });

    const auto fifo = folder().getChildFile ("Fifo.xml");
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does. The scan has to recognise the kind of file without waiting on it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    cases.push_back ({ "Fifo.xml", "A pipe or socket, not a preset file" });
    // JUCE makes the link at the path given as argument and points it at the object the call is
    // made on: Device.xml leads to /dev/null. The links below read the same way round.
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (folder().getChildFile ("Device.xml"), true));
    cases.push_back ({ "Device.xml", "A device, not a preset file" });
    // Loop a.xml is made first and points at Loop b.xml, which does not exist until the next line;
    // a link may be made before its target. After both lines each leads to the other.
    ASSERT_TRUE (folder().getChildFile ("Loop b.xml").createSymbolicLink (folder().getChildFile ("Loop a.xml"), true));
    ASSERT_TRUE (folder().getChildFile ("Loop a.xml").createSymbolicLink (folder().getChildFile ("Loop b.xml"), true));
    cases.push_back ({ "Loop a.xml", "A link that leads round in a loop" });
    cases.push_back ({ "Loop b.xml", "A link that leads round in a loop" });
    ASSERT_TRUE (folder().getChildFile ("nowhere").createSymbolicLink (folder().getChildFile ("Dangling.xml"), true));
    cases.push_back ({ "Dangling.xml", "A link to a file that does not exist" });
    ASSERT_TRUE (folder().getChildFile ("Folder.xml").createDirectory().wasOk()); // a folder is no file of the folder: not listed

    open();
    // There are 24 rows: the real preset, seven crafted texts, nine cut ones, and seven more for
    // garbage, size, pipe, device, two loops and the dangling link. A file that is missing from
    // the list, or listed without a case, shows up here.
    ASSERT_EQ (view->getResults().getEntries().size(), cases.size());
    EXPECT_EQ (rowOf ("Folder.xml"), -1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto row = rowOf (c.file);
        // This stops the test before a row of -1 is selected and the current entry is
        // dereferenced.
        ASSERT_GE (row, 0);
        view->getResults().selectRow (row);
        const auto& entry = *view->getCurrentEntry();
        const auto loads = c.problem.isEmpty();
        EXPECT_EQ (entry.available, loads);
        EXPECT_EQ (entry.problem, c.problem);
        EXPECT_EQ (view->getDetail().getLoadButton().isEnabled(), loads);

        // an entry that would not load is described by nothing but its reason
        const auto& d = view->getLibrary().descriptorFor (entry);
        EXPECT_EQ (std::find (d.tags.begin(), d.tags.end(), "UNAVAILABLE") != d.tags.end(), ! loads);
        if (! loads)
        {
            EXPECT_TRUE (d.signalFlow.empty());
            EXPECT_TRUE (d.routes.empty());
            // A refused file is named after itself, even where its text still holds a displayName:
            // Cut at 90.xml is shown as Cut at 90.
            EXPECT_EQ (entry.displayName, juce::File (entry.xml).getFileNameWithoutExtension());
        }

        // what the list offers is what loading takes: one test for both
        VeskandAudioProcessor other;
        // A new processor for each file keeps one load from influencing the next, and leaves drive
        // on the fixture's processor alone for the checks after the loop.
        EXPECT_EQ (ui::EditorActions::applyPresetFile (other, juce::File (entry.xml)).wasOk(), loads);
    }

    // the detail panel and the row of an unavailable entry paint its reason without trouble
    view->getResults().selectRow (rowOf ("Loop a.xml"));
    juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    juce::Graphics g (image);
    view->paintEntireComponent (g, false);

    // the real presets load; an unavailable one tries nothing and says nothing
    const auto before = test::plainValue (processor.apvts, "drive");
    view->loadEntry (rowOf ("Garbage.xml"));
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_TRUE (problems.isEmpty());
    EXPECT_EQ (test::plainValue (processor.apvts, "drive"), before);
    view->loadEntry (rowOf ("Real.xml"));
    // A user preset is reported by its full path. Comparing the joined list also proves that
    // exactly one load was reported.
    EXPECT_EQ (loaded.joinIntoString ("|"), folder().getChildFile ("Real.xml").getFullPathName());
    EXPECT_FLOAT_EQ (test::plainValue (processor.apvts, "drive"), 5.0f);
    view->loadEntry (rowOf ("Odd root.xml"));
    EXPECT_EQ (loaded.size(), 1) << "another program's document is not offered";
    EXPECT_FLOAT_EQ (test::plainValue (processor.apvts, "drive"), 5.0f);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST_F (HostileUserPresets, HugeTextsAreReadInOnePassAndKeptWithinBounds)
{
    namespace limits = ui::views::presetTextLimits;
    // 500,000 tags, and a name, a description and a macro destination far longer than any
    // preset's, in a file just under the 1 MB a preset may have
    juce::MemoryOutputStream tags;
    // Three rounds add 5 characters, so 500,000 rounds give 833,334. Four long texts add 160,000,
    // which brings the file to a little over 993,000 bytes with its markup. Longer texts or more
    // tags would soon turn this into a test of the size limit.
    for (int i = 0; i < 500000; ++i)
        tags << (i % 3 == 0 ? "a," : i % 3 == 1 ? "b;" : ",");
    const auto longText = juce::String::repeatedString ("x", 40000);
    write ("Tags.xml", "<PARAMS displayName=\"" + longText + "\" tags=\"" + tags.toString() + "\"><PARAM id=\"drive\" value=\"1\"/>"
                       "<description>" + longText + "</description><MACROS><MACRO index=\"0\" dest=\"" + longText
                       + "\" name=\"" + longText + "\"/></MACROS></PARAMS>");
    // The second file gives its tags as child elements instead of an attribute: 40,000 elements
    // with 500 different names, each used 80 times.
    juce::MemoryOutputStream elements;
    elements << "<PARAMS><PARAM id=\"drive\" value=\"1\"/><tags>";
    for (int i = 0; i < 40000; ++i)
        elements << "<tag name=\"t" << (i % 500) << "\"/>";
    elements << "</tags></PARAMS>";
    write ("Tag elements.xml", elements.toString());

    open();
    ASSERT_EQ (view->getResults().getEntries().size(), 2u);
    for (const auto* entry : view->getResults().getEntries())
    {
        SCOPED_TRACE (entry->xml);
        EXPECT_TRUE (entry->available) << entry->problem;
        // The count must be exactly the limit, so a reader that stopped early or dropped the tags
        // would fail too.
        EXPECT_EQ ((int) entry->tags.size(), limits::maxTags);
        EXPECT_LE (entry->displayName.length(), limits::maxNameLength);
        EXPECT_LE (entry->description.length(), limits::maxDescriptionLength);
        const auto& d = view->getLibrary().descriptorFor (*entry);
        EXPECT_LE ((int) d.tags.size(), limits::maxTags);
        for (const auto& macro : d.macros)
        {
            EXPECT_LE (macro.name.length(), limits::maxFieldLength);
            // The label may be twice as long as the field because spaces are put between its
            // words: LFO, three characters, is spelled L F O, which takes five.
            EXPECT_LE (macro.destinationLabel.length(), 2 * limits::maxFieldLength);
        }
        // One of the long texts alone has 40,000 characters, so the search text must be built from
        // the shortened fields.
        EXPECT_LT (view->getLibrary().searchTextFor (*entry).length(), 40000);
    }
    const auto row = rowOf ("Tags.xml");
    ASSERT_GE (row, 0);
    const auto& tagged = *view->getResults().getEntries()[(size_t) row];
    const auto& d = view->getLibrary().descriptorFor (tagged);
    // The attribute repeats a and b with empty tags between them, parted by commas and semicolons.
    // The descriptor drops the empty and repeated ones and leaves two.
    EXPECT_EQ (juce::StringArray (d.tags.data(), (int) d.tags.size()).joinIntoString ("|"), "A|B");

    // the search and a tag click work on what was kept
    view->searchTag ("b");
    // Only Tags.xml has the tag b; the names in the other file all begin with t.
    EXPECT_EQ (view->getResults().getEntries().size(), 1u);
}

TEST_F (HostileUserPresets, AUserFolderThatCannotBeReadSaysWhyInTheUserCategory)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        const char* why;
    };
    const Case cases[] = {
        { "a file in the folder's place", [] (const juce::File& f) { f.replaceWithText ("not a folder"); }, "it is not a folder" },
        { "a link to itself", [] (const juce::File& f) { f.createSymbolicLink (f, true); }, "loop" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // SetUp has already made a real folder here, which must go before a file or a link can
        // take its place.
        folder().deleteRecursively();
        c.make (folder());
        open();
        EXPECT_TRUE (view->getResults().getEntries().empty());
        auto& empty = view->getResults().getEmptyState();
        EXPECT_TRUE (empty.isVisible());
        EXPECT_EQ (empty.getTitle(), "User presets cannot be read");
        EXPECT_TRUE (empty.getMessage().contains (folder().getFullPathName())) << empty.getMessage();
        EXPECT_TRUE (empty.getMessage().contains (c.why)) << empty.getMessage();
        // the factory presets are all there
        ASSERT_TRUE (view->selectCategory (BrowseView::allId));
        EXPECT_EQ ((int) view->getResults().getEntries().size(), catalogue.getNumEntries());
        // The view is dropped before its folder is changed. The delete after it removes the file
        // or link itself, so after the last pass nothing is left at that path, which the check for
        // a missing folder below relies on.
        view.reset();
        folder().deleteFile();
    }

    // a missing folder is a first session, not a problem
    open();
    EXPECT_EQ (view->getResults().getEmptyState().getTitle(), "No matching presets");
}

TEST_F (HostileUserPresets, FilesAndFoldersTheUserMayNotReadSayWhy)
{
    write ("Locked.xml", realPresetText ("Locked"));
    write ("Open.xml", realPresetText ("Open"));
    ASSERT_EQ (chmod (folder().getChildFile ("Locked.xml").getFullPathName().toRawUTF8(), 0), 0);
    // every folder on the way may be entered by anyone; only the file is locked
    for (auto f = folder(); f != home.homeFolder().getParentDirectory().getParentDirectory(); f = f.getParentDirectory())
        ASSERT_EQ (chmod (f.getFullPathName().toRawUTF8(), 0755), 0) << f.getFullPathName();

    ui::views::PresetRecordStore store;
    ui::views::PresetLibrary library (&processor.apvts, store);
    {
        // Permission bits do not hold back a privileged user, so the scan runs as another one
        // until this block ends. The library is called directly, without a view, so that the scan
        // happens inside the block.
        test::AsUnprivilegedUser user;
        library.scanUserPresets (folder());
    }
    ASSERT_EQ (library.getUserPresets().size(), 2u);
    // The checks by index rely on Locked being listed before Open.
    const auto& locked = library.getUserPresets()[0];
    EXPECT_EQ (locked.displayName, "Locked");
    EXPECT_FALSE (locked.available);
    EXPECT_EQ (locked.problem, "Cannot be read: Permission denied");
    EXPECT_TRUE (library.getUserPresets()[1].available);

    // once it may be read, the next scan reads it: nothing the file system reports has changed
    library.scanUserPresets (folder());
    EXPECT_TRUE (library.getUserPresets()[0].available);
    EXPECT_EQ (library.getUserPresets()[0].displayName, "Locked");

    ASSERT_EQ (chmod (folder().getFullPathName().toRawUTF8(), 0), 0);
    {
        test::AsUnprivilegedUser user;
        library.scanUserPresets (folder());
    }
    EXPECT_TRUE (library.getUserPresets().empty());
    EXPECT_TRUE (library.getFolderProblem().contains ("Permission denied")) << library.getFolderProblem();
    // The folder gets its rights back so that it can be entered again after the test.
    chmod (folder().getFullPathName().toRawUTF8(), 0755);
}
} // namespace hostile_user_presets_tests
