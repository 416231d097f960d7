// The preset browser on the real catalogue and a user folder the test makes: the rail and its
// counts, searching by name, tag chip and route, loading (and refusing to report what was not
// loaded), favourites, the keys, and a refresh after a save.

#include "processor/VeskandAudioProcessor.h"
#include "ui/EditorActions.h"
#include "ui/support/EditorFixture.h"
#include "ui/support/HostEdit.h"
#include "ui/views/BrowseView.h"
#include "varrin/support/HeadlessInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>

using namespace veskand;
using presets::PresetEntry;
using test::StoredSettings;
using test::writeManySettings;
using ui::views::BrowseView;

namespace
{
// The bytes c2 b7 are the UTF-8 form of the middle dot. They go through fromUTF8 because a
// juce::String built straight from a char literal expects plain ASCII. The list titles are
// compared with this separator, blanks included, as in "ALL · 12".
const juce::String middleDot = juce::String::fromUTF8 (" \xc2\xb7 ");

// Holds one processor, one catalogue and at most one open view. A test first puts files in the
// user folder, then calls open(), which builds the view and waits for its scan. After that the
// test drives the view directly and reads the callbacks' traces in closes, loaded and problems. A
// file written after open() needs refresh() before the lists are checked for it.
class Browser : public ::testing::Test
{
protected:
    void SetUp() override { userFolder().createDirectory(); }

    juce::File userFolder() const { return ui::EditorActions::userPresetFolder(); }

    // Both texts are pasted into the XML unescaped, so displayName must hold no quote, ampersand
    // or angle bracket, and `inside` must be well-formed markup. The drive value of 7 is what the
    // loading test looks for in the processor afterwards.
    juce::File writeUserPreset (const juce::String& fileName, const juce::String& displayName, const juce::String& inside = {})
    {
        const auto file = userFolder().getChildFile (fileName);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and does not
        // compile in a function that returns a File.
        EXPECT_TRUE (file.replaceWithText ("<PARAMS displayName=\"" + displayName + "\"><PARAM id=\"drive\" value=\"7\"/>" + inside
                                           + "</PARAMS>"));
        return file;
    }

    // Each call replaces the former view with a new one but leaves closes, loaded and problems as
    // they were, so a test that opens more than once must reset them itself.
    BrowseView& open()
    {
        view = std::make_unique<BrowseView> (processor, catalogue);
        view->setSize (1284, 636);
        // The callbacks only record. Nothing destroys or hides the view when it asks to be closed,
        // which is why tests can go on using it after a load. Capturing `this` holds because the
        // view is a member and dies before the rest of the fixture.
        view->onClose = [this] { ++closes; };
        view->onPresetLoaded = [this] (const juce::String& id) { loaded.add (id); };
        view->onLoadFailed = [this] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
        waitForScan();
        return *view;
    }

    // The user folder is read on the scanner's thread; its presets join the lists from the message loop.
    void waitForScan()
    {
        // pumpUntil returns the condition's final state, so a scan that outlasts its ten-second
        // limit is recorded as a failure here, and the test still runs on.
        EXPECT_TRUE (test::pumpUntil ([&] { return ! view->isScanning(); }));
    }

    void refresh()
    {
        view->refresh();
        waitForScan();
    }

    // Returns a copy of the list, so a result kept before an action can be compared with the one
    // after it. The elements are pointers: equality means the same entry objects in the same
    // order, not merely equal names.
    std::vector<const PresetEntry*> results() { return view->getResults().getEntries(); }

    juce::StringArray resultNames()
    {
        juce::StringArray names;
        for (const auto* entry : results())
            names.add (entry->displayName);
        return names;
    }

    // The field reports a change of its text from the message loop, as it does for typed keys.
    void type (const juce::String& text)
    {
        // The second argument asks the editor to send its change message. JUCE sends none when the
        // new text equals the old, so typing what the field already holds triggers nothing.
        view->getSearchField().setText (text, true);
        test::pumpUntil ([&] { return view->getSearchText() == text; });
        // A failed ASSERT leaves only this helper; the calling test continues with the old search.
        ASSERT_EQ (view->getSearchText(), text);
    }

    int railCount (const juce::String& id)
    {
        for (const auto& item : view->getRail().getItems())
            if (item.id == id)
                return item.count;
        // -1 tells a row that is missing from the rail apart from one that counts 0.
        return -1;
    }

    float plain (const juce::String& id) { return test::plainValue (processor.apvts, id); }

    // The order of these members matters. They are built from top to bottom, so the settings home
    // exists before the processor, and destroyed in reverse: the view goes first, while the
    // processor and the catalogue whose entries it lists are still alive.
    test::ScopedSettingsHome home { true };
    VeskandAudioProcessor processor;
    // Tests compare entry addresses with this very object, so the view must be given it and not a
    // second load of the same data.
    const presets::Catalogue catalogue = presets::Catalogue::loadEmbedded();
    std::unique_ptr<BrowseView> view;
    int closes = 0;
    // loaded takes the ids in the order of loading; problems takes one "title: message" text per
    // failure.
    juce::StringArray loaded, problems;
};
} // namespace

TEST_F (Browser, TheRailCountsEveryCategoryAndStartsOnAllWithTheFirstResultShown)
{
    writeUserPreset ("Mine.xml", "Mine");
    writeUserPreset ("Yours.xml", "Yours");
    open();

    const auto& items = view->getRail().getItems();
    // Three fixed rows (ALL, FAVOURITES, USER) come before the categories, so category i sits at
    // rail index 3 + i. The ASSERT keeps the indexing below within range.
    ASSERT_EQ (items.size(), 3 + catalogue.categories.size());
    EXPECT_EQ (items[0].id, "__all__");
    EXPECT_EQ (items[0].name, "ALL");
    // User presets count towards ALL as well as USER, hence the 2 files on top of the catalogue's
    // own number.
    EXPECT_EQ (items[0].count, catalogue.getNumEntries() + 2);
    EXPECT_EQ (items[1].name, "FAVOURITES");
    EXPECT_EQ (items[1].count, 0);
    EXPECT_EQ (items[2].name, "USER");
    EXPECT_EQ (items[2].count, 2);
    for (size_t i = 0; i < catalogue.categories.size(); ++i)
    {
        EXPECT_EQ (items[3 + i].id, catalogue.categories[i].id);
        EXPECT_EQ (items[3 + i].name, catalogue.categories[i].name);
        EXPECT_EQ (items[3 + i].count, (int) catalogue.categories[i].entries.size());
    }

    EXPECT_EQ (view->getRail().getSelectedIndex(), 0);
    EXPECT_EQ (results().size(), (size_t) catalogue.getNumEntries() + 2);
    EXPECT_EQ (view->getResults().getTitle(), "ALL" + middleDot + juce::String (catalogue.getNumEntries() + 2));
    EXPECT_EQ (view->getResults().getSelectedIndex(), 0);
    EXPECT_EQ (view->getCurrentEntry(), catalogue.getAllEntries().front());
    EXPECT_EQ (view->getDetail().getEntry(), catalogue.getAllEntries().front());
    // With ALL selected in the rail, the detail still names the entry's own category.
    EXPECT_EQ (view->getDetail().getCategoryLabel(), catalogue.categories.front().name);

    // each category lists exactly its entries, in the catalogue's order
    for (size_t i = 0; i < catalogue.categories.size(); ++i)
    {
        ASSERT_TRUE (view->selectCategory (catalogue.categories[i].id));
        const auto list = results();
        ASSERT_EQ (list.size(), catalogue.categories[i].entries.size()) << catalogue.categories[i].id;
        // Compares addresses, which checks the order and also that the list points into the
        // catalogue instead of at copies.
        for (size_t j = 0; j < list.size(); ++j)
            EXPECT_EQ (list[j], &catalogue.categories[i].entries[j]);
    }
    ASSERT_TRUE (view->selectCategory ("__user__"));
    EXPECT_EQ (resultNames().joinIntoString ("|"), "Mine|Yours");
    EXPECT_EQ (view->getDetail().getCategoryLabel(), "USER");
}

TEST_F (Browser, TypingFiltersTheCategoryAndClearingShowsItWhole)
{
    open();
    const auto total = (size_t) catalogue.getNumEntries();

    type ("acid");
    const auto acid = results();
    ASSERT_FALSE (acid.empty());
    // Together with the check for an empty list, this makes sure that the search really narrowed
    // something; otherwise the loop below would prove nothing.
    ASSERT_LT (acid.size(), total);
    for (const auto* entry : acid)
        EXPECT_TRUE (view->getLibrary().searchTextFor (*entry).contains ("acid")) << entry->xml;
    EXPECT_EQ (view->getResults().getTitle(), "ALL" + middleDot + juce::String ((int) acid.size()));

    // type() insists that getSearchText() gives back the text exactly as typed, blanks and
    // capitals included, so the evening out has to happen in the matching and not in the stored
    // text.
    type ("  ACID ");
    EXPECT_EQ (results(), acid) << "blanks around and capitals change nothing";

    type ("no preset is called this");
    EXPECT_TRUE (results().empty());
    EXPECT_TRUE (view->getResults().getEmptyState().isVisible());
    // An empty list has no selected row (-1) and therefore no entry in the detail, which in turn
    // must disable the load button.
    EXPECT_EQ (view->getResults().getSelectedIndex(), -1);
    EXPECT_EQ (view->getDetail().getEntry(), nullptr);
    EXPECT_TRUE (view->getDetail().getEmptyState().isVisible());
    EXPECT_FALSE (view->getDetail().getLoadButton().isEnabled());

    type ({});
    EXPECT_EQ (results().size(), total);
    EXPECT_FALSE (view->getResults().getEmptyState().isVisible());

    // in a category the search stays inside it, and clearing gives the category back whole
    const auto& category = catalogue.categories[1];
    ASSERT_TRUE (view->selectCategory (category.id));
    type ("a");
    // A category keeps its entries in one contiguous vector, so an entry belongs to it when its
    // address lies from data() up to, but not including, data() + size().
    for (const auto* entry : results())
        EXPECT_TRUE (entry >= category.entries.data() && entry < category.entries.data() + category.entries.size());
    type ({});
    EXPECT_EQ (results().size(), category.entries.size());
    EXPECT_EQ (view->getResults().getTitle(), category.name + middleDot + juce::String ((int) category.entries.size()));
}

TEST_F (Browser, ARouteLabelFindsPresetsThatRouteThereEvenWhenNoTextNamesIt)
{
    open();
    type ("cutoff");
    const auto found = results();

    // The expected set is built from the route descriptors, without using the search, so it is an
    // independent measure of what the search should find.
    std::set<const PresetEntry*> routed;
    for (const auto* entry : catalogue.getAllEntries())
        for (const auto& route : view->getLibrary().descriptorFor (*entry).routes)
            if (route.destinationLabel == "CUTOFF")
                routed.insert (entry);
    ASSERT_FALSE (routed.empty()) << "the factory library routes something to the cutoff";

    auto routedOnly = 0;
    for (const auto* entry : routed)
    {
        // Checks one direction only: each routed preset must be found. The search may also return
        // presets that merely mention the word in their texts.
        EXPECT_TRUE (std::find (found.begin(), found.end(), entry) != found.end()) << entry->xml;
        const auto words = (entry->displayName + " " + entry->description + " " + entry->xml).toLowerCase();
        // Counts the presets that only their route can have matched. One whose name, description
        // or file name contains "cutoff" adds 0, any other adds 1.
        routedOnly += words.contains ("cutoff") ? 0 : 1;
    }
    // Without at least one such preset, a search that ignored routes could pass the loop above.
    EXPECT_GT (routedOnly, 0) << "some of them name the cutoff nowhere in their texts";
}

TEST_F (Browser, ATagChipFiltersByThatTagUntilTheUserTypes)
{
    open();
    auto& detail = view->getDetail();
    const auto image = view->createComponentSnapshot (view->getLocalBounds()); // paints the chips and their areas
    ASSERT_FALSE (detail.getTagAreas().empty());
    // A copy, because the press below changes the results and may change which entry, and so which
    // chips, the detail shows.
    const auto chip = detail.getTagAreas().front();

    detail.mouseDown (varrin::test::mouseEvent (detail, chip.area.getCentre().toFloat(), varrin::test::left));
    EXPECT_EQ (view->getTagFilter(), chip.tag);
    // The filter keeps the tag's own spelling while the field shows it in lower case.
    EXPECT_EQ (view->getSearchField().getText(), chip.tag.toLowerCase());
    ASSERT_FALSE (results().empty());
    for (const auto* entry : results())
    {
        // Looks for the exact tag in the descriptor; an entry that only has the word in its
        // description would fail here.
        const auto& tags = view->getLibrary().descriptorFor (*entry).tags;
        EXPECT_TRUE (std::find (tags.begin(), tags.end(), chip.tag) != tags.end()) << entry->xml;
    }

    // a press beside the chips does nothing
    const auto before = results();
    detail.mouseDown (varrin::test::mouseEvent (detail, { 2.0f, 2.0f }, varrin::test::left));
    EXPECT_EQ (results(), before);

    // The trailing blank makes the text differ from what the chip put in the field. The bare tag
    // would be no change, so the editor would report nothing and the tag filter would stay.
    type (chip.tag.toLowerCase() + " ");
    EXPECT_TRUE (view->getTagFilter().isEmpty()) << "typing drops the tag";
}

TEST_F (Browser, LoadingAppliesThePresetThenReportsItAndCloses)
{
    writeUserPreset ("Seven.xml", "Seven");
    open();

    // a factory preset
    const auto* factory = results()[3];
    // The argument is a row of the list as shown, not an index into the catalogue.
    view->loadEntry (3);
    EXPECT_EQ (loaded.joinIntoString ("|"), factory->xml);
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // a user preset, from its own category
    ASSERT_TRUE (view->selectCategory ("__user__"));
    view->loadEntry (0);
    // A factory preset is reported by its xml name, a user preset by its full path.
    EXPECT_EQ (loaded[1], userFolder().getChildFile ("Seven.xml").getFullPathName());
    EXPECT_EQ (closes, 2);
    EXPECT_FLOAT_EQ (plain ("drive"), 7.0f);

    // out of range rows do nothing
    view->loadEntry (-1);
    // The USER list holds one preset, so row 1 is the first one past the end.
    view->loadEntry (1);
    EXPECT_EQ (loaded.size(), 2);
    EXPECT_EQ (closes, 2);
}

TEST_F (Browser, AnEntryThatCannotBeReadChangesNothingIsNotReportedAsLoadedAndTheUserIsTold)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> spoil;   // done after the scan
    };
    // The first three cases fail on a missing file, on parsing and on content. The fourth
    // stretches the file to 8 MiB. The pipe has no writer, so an ordinary blocking open for
    // reading would wait forever instead of failing.
    const Case cases[] = {
        { "deleted", [] (const juce::File& f) { f.deleteFile(); } },
        { "no longer XML", [] (const juce::File& f) { f.replaceWithText ("<PARAMS displayName="); } },
        { "XML but no sound of this instrument", [] (const juce::File& f) { f.replaceWithText ("<shopping><item/></shopping>"); } },
        { "grown far too large", [] (const juce::File& f) { std::filesystem::resize_file (f.getFullPathName().toStdString(), 8u << 20); } },
        { "replaced by a pipe", [] (const juce::File& f)
          {
              f.deleteFile();
              mkfifo (f.getFullPathName().toRawUTF8(), 0600);
          } },
    };
    for (const auto& c : cases)
    {
        const auto file = writeUserPreset ("Fragile.xml", "Fragile");
        open();
        ASSERT_TRUE (view->selectCategory ("__user__"));
        ASSERT_EQ (resultNames().joinIntoString ("|"), "Fragile") << c.what;
        ASSERT_TRUE (view->getDetail().getLoadButton().isEnabled()) << c.what;

        // Read before the file is spoiled, so that the comparison at the end of the round shows
        // whether a failed load touched the sound.
        const auto before = plain ("drive");
        // The rounds share the fixture's records, so they start empty each time; otherwise the
        // count of exactly one problem would fail from the second round on.
        loaded.clear();
        problems.clear();
        closes = 0;
        // Comes after the scan and the check of the load button: the entry still counts as
        // available, so the failure has to be noticed by the load itself.
        c.spoil (file);
        view->loadEntry (0);

        EXPECT_TRUE (loaded.isEmpty()) << c.what;
        EXPECT_EQ (closes, 0) << c.what << ": the browser stays open";
        // Stops here if nothing was reported, since the next lines read problems[0].
        ASSERT_EQ (problems.size(), 1) << c.what;
        EXPECT_TRUE (problems[0].contains ("Fragile.xml")) << c.what << ": " << problems[0];
        EXPECT_TRUE (problems[0].contains ("not changed")) << c.what << ": " << problems[0];
        EXPECT_FLOAT_EQ (plain ("drive"), before) << c.what;
        file.deleteFile();
    }
}

TEST_F (Browser, UnavailableEntriesCannotBeLoaded)
{
    const auto huge = userFolder().getChildFile ("Huge.xml");
    ASSERT_TRUE (huge.replaceWithText ("<PARAMS displayName=\"Huge\"/>"));
    // Grown to 2 MiB before open(), so here the scan itself meets the oversized file and lists it
    // as unavailable. In the test above, the file grows only after it has been listed.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), 2u << 20);
    open();
    ASSERT_TRUE (view->selectCategory ("__user__"));
    ASSERT_EQ (results().size(), 1u);
    EXPECT_FALSE (results()[0]->available);
    EXPECT_FALSE (view->getDetail().getLoadButton().isEnabled());
    // Return counts as handled even though there is nothing it can load.
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    view->loadEntry (0);
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_TRUE (problems.isEmpty()) << "nothing was tried";
    EXPECT_EQ (closes, 0);
}

TEST_F (Browser, KeysMoveTheSelectionLoadAndClose)
{
    open();
    const auto key = [&] (int code) { return view->keyPressed (juce::KeyPress (code)); };
    const auto count = (int) results().size();

    struct Step
    {
        const char* what;
        int code;
        bool handled;
        int selected;
    };
    // The steps run on one view, each starting from the row the last one left: 0, 0, 1, 2, 1, 1.
    const Step steps[] = {
        { "up on the first row stays", juce::KeyPress::upKey, true, 0 },
        { "down", juce::KeyPress::downKey, true, 1 },
        { "down again", juce::KeyPress::downKey, true, 2 },
        { "up", juce::KeyPress::upKey, true, 1 },
        { "a letter is not the browser's", 'a', false, 1 },
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ (key (s.code), s.handled) << s.what;
        EXPECT_EQ (view->getResults().getSelectedIndex(), s.selected) << s.what;
        EXPECT_EQ (view->getCurrentEntry(), results()[(size_t) s.selected]) << s.what;
    }

    // Jumps straight to the last row, so that the next press of Down meets the end of the list.
    view->getResults().selectRow (count - 1);
    EXPECT_TRUE (key (juce::KeyPress::downKey));
    EXPECT_EQ (view->getResults().getSelectedIndex(), count - 1) << "down on the last row stays";
    EXPECT_GT (view->getResults().getScrollOffset(), 0) << "the last row was scrolled into view";

    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    EXPECT_EQ (loaded.joinIntoString ("|"), results()[(size_t) count - 1]->xml);
    EXPECT_EQ (closes, 1);

    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    // The second close comes from Escape; the first came from the load that Return started.
    EXPECT_EQ (closes, 2);

    // an empty list: arrows and Return are taken and do nothing
    type ("nothing matches this at all");
    for (const auto code : { (int) juce::KeyPress::upKey, (int) juce::KeyPress::downKey, (int) juce::KeyPress::returnKey })
        EXPECT_TRUE (key (code));
    EXPECT_EQ (view->getResults().getSelectedIndex(), -1);
    // Still the one load from before the search, so Return on the empty list added none.
    EXPECT_EQ (loaded.size(), 1);

    // Escape with nobody to close the browser is not taken
    view->onClose = nullptr;
    EXPECT_FALSE (key (juce::KeyPress::escapeKey));
}

TEST_F (Browser, FavouritesAreKeptInTheSettingsFileAndFormTheirOwnCategory)
{
    open();
    // Both pointers are taken while ALL is shown, and serve later to recognise the same entries
    // inside FAVOURITES.
    const auto* first = results()[0];
    const auto* second = results()[1];
    const auto key = "fav_" + first->xml;

    view->toggleFavourite();
    EXPECT_TRUE (view->isFavourite (first->xml));
    EXPECT_TRUE (view->getDetail().isFavourite());
    EXPECT_TRUE (view->getDetail().getFavouriteButton().favourite);
    EXPECT_EQ (railCount ("__favourites__"), 1);
    // Reads the settings file itself, which shows that the toggle has already been written out and
    // is not just held by the view.
    EXPECT_EQ (test::storedSetting (home.editorSettingsFile(), key), juce::String ("1"));

    view->getResults().selectRow (1);
    view->toggleFavourite();
    EXPECT_EQ (railCount ("__favourites__"), 2);

    // un-marking the shown entry inside FAVOURITES takes it out and shows the next first row
    ASSERT_TRUE (view->selectCategory ("__favourites__"));
    ASSERT_EQ (results().size(), 2u);
    EXPECT_EQ (results()[0], first);
    // The selected row here is `first`, so this second toggle clears its mark.
    view->toggleFavourite();
    EXPECT_EQ (test::storedSetting (home.editorSettingsFile(), key), juce::String ("0")) << "a cleared favourite stays, false";
    ASSERT_EQ (results().size(), 1u);
    EXPECT_EQ (results()[0], second);
    EXPECT_EQ (view->getCurrentEntry(), second);
    EXPECT_EQ (view->getRail().getSelectedIndex(), 1) << "the rail stays where it was";

    view->toggleFavourite();
    EXPECT_TRUE (results().empty());
    EXPECT_TRUE (view->getDetail().getEmptyState().isVisible());
    EXPECT_FALSE (view->getDetail().getFavouriteButton().isEnabled());
    view->toggleFavourite(); // nothing shown: nothing to toggle
    EXPECT_EQ (railCount ("__favourites__"), 0);

    // two user files of one name are two favourites
    writeUserPreset ("a.xml", "Same");
    writeUserPreset ("b.xml", "Same");
    refresh();
    ASSERT_TRUE (view->selectCategory ("__user__"));
    view->toggleFavourite();
    // Favourites go by the entry's xml, which differs between the two files although their display
    // names are equal.
    EXPECT_TRUE (view->isFavourite (results()[0]->xml));
    EXPECT_FALSE (view->isFavourite (results()[1]->xml));
}

TEST_F (Browser, AmongAHundredThousandKeysExactlyTheStarredPresetsAreFavourites)
{
    // each catalogue preset in turn gets one of these, beside a hundred thousand keys of presets
    // that are not there (a damaged or crafted file)
    struct Kind
    {
        const char* what;
        bool starred;
        std::function<StoredSettings (const juce::String& id)> keys;
    };
    // Apart from "starred", the kinds are near misses. For an id of Acid.xml they store
    // fav_Acid.xml with 0, fav_Acid.xml.old, fav_Acid.xm, fav_ACID.XML, Acid.xml without the
    // prefix, or no key. A lookup by prefix, or one that ignores case, would wrongly star some of
    // them.
    const Kind kinds[] = {
        { "starred", true, [] (const juce::String& id) { return StoredSettings { { "fav_" + id, "1" } }; } },
        { "cleared", false, [] (const juce::String& id) { return StoredSettings { { "fav_" + id, "0" } }; } },
        { "only a longer key", false, [] (const juce::String& id) { return StoredSettings { { "fav_" + id + ".old", "1" } }; } },
        { "only a shorter key", false, [] (const juce::String& id) { return StoredSettings { { "fav_" + id.dropLastCharacters (1), "1" } }; } },
        { "other case", false, [] (const juce::String& id) { return StoredSettings { { "fav_" + id.toUpperCase(), "1" } }; } },
        { "no prefix", false, [] (const juce::String& id) { return StoredSettings { { id, "1" } }; } },
        { "nothing", false, [] (const juce::String&) { return StoredSettings {}; } },
    };
    StoredSettings settings;
    for (int i = 0; i < 100000; ++i)
        settings["fav_/nowhere/User/Preset " + juce::String (i) + ".xml"] = "1";
    const auto entries = catalogue.getAllEntries();
    std::map<juce::String, const Kind*> kindOf;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Deals the seven kinds out in turn, so entries 0, 7, 14 and so on are the starred ones.
        const auto& kind = kinds[i % std::size (kinds)];
        kindOf[entries[i]->xml] = &kind;
        for (const auto& [key, value] : kind.keys (entries[i]->xml))
            settings[key] = value;
    }
    // The file has to be in place before open(), so that the new view starts out with these keys.
    writeManySettings (home.editorSettingsFile(), settings);

    open();
    int starred = 0;
    for (const auto* entry : entries)
    {
        const auto& kind = *kindOf[entry->xml];
        EXPECT_EQ (view->isFavourite (entry->xml), kind.starred) << kind.what << ": " << entry->xml;
        starred += kind.starred ? 1 : 0;
    }
    ASSERT_GT (starred, 0);
    // The rail counts presets that exist, not keys: the hundred thousand keys for absent files add
    // nothing.
    EXPECT_EQ (railCount ("__favourites__"), starred);
    ASSERT_TRUE (view->selectCategory ("__favourites__"));
    ASSERT_EQ ((int) results().size(), starred);
    for (const auto* entry : results())
        EXPECT_TRUE (kindOf[entry->xml]->starred) << entry->xml;

    // taking a star away writes that one key, and every other stays
    const auto taken = "fav_" + results()[0]->xml;
    view->toggleFavourite();
    EXPECT_EQ (railCount ("__favourites__"), starred - 1);
    // A cleared star is expected to stay in the file as 0, so the expected map changes this value
    // and does not drop the key.
    settings[taken] = "0";
    const auto stored = test::storedSettings (home.editorSettingsFile());
    // Compares the whole file with the whole expected map, so a lost, added or altered key
    // anywhere among them fails the test.
    EXPECT_TRUE (stored == settings) << test::settingsDifference (stored, settings);
}

TEST_F (Browser, ARefreshAfterASaveCountsTheNewPresetAndKeepsTheCategorySearchAndTag)
{
    open();
    const auto& category = catalogue.categories[2];
    ASSERT_TRUE (view->selectCategory (category.id));
    type ("a");
    // Moves off the first row, so that the selection's return to row 0 after the refresh can be
    // seen.
    view->getResults().selectRow (1);

    writeUserPreset ("New.xml", "New");
    refresh();
    EXPECT_EQ (railCount ("__user__"), 1);
    EXPECT_EQ (railCount ("__all__"), catalogue.getNumEntries() + 1);
    EXPECT_EQ (view->getRail().getItems()[(size_t) view->getCategoryIndex()].id, category.id);
    EXPECT_EQ (view->getSearchText(), "a");
    EXPECT_EQ (view->getResults().getSelectedIndex(), 0) << "the selection starts again at the top";

    ASSERT_TRUE (view->selectCategory ("__user__"));
    // Empties the search, so that New is listed whether or not it would match the "a" typed
    // earlier.
    type ({});
    EXPECT_EQ (resultNames().joinIntoString ("|"), "New");
    userFolder().getChildFile ("New.xml").deleteFile();
    refresh();
    // Losing its last preset must not move the rail away from USER.
    EXPECT_EQ (view->getRail().getItems()[(size_t) view->getCategoryIndex()].id, "__user__");
    EXPECT_TRUE (results().empty());
}
