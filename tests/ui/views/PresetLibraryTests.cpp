// The user presets the browser finds in a folder the test makes, and what it keeps between filter
// passes: order, hidden files, subfolders, files that are not presets (devices, pipes, huge
// files, files that would not load), what a file's elements give, and a store that always equals
// a fresh build.

#include "processor/VeskandAudioProcessor.h"
#include "ui/views/PresetLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace preset_library_tests
{

using veskand::presets::PresetEntry;
using veskand::ui::views::PresetLibrary;
using veskand::ui::views::PresetRecordStore;

namespace
{
// Built at the first call and kept until the program ends, so the address of its apvts that the
// tests hand to their libraries stays valid. The tests share this one object: a parameter changed
// by one test would stay changed for those that run after it.
VeskandAudioProcessor& instrument()
{
    static VeskandAudioProcessor processor;
    return processor;
}

// GoogleTest makes a new fixture object for each test, so each gets its own root. Only the "User"
// folder below root is scanned; the space beside it holds the targets of links, which must not be
// listed on their own account.
class UserFolder : public ::testing::Test
{
protected:
    // createDirectory also makes the missing parent, so this one call creates root and "User". A
    // failed ASSERT in SetUp skips the test body, while TearDown still runs.
    void SetUp() override
    {
        // a name of this run only: other test programs run beside this one
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veskand-user-presets-" + juce::Uuid().toString());
        ASSERT_TRUE (folder().createDirectory().wasOk());
    }
    // The false means that links are not followed: the links to /dev/zero and to the files outside
    // the scanned folder are removed as links.
    void TearDown() override { root.deleteRecursively (false); }

    juce::File folder() const { return root.getChildFile ("User"); }
    juce::File outside() const { return root; }

    // Returns the file so that a caller can go on to change its time or size. The check is an
    // EXPECT because ASSERT only works in functions that return void. A name such as
    // "Sub/Inner.xml" reaches into a subfolder.
    juce::File write (const juce::String& fileName, const juce::String& text)
    {
        const auto file = folder().getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text)) << fileName;
        return file;
    }

    // A small preset: a name, a sound of one parameter, and any PARAMs and further elements.
    static juce::String preset (const juce::String& displayName, const juce::String& inside = {})
    {
        // Both arguments go in as they are, without escaping, so a quote or an angle bracket in
        // displayName would break the XML. The rest of the text is constant, so names of equal
        // length, such as "Pad A" and "Pad B", give files of equal size; the tests of rescanning
        // depend on that.
        return "<?xml version=\"1.0\"?>\n<PARAMS displayName=\"" + displayName + "\"><PARAM id=\"drive\" value=\"1\"/>" + inside
             + "</PARAMS>";
    }

    // Joins the names in the library's own order, so a single comparison checks the order and the
    // number of entries as well as the names.
    static juce::String names (const PresetLibrary& library)
    {
        juce::StringArray list;
        for (const auto& entry : library.getUserPresets())
            list.add (entry.displayName);
        return list.joinIntoString ("|");
    }

    // Looks up by the name on disk, since the display name is one of the things under test. The
    // pointer leads into the library's own list, so fetch it again after a scan and don't keep it
    // longer than the library.
    static const PresetEntry* find (const PresetLibrary& library, const juce::String& fileName)
    {
        for (const auto& entry : library.getUserPresets())
            if (juce::File (entry.xml).getFileName() == fileName)
                return &entry;
        return nullptr;
    }

    // The form that filter takes its input in. As with find, the pointers belong to the list of
    // the last scan.
    static std::vector<const PresetEntry*> pointers (const PresetLibrary& library)
    {
        std::vector<const PresetEntry*> list;
        for (const auto& entry : library.getUserPresets())
            list.push_back (&entry);
        return list;
    }

    // Unset until SetUp gives it a name; TearDown deletes everything below it.
    juce::File root;
};

// An exact comparison, case included: "UNAVAILABLE" does not match a tag written in small letters.
bool hasTag (const veskand::ui::views::PresetDescriptor& d, const juce::String& tag)
{
    return std::find (d.tags.begin(), d.tags.end(), tag) != d.tags.end();
}
} // namespace

// Eight of the entries made here are listed. The text file, the .bak file, both folders and the
// preset inside "Sub" must stay out.
TEST_F (UserFolder, PresetsListInNaturalOrderWithHiddenFilesAndWithoutSubfoldersOrOtherFiles)
{
    write ("Bass 10.xml", preset ("Bass 10"));
    write ("Bass 2.xml", preset ("Bass 2"));
    write ("cello.xml", preset ("Cello"));
    // A small first letter shows that case is ignored: "bass" belongs between "Acid" and "Bass 2",
    // where a plain character comparison would put it after "Zed".
    write ("b.xml", preset ("bass"));
    write ("Acid.xml", preset ("Acid"));
    write ("Lead.xml", "<PARAMS><PARAM id='drive' value='2'/></PARAMS>"); // no name of its own: the file's
    write ("other name.xml", preset ("Zed"));        // the name it carries, not the file's
    write (".Hidden.xml", preset ("Hidden"));        // hidden files are the user's too
    write ("notes.txt", preset ("Not listed"));
    // Has ".XML" inside its name but not at the end, so a search for the extension anywhere in the
    // name would wrongly list it.
    write ("Preset.XML.bak", preset ("Not listed either"));
    folder().getChildFile ("Sub").createDirectory();
    write ("Sub/Inner.xml", preset ("Inner"));
    // A folder whose name ends like a preset's: matching names alone is not enough to keep it out.
    folder().getChildFile ("Folder.xml").createDirectory();

    PresetLibrary library (&instrument().apvts);
    library.scanUserPresets (folder());
    // "Bass 2" comes before "Bass 10" because digits compare as whole numbers; character by
    // character, the 1 of 10 would sort ahead of the 2. "Lead" shows the fallback to the file
    // name, and "Zed" sorts by the name inside "other name.xml".
    EXPECT_EQ (names (library), "Acid|bass|Bass 2|Bass 10|Cello|Hidden|Lead|Zed");
    for (const auto& entry : library.getUserPresets())
    {
        EXPECT_TRUE (entry.available) << entry.displayName;
        EXPECT_TRUE (juce::File (entry.xml).isAChildOf (folder())) << entry.xml;
        // isAChildOf holds at any depth, so the direct parent is compared too.
        EXPECT_EQ (juce::File (entry.xml).getParentDirectory(), folder()) << entry.xml;
    }

    // A folder that does not exist gives an empty list, not an error.
    PresetLibrary none (&instrument().apvts);
    none.scanUserPresets (root.getChildFile ("missing"));
    EXPECT_TRUE (none.getUserPresets().empty());
}

TEST_F (UserFolder, FilesThatAreNoPresetsAreListedUnavailableWithoutBeingRead)
{
    // A pipe blocks whoever opens it for reading until someone writes, and a link to a device
    // never ends: reading either would hang this test. The huge file starts as a good preset, so
    // reading it would list it under its own name.
    const auto pipe = folder().getChildFile ("Pipe.xml");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto outerPipe = outside().getChildFile ("elsewhere.fifo");
    ASSERT_EQ (mkfifo (outerPipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (outerPipe.createSymbolicLink (folder().getChildFile ("To pipe.xml"), true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder().getChildFile ("Zero.xml"), true));

    const auto huge = write ("Huge.xml", preset ("Big"));
    // Growing the file adds zero bytes after the preset's text, up to 52,428,800 bytes, far over
    // the 1 MB that the expected message names.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), 50u * 1024u * 1024u); // sparse: no 50 MB written
    // Had the file stayed small, it would be a valid preset called "Big" and the case below would
    // fail for the wrong reason.
    ASSERT_EQ (huge.getSize(), 50 * 1024 * 1024);

    // a link to a preset elsewhere is followed
    const auto kept = outside().getChildFile ("kept.xml");
    ASSERT_TRUE (kept.replaceWithText (preset ("Linked")));
    ASSERT_TRUE (kept.createSymbolicLink (folder().getChildFile ("Link.xml"), true));
    // a link to nowhere
    ASSERT_TRUE (outside().getChildFile ("gone.xml").createSymbolicLink (folder().getChildFile ("Dangling.xml"), true));

    PresetLibrary library (&instrument().apvts);
    library.scanUserPresets (folder());

    // One row for each file. An unavailable file shows its file name without the extension, as
    // nothing inside it was read; "Link.xml" shows "Linked", which can only come from the file it
    // leads to.
    struct Case
    {
        const char* file;
        const char* name;
        const char* problem; // empty: available
    };
    const Case cases[] = {
        { "Pipe.xml", "Pipe", "A pipe or socket, not a preset file" },
        { "To pipe.xml", "To pipe", "A pipe or socket, not a preset file" },
        { "Zero.xml", "Zero", "A device, not a preset file" },
        { "Huge.xml", "Huge", "Too large to be a preset (over 1 MB)" },
        { "Link.xml", "Linked", "" },
        { "Dangling.xml", "Dangling", "A link to a file that does not exist" },
    };
    for (const auto& c : cases)
    {
        const auto* entry = find (library, c.file);
        ASSERT_NE (entry, nullptr) << c.file;
        EXPECT_EQ (entry->displayName, c.name) << c.file;
        EXPECT_EQ (entry->problem, c.problem) << c.file;
        // An empty problem and availability must go together, so the one expected value is derived
        // from the other. The descriptor's tag must agree with both.
        const auto available = juce::String (c.problem).isEmpty();
        EXPECT_EQ (entry->available, available) << c.file;
        EXPECT_EQ (hasTag (library.descriptorFor (*entry), "UNAVAILABLE"), ! available) << c.file;
    }
    // Six files less the one good link. The query is in small letters and the tag in capitals, so
    // this also shows that the search covers tags and ignores case.
    EXPECT_EQ (library.filter (pointers (library), "unavailable", {}).size(), 5u);
}

TEST_F (UserFolder, AFileThatWouldNotLoadIsListedUnderItsFileNameAsUnavailableWithItsReason)
{
    // Cut off in the middle of a PARAM. The displayName before the cut is whole, yet it must not
    // be used: the entry is called "Broken", after the file.
    write ("Broken.xml", "<PARAMS displayName=\"Never\"><PARAM id=");
    PresetLibrary library (&instrument().apvts);
    library.scanUserPresets (folder());
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ (library.getUserPresets().size(), 1u);
    const auto& entry = library.getUserPresets().front();
    EXPECT_EQ (entry.displayName, "Broken");
    EXPECT_FALSE (entry.available) << "loading it would fail";
    EXPECT_EQ (entry.problem, "Not XML: cut short or damaged");
    EXPECT_TRUE (entry.tags.empty());
    EXPECT_TRUE (hasTag (library.descriptorFor (entry), "UNAVAILABLE"));
    EXPECT_TRUE (library.descriptorFor (entry).signalFlow.empty()) << "no sound is described for it";
}

TEST_F (UserFolder, AFileGivesItsNameDescriptionTagsAndPreview)
{
    struct Case
    {
        const char* what;
        // Each text begins with the quote that closes displayName, because the root written below
        // stops right after the P. The first row becomes displayName="P" tags="dark; wide,dark"
        // and then the end of the opening tag.
        const char* inside;     // the root's attributes after displayName, then its children
        // The expected tags joined by a bar, so "a||b" stands for three tags of which the middle
        // one is empty.
        const char* tags;
        const char* description;
        const char* preview;
    };
    // The first row splits at the semicolon and the comma into "dark", " wide" and "dark". The
    // blank before "wide" is trimmed, and the second "dark" stays: the file's order and repeats
    // are kept. In the third row the element called other adds nothing.
    const Case cases[] = {
        { "tags attribute, semicolons and commas as written", "\" tags=\"dark; wide,dark\">", "dark|wide|dark", "", "" },
        { "empty pieces are kept", "\" tags=\"a,,b\">", "a||b", "", "" },
        { "tag elements, by name or by text", "\"><tags><tag name=' Named '/><tag>  texted </tag><other>x</other></tags>", "Named|texted", "", "" },
        { "a tags element of text alone", "\"><tags>one, two;three</tags>", "one|two|three", "", "" },
        { "attribute first, then element", "\" tags=\"first\"><tags><tag name='second'/></tags>", "first|second", "", "" },
        { "description trimmed, preview source", "\"><description>  Low and slow. </description><preview src='clip.ogg'/>", "",
          "Low and slow.", "clip.ogg" },
    };
    for (const auto& c : cases)
    {
        // Starts each case from an empty folder, so that p.xml is the only entry and nothing is
        // left of the case before.
        folder().deleteRecursively();
        folder().createDirectory();
        // The first piece must be a juce::String: two plain character pointers cannot be added.
        write ("p.xml", juce::String ("<PARAMS displayName=\"P") + c.inside + "</PARAMS>");
        // No parameter tree is given: names, tags, description and preview come from the file
        // alone.
        PresetLibrary library (nullptr);
        library.scanUserPresets (folder());
        ASSERT_EQ (library.getUserPresets().size(), 1u) << c.what;
        const auto& entry = library.getUserPresets().front();
        EXPECT_EQ (juce::StringArray (entry.tags.data(), (int) entry.tags.size()).joinIntoString ("|"), c.tags) << c.what;
        EXPECT_EQ (entry.description, c.description) << c.what;
        EXPECT_EQ (entry.preview, c.preview) << c.what;
        EXPECT_FALSE (entry.flagship);
        EXPECT_EQ (entry.xml, folder().getChildFile ("p.xml").getFullPathName());
    }
}

TEST_F (UserFolder, SearchFindsNamesTextsPathsTagsStagesAndRoutes)
{
    // Slot 1 joins source 5 to destination 1 with a depth of 0.4, which the search text gives as
    // "lfo1 cutoff". The third file has the same pair in slot 2, but a depth that is not a number
    // makes no route.
    write ("a.xml", preset ("Deep Sub", "<PARAM id='mod1Source' value='5'/><PARAM id='mod1Target1Dest' value='1'/>"
                                        "<PARAM id='mod1Target1Depth' value='0.4'/><description>Rolling low end</description>"));
    // Neither its name nor its tags contain "sub", so the query "sub" can find it only through the
    // stage that subLevel brings in. Its tag "lead" is held as "LEAD", which is why the tag filter
    // wants capitals.
    write ("b.xml", preset ("Bright Lead", "<PARAM id='subLevel' value='-12'/><tags>lead, bright</tags>"));
    write ("c.xml", preset ("Other", "<PARAM id='mod2Source' value='5'/><PARAM id='mod2Target1Dest' value='1'/>"
                                     "<PARAM id='mod2Target1Depth' value='nan'/>"));
    PresetLibrary library (&instrument().apvts);
    library.scanUserPresets (folder());
    // The results below come in this same order, since filter keeps the order of its input.
    const auto all = pointers (library);

    struct Case
    {
        const char* query;
        const char* tag;
        const char* found;
    };
    const Case cases[] = {
        { "", "", "Bright Lead|Deep Sub|Other" },
        { "   ", "", "Bright Lead|Deep Sub|Other" },
        { "deep", "", "Deep Sub" },
        { "  DEEP  ", "", "Deep Sub" },
        { "rolling low", "", "Deep Sub" },
        { "rolling  low", "", "" },                    // the phrase as written, two spaces
        { "cutoff", "", "Deep Sub" },                  // a route, named nowhere else; not the NaN depth
        { "lfo1 cutoff", "", "Deep Sub" },
        { "sub", "", "Bright Lead|Deep Sub" },         // a stage, and a name
        { ".xml", "", "Bright Lead|Deep Sub|Other" },  // every path
        { "b.xml", "", "Bright Lead" },
        { "bright", "LEAD", "Bright Lead" },
        { "", "LEAD", "Bright Lead" },
        { "", "lead", "" },                            // the tag as the descriptor holds it
        { "deep", "LEAD", "" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray found;
        // Query and tag must both match: "deep" with "LEAD" finds nothing, though each alone finds
        // one preset. Blanks around the query are dropped, so three blanks act like an empty
        // query, but blanks inside it count.
        for (const auto* entry : library.filter (all, c.query, c.tag))
            found.add (entry->displayName);
        EXPECT_EQ (found.joinIntoString ("|"), c.found) << "query \"" << c.query << "\", tag \"" << c.tag << "\"";
    }
    // A null pointer in the input is skipped: two go in and one comes out.
    EXPECT_TRUE (library.filter ({ nullptr, all[0] }, {}, {}).size() == 1u);
}

TEST_F (UserFolder, AFileIsReadAgainOnlyWhenItsSizeOrTimeChanged)
{
    const auto file = write ("Pad.xml", preset ("Pad A"));
    // Months count from zero here, so this is 3 March. A fixed time in whole seconds can be set
    // again exactly, without being rounded by the file system.
    const auto time = juce::Time (2024, 2, 3, 4, 5, 6);
    ASSERT_TRUE (file.setLastModificationTime (time));
    PresetLibrary library (&instrument().apvts);
    library.scanUserPresets (folder());
    ASSERT_EQ (names (library), "Pad A");

    // same size and the same time: taken as the same file, so not read again
    ASSERT_TRUE (file.replaceWithText (preset ("Pad B")));
    // Writing gave the file a new time, so the old one is put back. The list then still says "Pad
    // A" although the disk says "Pad B", which proves that the file was not opened.
    ASSERT_TRUE (file.setLastModificationTime (time));
    library.scanUserPresets (folder());
    EXPECT_EQ (names (library), "Pad A");

    // a new time: read again
    ASSERT_TRUE (file.setLastModificationTime (time + juce::RelativeTime::seconds (2)));
    library.scanUserPresets (folder());
    EXPECT_EQ (names (library), "Pad B");

    // a new size at the same time: read again
    ASSERT_TRUE (file.replaceWithText (preset ("Pad Longer")));
    // The time is the one of the last scan, so only the size differs: "Pad Longer" is five
    // characters longer than "Pad B".
    ASSERT_TRUE (file.setLastModificationTime (time + juce::RelativeTime::seconds (2)));
    library.scanUserPresets (folder());
    EXPECT_EQ (names (library), "Pad Longer");

    // gone: gone from the list
    ASSERT_TRUE (file.deleteFile());
    library.scanUserPresets (folder());
    EXPECT_EQ (names (library), "");
}

TEST_F (UserFolder, AfterEveryChangeTheKeptLibraryEqualsAFreshOne)
{
    // Text for one modulation route in slot 1. The numbers go in as digits, so (5, 14) makes a
    // file one byte longer than (5, 1), while (2, 3) and (2, 7) give equal sizes.
    const auto route = [] (int source, int destination)
    {
        return "<PARAM id='mod1Source' value='" + juce::String (source) + "'/><PARAM id='mod1Target1Dest' value='"
             + juce::String (destination) + "'/><PARAM id='mod1Target1Depth' value='0.5'/>";
    };
    write ("one.xml", preset ("One", route (5, 1)));
    write ("two.xml", preset ("Two", route (1, 2) + "<tags>dark</tags>"));
    write ("three.xml", preset ("Three"));

    const auto catalogue = veskand::presets::Catalogue::loadEmbedded();
    // Declared before the library that works with it, so it is destroyed after it.
    PresetRecordStore keptStore;
    PresetLibrary kept (&instrument().apvts, keptStore);

    // each step changes the folder, then the kept library rescans and must equal a new one
    const std::vector<std::function<void()>> steps {
        [] {},
        [&] { write ("one.xml", preset ("One", route (5, 14))); },                       // longer: another route
        [&] { folder().getChildFile ("two.xml").deleteFile(); },
        [&] { write ("four.xml", preset ("Four", route (2, 3) + "<tags>bass</tags>")); },
        [&] { write ("three.xml", "not xml at all"); },
        [&]
        {
            const auto f = folder().getChildFile ("four.xml");
            // Taken before the write, so that the new time is sure to differ from it. "Four" and
            // "Fore" and both routes have equal lengths; were the time equal too, the kept library
            // would rightly keep its old record and the comparison would fail.
            const auto t = f.getLastModificationTime();
            write ("four.xml", preset ("Fore", route (2, 7) + "<tags>bass</tags>")); // same size
            f.setLastModificationTime (t + juce::RelativeTime::seconds (3));
        },
    };
    const char* queries[] = { "", "cutoff", "resonance", "pitch", "bass", ".xml", "unavailable", "o" };
    for (size_t step = 0; step < steps.size(); ++step)
    {
        steps[step]();
        kept.scanUserPresets (folder());
        // A new store in each step: if it shared the kept one, both libraries could repeat the
        // same stale record and still agree.
        PresetRecordStore freshStore;
        PresetLibrary fresh (&instrument().apvts, freshStore);
        fresh.scanUserPresets (folder());

        // Has to stop the test on a difference, because the loop below uses one index for both
        // lists.
        ASSERT_EQ (names (kept), names (fresh)) << "step " << step;
        // Built anew in each step, as the pointers to user entries from the step before may not
        // survive the rescan. The embedded presets come first, so the filters run over both kinds
        // together.
        auto source = catalogue.getAllEntries();
        auto freshSource = catalogue.getAllEntries();
        for (size_t i = 0; i < kept.getUserPresets().size(); ++i)
        {
            const auto& a = kept.getUserPresets()[i];
            const auto& b = fresh.getUserPresets()[i];
            EXPECT_EQ (a.xml, b.xml);
            EXPECT_EQ (a.available, b.available) << a.xml;
            EXPECT_EQ (a.problem, b.problem) << a.xml;
            EXPECT_EQ (a.tags, b.tags) << a.xml;
            EXPECT_TRUE (kept.descriptorFor (a) == fresh.descriptorFor (b)) << "step " << step << ", " << a.xml;
            EXPECT_EQ (kept.searchTextFor (a), fresh.searchTextFor (b)) << "step " << step;
            source.push_back (&a);
            freshSource.push_back (&b);
        }
        for (const auto* query : queries)
        {
            const auto a = kept.filter (source, query, {});
            const auto b = fresh.filter (freshSource, query, {});
            ASSERT_EQ (a.size(), b.size()) << "step " << step << ", query " << query;
            // The two results point into different lists, so they are compared by path and not by
            // address.
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ (a[i]->xml, b[i]->xml) << "step " << step << ", query " << query;
        }
        EXPECT_EQ (kept.filter (source, {}, "BASS").size(), fresh.filter (freshSource, {}, "BASS").size()) << "step " << step;
    }
}

} // namespace preset_library_tests
