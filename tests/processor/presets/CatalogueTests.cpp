// The factory catalogue read from a manifest: the embedded one, and small hand-made ones that
// show how each fault in the data is reported and survived.
#include "processor/StateTestAccess.h"
#include "support/JuceAssertionLogger.h"

#include <gtest/gtest.h>

using veskand::presets::Catalogue;
using veskand::test::FakeResources;

namespace
{
// Marks a position in the shared log. Take it before the action under test and pass it to
// manifestMessages, which then sees only what was logged afterwards.
int loggedSoFar() { return veskand::test::JuceAssertionLogger::instance().messages().size(); }

// The catalogue's lines logged since a given point (the logger also counts assertions, so it is
// never cleared here).
juce::StringArray manifestMessages (int since = 0)
{
    juce::StringArray found;
    const auto all = veskand::test::JuceAssertionLogger::instance().messages();
    // The prefix filter drops JUCE assertions and other lines, so the tests can compare exact
    // counts. Nothing is removed from the logger.
    for (int i = since; i < all.size(); ++i)
        if (all[i].startsWith ("preset manifest: "))
            found.add (all[i]);
    return found;
}

// Loads a manifest with the given text next to a few preset resources, collecting the log.
Catalogue loadWith (const std::string& manifestText, juce::StringArray& log, std::initializer_list<const char*> presets = { "a.xml", "b.xml" })
{
    // These resources are gone once the function returns, so the catalogue it hands back must own
    // all its data.
    FakeResources resources;
    // Empty text leaves the manifest out altogether, which is how the missing-manifest case is
    // made; it does not stand for an empty file.
    if (! manifestText.empty())
        resources.add ("manifest.xml", manifestText);
    for (auto* file : presets)
        resources.add (file, "<PARAMS/>");
    const auto start = loggedSoFar();
    auto catalogue = Catalogue::load (resources.lookup());
    log = manifestMessages (start);
    return catalogue;
}

// Wraps one preset element in a minimal manifest and returns the tags it was read with. If the
// element gave no entry, the marker tag makes the comparison fail with a readable message instead
// of calling front() on an empty list.
std::vector<juce::String> tagsOf (const char* presetElement)
{
    juce::StringArray log;
    auto catalogue = loadWith (std::string (R"(<presetManifest><category id="c" name="C">)") + presetElement + "</category></presetManifest>", log);
    if (catalogue.getNumEntries() != 1)
        return { "<no entry>" };
    return catalogue.getAllEntries().front()->tags;
}
} // namespace

TEST (Catalogue, EmbeddedManifestHasTwelveCategoriesAndEveryPreset)
{
    const auto start = loggedSoFar();
    const auto catalogue = Catalogue::loadEmbedded();
    EXPECT_TRUE (manifestMessages (start).isEmpty()) << manifestMessages (start).joinIntoString ("\n");

    // Written as escaped bytes so the source file's encoding does not matter. The strings have to
    // go through fromUTF8, because juce::String's plain char constructor accepts ASCII only.
    const char* const dot = "\xc2\xb7";
    // Order matters, as categories are compared by position. The counts add up to the 128 checked
    // below: 47 for init and the basses, 48 for leads, plucks and textures, 33 for the rest. A new
    // preset changes its category's count and the three 128s.
    const std::vector<std::tuple<juce::String, juce::String, int>> expected = {
        { "init", "INIT", 6 },
        { "bass-reese", juce::String::fromUTF8 ((std::string ("BASS ") + dot + " REESE").c_str()), 8 },
        { "bass-sub", juce::String::fromUTF8 ((std::string ("BASS ") + dot + " SUB").c_str()), 8 },
        { "bass-mid", juce::String::fromUTF8 ((std::string ("BASS ") + dot + " MID").c_str()), 9 },
        { "bass-motion", juce::String::fromUTF8 ((std::string ("BASS ") + dot + " MOTION").c_str()), 9 },
        { "bass-resonant", juce::String::fromUTF8 ((std::string ("BASS ") + dot + " RESONANT").c_str()), 7 },
        { "leads", "LEADS", 16 },
        { "plucks", "PLUCKS", 14 },
        { "textures", juce::String::fromUTF8 ((std::string ("TEXTURES ") + dot + " PADS").c_str()), 18 },
        { "percussion", "PERCUSSION", 8 },
        { "fx", "FX", 12 },
        { "performance", "PERFORMANCE", 13 },
    };
    ASSERT_EQ (catalogue.categories.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& category = catalogue.categories[i];
        EXPECT_EQ (category.id, std::get<0> (expected[i]));
        EXPECT_EQ (category.name, std::get<1> (expected[i]));
        EXPECT_EQ (category.displayCount, std::get<2> (expected[i]));
        // displayCount is a number written in the manifest, not one derived from the entries, so
        // the two can drift apart when a preset is added or removed.
        EXPECT_EQ ((int) category.entries.size(), category.displayCount) << category.id;
    }

    EXPECT_EQ (catalogue.getNumEntries(), 128);
    int flagships = 0;
    juce::StringArray names, files;
    for (auto* entry : catalogue.getAllEntries())
    {
        EXPECT_TRUE (entry->available) << entry->xml;
        EXPECT_TRUE (entry->description.isNotEmpty()) << entry->xml;
        EXPECT_FALSE (entry->tags.empty()) << entry->xml;
        EXPECT_TRUE (entry->signature.empty());
        EXPECT_TRUE (entry->preview.isEmpty());
        flagships += entry->flagship ? 1 : 0;
        // A repeated name is not added again, so one duplicate leaves 127 and fails the size
        // check. The comparison respects case.
        names.addIfNotAlreadyThere (entry->displayName);
        files.addIfNotAlreadyThere (entry->xml);
    }
    EXPECT_EQ (flagships, 15);
    EXPECT_EQ (names.size(), 128) << "display names must be unique";
    EXPECT_EQ (files.size(), 128) << "preset files must be unique";

    auto* init = catalogue.findByXml ("init_clean.xml");
    ASSERT_NE (init, nullptr);
    EXPECT_EQ (init->displayName, "init clean");
    EXPECT_EQ (catalogue.findByXml ("Init_Clean.xml"), nullptr);
    EXPECT_EQ (catalogue.findByXml ("init_clean"), nullptr);
}

TEST (Catalogue, EveryFaultIsLoggedWithItsOwnTextAndSurvived)
{
    struct Case
    {
        const char* what;
        std::string manifest;
        std::vector<juce::String> messages;
        int categories, entries;
    };
    const auto unavailable = [] (const juce::String& xml, const juce::String& name)
    {
        return "preset manifest: referenced xml '" + xml + "' not available " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94"))
               + " entry '" + name + "' marked unavailable";
    };
    // Only a fault in the manifest as a whole leaves the catalogue empty; a faulty category or
    // entry is reported and still counted. One element can log twice: an entry without xml reports
    // the missing attribute and then that file '' is unavailable. Signatures are judged by number
    // alone, so six empty pairs pass while three give a message.
    const std::vector<Case> cases = {
        { "no manifest", "", { "preset manifest: manifest_xml not embedded in BinaryData" }, 0, 0 },
        { "unparsable manifest", "<presetManifest><category",
          { "preset manifest: failed to parse embedded manifest_xml: it is not valid XML (an element that is never closed on line 1)" }, 0, 0 },
        { "wrong root", "<presets><category id='a' name='A'/></presets>",
          { "preset manifest: root element is 'presets', expected 'presetManifest'" }, 0, 0 },
        { "category without id or name", "<presetManifest><category/><category id='x'/></presetManifest>",
          { "preset manifest: category missing id", "preset manifest: category '' missing name", "preset manifest: category 'x' missing name" },
          2, 0 },
        { "entry without xml", "<presetManifest><category id='a' name='A'><preset displayName='lost'/></category></presetManifest>",
          { "preset manifest: entry 'lost' missing xml attribute", unavailable ("", "lost") }, 1, 1 },
        { "entry without name", "<presetManifest><category id='a' name='A'><preset xml='a.xml'/></category></presetManifest>",
          { "preset manifest: entry with xml='a.xml' missing displayName attribute" }, 1, 1 },
        { "entry whose file is missing", "<presetManifest><category id='a' name='A'><preset xml='gone.xml' displayName='gone'/></category></presetManifest>",
          { unavailable ("gone.xml", "gone") }, 1, 1 },
        { "short signature",
          "<presetManifest><category id='a' name='A'><preset xml='a.xml' displayName='sig'><signature>"
          "<pair label='l1' value='v1'/><pair label='l2' value='v2'/><pair label='l3'/></signature></preset></category></presetManifest>",
          { "preset manifest: 'sig' has 3 signature pairs (expected 0 or 6)" }, 1, 1 },
        { "full and empty signatures",
          "<presetManifest><category id='a' name='A'><preset xml='a.xml' displayName='six'><signature>"
          "<pair/><pair/><pair/><pair/><pair/><pair/></signature></preset>"
          "<preset xml='b.xml' displayName='none'><signature/></preset></category></presetManifest>",
          {}, 1, 2 },
    };
    for (const auto& c : cases)
    {
        juce::StringArray log;
        const auto catalogue = loadWith (c.manifest, log);
        // Checked first, since the loop below indexes the log by the expected messages. A failure
        // here ends the test, so later cases do not run.
        ASSERT_EQ (log.size(), (int) c.messages.size()) << c.what << ":\n" << log.joinIntoString ("\n");
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ (log[(int) i], c.messages[i]) << c.what;
        EXPECT_EQ ((int) catalogue.categories.size(), c.categories) << c.what;
        EXPECT_EQ (catalogue.getNumEntries(), c.entries) << c.what;
        EXPECT_EQ ((int) catalogue.getAllEntries().size(), c.entries) << c.what;
    }
}

TEST (Catalogue, EntriesKeepWhatTheManifestSays)
{
    juce::StringArray log;
    // Element names are matched without regard to case and unknown elements are skipped, which
    // leaves one category with two entries. The written displayCount of 7 is kept although there
    // are only two presets. A leading space does not stop " yes" from counting as true.
    const auto catalogue = loadWith (R"(<presetManifest version="1">
        <Category id="a" name="A" displayCount="7">
          <PRESET xml="a.xml" displayName="first" flagship=" yes">
            <description>   spaced out text
            </description>
            <signature><pair label="drive" value="12 dB"/><pair/><pair/><pair/><pair/><pair/></signature>
            <preview src="previews/first.ogg"/>
          </PRESET>
          <preset xml="gone.xml" displayName="unavailable" flagship="0"/>
          <notapreset xml="b.xml"/>
        </Category>
        <unknown/>
      </presetManifest>)", log);
    ASSERT_EQ (catalogue.categories.size(), 1u);
    EXPECT_EQ (catalogue.categories[0].displayCount, 7);
    ASSERT_EQ (catalogue.getNumEntries(), 2);
    const auto& first = catalogue.categories[0].entries[0];
    EXPECT_TRUE (first.flagship);
    EXPECT_TRUE (first.available);
    EXPECT_EQ (first.description, "spaced out text");
    ASSERT_EQ (first.signature.size(), 6u);
    EXPECT_EQ (first.signature[0].label, "drive");
    EXPECT_EQ (first.signature[0].value, "12 dB");
    EXPECT_EQ (first.preview, "previews/first.ogg");
    const auto& second = catalogue.categories[0].entries[1];
    EXPECT_FALSE (second.flagship);
    EXPECT_FALSE (second.available);
    // Compares addresses: findByXml returns a pointer to the entry inside the catalogue, not to a
    // copy, and finds entries marked unavailable too. The pointer is good only while the catalogue
    // lives.
    EXPECT_EQ (catalogue.findByXml ("gone.xml"), &second);
}

TEST (Catalogue, TagsAreTrimmedDeduplicatedAndKeptInReadingOrder)
{
    using Tags = std::vector<juce::String>;
    // Both ; and , separate tags. The pieces are a, b, A, a blank and c; the blank is dropped and
    // A counts as a repeat of a, so the first spelling stays.
    EXPECT_EQ (tagsOf (R"(<preset xml="a.xml" displayName="t" tags=" a ; b,A , ;c "/>)"), (Tags { "a", "b", "c" }));
    // The attribute is read before the child elements. A tag element may give its text as a name
    // attribute or as content; the last one, A, repeats the a from the attribute.
    EXPECT_EQ (tagsOf (R"(<preset xml="a.xml" displayName="t" tags="a"><tags><tag name="x"/><tag> y </tag><tag name="A"/></tags></preset>)"),
               (Tags { "a", "x", "y" }));
    EXPECT_EQ (tagsOf (R"(<preset xml="a.xml" displayName="t"><tags>p;q</tags></preset>)"), (Tags { "p", "q" }));
    // quotes have no special meaning
    EXPECT_EQ (tagsOf (R"(<preset xml="a.xml" displayName="t" tags='"x,y"'/>)"), (Tags { "\"x", "y\"" }));
    // only the first tags element counts
    EXPECT_EQ (tagsOf (R"(<preset xml="a.xml" displayName="t"><tags>one</tags><tags>two</tags></preset>)"), (Tags { "one" }));
    EXPECT_EQ (tagsOf (R"(<preset xml="a.xml" displayName="t"/>)"), Tags {});
}

TEST (Catalogue, ResourceNamesReplaceEveryDot)
{
    FakeResources resources;
    resources.add ("a.b.xml", "<PARAMS version='x'/>");
    resources.add ("empty.xml", "");
    resources.add ("junk.xml", "<<<");
    EXPECT_EQ (veskand::presets::resourceNameFor ("a.b.xml"), "a_b_xml");
    EXPECT_EQ (resources.files.count ("a_b_xml"), 1u);

    auto xml = veskand::presets::loadResourceXml ("a.b.xml", resources.lookup());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    const auto start = loggedSoFar();
    // An empty name, an empty file, broken XML and an absent file all end in a null pointer, which
    // callers have to check. None of them logs a manifest line; in these tests those come from
    // loading a catalogue.
    EXPECT_EQ (veskand::presets::loadResourceXml ("", resources.lookup()), nullptr);
    EXPECT_EQ (veskand::presets::loadResourceXml ("empty.xml", resources.lookup()), nullptr);
    EXPECT_EQ (veskand::presets::loadResourceXml ("junk.xml", resources.lookup()), nullptr);
    EXPECT_EQ (veskand::presets::loadResourceXml ("absent.xml", resources.lookup()), nullptr);
    EXPECT_TRUE (manifestMessages (start).isEmpty());

    // With no lookup given, the name is resolved in the embedded resources. findEmbeddedResource
    // takes the converted name, while loadResourceXml takes the file name and converts it itself.
    EXPECT_NE (veskand::presets::loadResourceXml ("init_clean.xml"), nullptr);
    EXPECT_NE (veskand::presets::findEmbeddedResource ("manifest_xml").data, nullptr);
}
