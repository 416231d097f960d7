// The browser's summary of a preset: stages, routes, macros, tags and metadata read from a preset
// document, with values that are not finite or out of range taken as the instrument takes them.

#include "processor/VeskandAudioProcessor.h"
#include "ui/views/PresetDescriptor.h"

#include <gtest/gtest.h>

namespace preset_descriptor_tests
{

using veskand::presets::PresetEntry;
using veskand::ui::views::describePreset;
using veskand::ui::views::PresetDescriptor;

namespace
{
// A preset document "<PARAMS>" with one PARAM per pair and any further XML inside.
std::unique_ptr<juce::XmlElement> document (std::initializer_list<std::pair<const char*, const char*>> params, const juce::String& more = {})
{
    // Ids and values are pasted in without escaping, so a case must not use quotes, ampersands or
    // angle brackets in them. Text that does not parse fails the expectation and gives back null.
    juce::String text ("<PARAMS>");
    for (const auto& [id, value] : params)
        text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
    text << more << "</PARAMS>";
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

juce::String joined (const std::vector<juce::String>& list) { return juce::StringArray (list.data(), (int) list.size()).joinIntoString ("|"); }

// Routes keep the order of the descriptor and are written like VEL>AMP 0.5000. Four decimals are
// enough to show a depth as small as 0.0009 if it were listed by mistake.
juce::String routesOf (const PresetDescriptor& d)
{
    juce::StringArray list;
    for (const auto& r : d.routes)
        list.add (r.sourceLabel + ">" + r.destinationLabel + " " + juce::String (r.depth, 4));
    return list.joinIntoString ("|");
}

// One macro reads name, destination, depth, value and a sign, as in ONE:LFO1 DEPTH:0.50:0.000+,
// where plus means assigned and minus unassigned.
juce::String macrosOf (const PresetDescriptor& d)
{
    juce::StringArray list;
    for (const auto& m : d.macros)
        list.add (m.name + ":" + m.destinationLabel + ":" + juce::String (m.depth, 2) + ":" + juce::String (m.value, 3) + (m.assigned ? "+" : "-"));
    return list.joinIntoString ("|");
}

// The instrument's parameter tree gives ranges and defaults.
VeskandAudioProcessor& instrument()
{
    // One processor is built on first use and shared by the tests of this file. They take only
    // ranges and defaults from it; a test that changed a parameter would affect those that run
    // later.
    static VeskandAudioProcessor processor;
    return processor;
}

// Pass this where values are to be limited and defaulted as the instrument does it, and nullptr
// where the document's values are to be taken without ranges.
const veskand::ui::PresetParameters* parameters() { return veskand::ui::PresetParameters::of (instrument().apvts).get(); }
} // namespace

TEST (PresetDescriptor, StagesFollowLevelsSwitchesAndTheirFallbacks)
{
    struct Case
    {
        const char* what;
        // The array behind an initializer list lives only as long as the object it first
        // initialised. The cases are therefore built in place and read by reference; copies that
        // outlived the table would point at nothing.
        std::initializer_list<std::pair<const char*, const char*>> params;
        const char* stages;
    };
    // A level must lie above -80 to count: -79 lists the oscillator, -80 does not. With the filter
    // switched off, a cutoff of 12000 still lists it and 19000 no longer does. The level written
    // as a word reads as 0, well above the threshold, so OSC 2 appears. The stages come in a fixed
    // order, whatever the order of the parameters.
    const Case cases[] = {
        { "no parameters: oscillator 1 and the filter by their fallbacks", {}, "OSC 1|FILTER" },
        { "oscillator 1 silent, filter off and open", { { "osc1Level", "-85" }, { "filterEnabled", "0" } }, "" },
        { "filter off but its cutoff down", { { "osc1Level", "-85" }, { "filterEnabled", "0" }, { "filterCutoff", "12000" } }, "FILTER" },
        { "filter off, cutoff barely down", { { "osc1Level", "-85" }, { "filterEnabled", "0" }, { "filterCutoff", "19000" } }, "" },
        { "every source audible", { { "osc2Level", "-79" }, { "subLevel", "-6" }, { "noiseLevel", "-20" } }, "OSC 1|OSC 2|SUB|NOISE|FILTER" },
        { "a source at the threshold stays out", { { "osc2Level", "-80" } }, "OSC 1|FILTER" },
        { "drive by its amount", { { "drive", "0.06" } }, "OSC 1|FILTER|DRIVE" },
        { "drive by the multiband switch alone", { { "drive", "0" }, { "mbdEnable", "1" } }, "OSC 1|FILTER|DRIVE" },
        { "any effect switch lists FX once", { { "reverbEnable", "1" }, { "postEqEnable", "1" } }, "OSC 1|FILTER|FX" },
        { "a non-numeric level reads as 0", { { "osc2Level", "loud" } }, "OSC 1|OSC 2|FILTER" },
    };
    const PresetEntry entry;
    for (const auto& c : cases)
    {
        const auto xml = document (c.params);
        EXPECT_EQ (joined (describePreset (entry, xml.get(), parameters()).signalFlow), c.stages) << c.what;
    }
}

// Slot 1 has a route by default, velocity to AMP at 0.5. Cases about other slots therefore set
// mod1Source to 0, or that route would appear in their results as well.
TEST (PresetDescriptor, RoutesAreTheFirstFiveActiveTargetsInSlotThenTargetOrder)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> params;
        const char* routes;
    };
    // Sources of 2.5 and 3.5 become 2 and 4, so the labels are KEY and AT; rounding halves up
    // would give 3 for the first. In the case of six routes, slot 1 gives three and slot 2 two,
    // the second from its eighth target, which leaves no room for slot 3. In the last case source
    // 20 becomes 16, destination 1e30 becomes 58 and depth -7 becomes -1. A value that is not
    // finite takes the default instead of an end of the range, and 1e999 is one of these since it
    // overflows to infinity.
    const Case cases[] = {
        { "a slot without a source lists nothing", { { "mod1Source", "0" }, { "mod1Target1Dest", "1" }, { "mod1Target1Depth", "0.5" } }, "" },
        { "nothing written: slot 1's velocity route, as loading gives it", {}, "VEL>AMP 0.5000" },
        { "a tiny depth is no route, a negative one is",
          { { "mod1Source", "5" }, { "mod1Target1Dest", "1" }, { "mod1Target1Depth", "0.0009" }, { "mod1Target2Dest", "2" }, { "mod1Target2Depth", "-0.5" } },
          "LFO1>DRIVE -0.5000" },
        { "a target without a destination lists nothing", { { "mod2Source", "5" }, { "mod2Target1Depth", "0.5" }, { "mod1Source", "0" } }, "" },
        { "halves go to the even neighbour",
          { { "mod1Source", "0" }, { "mod2Source", "2.5" }, { "mod2Target1Dest", "1" }, { "mod2Target1Depth", "0.2" },
            { "mod3Source", "3.5" }, { "mod3Target1Dest", "14" }, { "mod3Target1Depth", "0.3" } },
          "KEY>CUTOFF 0.2000|AT>RESONANCE 0.3000" },
        { "six routes give the first five",
          { { "mod1Source", "1" }, { "mod1Target1Dest", "1" }, { "mod1Target1Depth", "0.1" }, { "mod1Target2Dest", "2" }, { "mod1Target2Depth", "0.1" },
            { "mod1Target3Dest", "3" }, { "mod1Target3Depth", "0.1" }, { "mod2Source", "16" }, { "mod2Target1Dest", "58" }, { "mod2Target1Depth", "0.1" },
            { "mod2Target8Dest", "7" }, { "mod2Target8Depth", "0.1" }, { "mod3Source", "2" }, { "mod3Target1Dest", "1" }, { "mod3Target1Depth", "0.1" } },
          "VEL>CUTOFF 0.1000|VEL>DRIVE 0.1000|VEL>AMP 0.1000|M4>OSC2 FINE 0.1000|M4>PITCH 0.1000" },
        // what a hand-edited file can hold: the instrument would load the default or the nearest end
        // (slot 2: slot 1's defaults are a route of their own)
        { "a source that is not a number is the default (off)",
          { { "mod1Source", "0" }, { "mod2Source", "nan" }, { "mod2Target1Dest", "1" }, { "mod2Target1Depth", "0.5" } }, "" },
        { "an endless or undefined depth is the default (none)",
          { { "mod1Source", "0" }, { "mod2Source", "5" }, { "mod2Target1Dest", "1" }, { "mod2Target1Depth", "1e999" }, { "mod2Target2Dest", "2" },
            { "mod2Target2Depth", "nan" }, { "mod2Target3Dest", "inf" }, { "mod2Target3Depth", "0.5" } }, "" },
        { "slot 1 without a source of its own is the instrument's default route",
          { { "mod1Source", "nan" }, { "mod1Target1Dest", "1" }, { "mod1Target1Depth", "0.5" } }, "VEL>CUTOFF 0.5000" },
        { "ids far out of range take the last source and destination, depths their ends",
          { { "mod1Source", "20" }, { "mod1Target1Dest", "1e30" }, { "mod1Target1Depth", "-7" } }, "M4>OSC2 FINE -1.0000" },
    };
    const PresetEntry entry;
    for (const auto& c : cases)
    {
        const auto xml = document (c.params);
        EXPECT_EQ (routesOf (describePreset (entry, xml.get(), parameters())), c.routes) << c.what;
    }
}

TEST (PresetDescriptor, IdsBeyondTheLabelTablesAreNamedByNumber)
{
    // Sources have names up to 16 and destinations up to 58. The two lines below hold the last
    // named ids, so a table that grows or shrinks is noticed here.
    EXPECT_EQ (veskand::ui::views::modSourceLabel (20), "SRC 20");
    EXPECT_EQ (veskand::ui::views::modDestinationLabel (60), "DEST 60");
    EXPECT_EQ (veskand::ui::views::modSourceLabel (16), "M4");
    EXPECT_EQ (veskand::ui::views::modDestinationLabel (58), "OSC2 FINE");

    // without a parameter tree nothing is clamped, and such ids are listed by number
    const auto xml = document ({ { "mod1Source", "20" }, { "mod1Target1Dest", "60" }, { "mod1Target1Depth", "0.5" } });
    // With the parameter tree, source 20 would be limited to 16 and read M4.
    EXPECT_EQ (routesOf (describePreset ({}, xml.get(), nullptr)), "SRC 20>DEST 60 0.5000");
}

TEST (PresetDescriptor, MacrosAreReadByIndexOrPositionWithTheirDestinationsSpelledOut)
{
    struct Case
    {
        const char* what;
        const char* macros;
        const char* expected;
    };
    // Without an index a macro takes its place among the MACRO elements only: NOTE is not counted,
    // so the third MACRO lands in slot 2. A blank destination counts as none, and a macro without
    // a name keeps the default one. The second entry for index 3 replaces the first entirely, so
    // its destination is gone too. Depth is held to -1..1 and value to 0..1, so -9 becomes -1 and
    // 3 becomes 1, while nan and inf both become 0.
    const Case cases[] = {
        { "no MACROS element: the defaults", "",
          "GROW:UNASSIGNED:0.00:0.000-|MOTION:UNASSIGNED:0.00:0.000-|WEIGHT:UNASSIGNED:0.00:0.000-|AIR:UNASSIGNED:0.00:0.000-" },
        { "by position, other elements passed over",
          "<MACROS><MACRO name='one' dest='lfo1Depth' depth='0.5'/><NOTE/><MACRO dest='  '/><MACRO dest='LFO' value='0.004'/></MACROS>",
          "ONE:LFO1 DEPTH:0.50:0.000+|MOTION:UNASSIGNED:0.00:0.000-|WEIGHT:L F O:0.00:0.004+|AIR:UNASSIGNED:0.00:0.000-" },
        { "an index outside 0..3 is skipped; a later one overwrites",
          "<MACROS><MACRO index='7' name='lost'/><MACRO index='3' name='first' dest='filterCutoff'/><MACRO index='3' name='second'/></MACROS>",
          "GROW:UNASSIGNED:0.00:0.000-|MOTION:UNASSIGNED:0.00:0.000-|WEIGHT:UNASSIGNED:0.00:0.000-|SECOND:UNASSIGNED:0.00:0.000-" },
        { "values and depths that are not finite or out of range",
          "<MACROS><MACRO index='0' depth='nan' value='inf'/><MACRO index='1' depth='-9' value='3'/><MACRO index='2' value='-1'/></MACROS>",
          "GROW:UNASSIGNED:0.00:0.000-|MOTION:UNASSIGNED:-1.00:1.000-|WEIGHT:UNASSIGNED:0.00:0.000-|AIR:UNASSIGNED:0.00:0.000-" },
    };
    for (const auto& c : cases)
    {
        const auto xml = document ({}, c.macros);
        EXPECT_EQ (macrosOf (describePreset ({}, xml.get(), parameters())), c.expected) << c.what;
    }
}

TEST (PresetDescriptor, TagsAreTrimmedUpperCaseAndSingleAndAnUnreadablePresetSaysSo)
{
    PresetEntry entry;
    entry.tags = { "init", "bass", "Bass", " bass ", "", "  " };
    // A document without parameters is still a document: it must not earn the UNAVAILABLE tag that
    // a null one gets below.
    const auto xml = document ({});
    EXPECT_EQ (joined (describePreset (entry, xml.get(), nullptr).tags), "INIT|BASS");

    // The tags of the entry are kept and UNAVAILABLE is added after them. Stages and routes stay
    // empty, without the fallbacks an empty document would get, and the macros are those of a new
    // descriptor.
    const auto missing = describePreset (entry, nullptr, nullptr);
    EXPECT_EQ (joined (missing.tags), "INIT|BASS|UNAVAILABLE");
    EXPECT_TRUE (missing.signalFlow.empty());
    EXPECT_TRUE (missing.routes.empty());
    EXPECT_EQ (macrosOf (missing), macrosOf (PresetDescriptor()));
}

TEST (PresetDescriptor, MetadataComesFromAttributesBeforeChildElements)
{
    struct Case
    {
        const char* root;
        const char* author;
        const char* date;
        const char* pack;
    };
    // For the date, modified goes before created, both among the attributes and among the child
    // elements. An empty attribute counts as absent, so the last case goes on to the child and
    // finds 2018. The text of child elements is trimmed. The root is called P here, so the
    // metadata does not depend on the name PARAMS.
    const Case cases[] = {
        { "<P author='Ann' modified='2024' created='2020' pack='Deep'><author>Bob</author><pack>Other</pack></P>", "Ann", "2024", "Deep" },
        { "<P created='2020'/>", "", "2020", "" },
        { "<P><author>  Bob  </author><created> 2019 </created><pack> Dust </pack></P>", "Bob", "2019", "Dust" },
        { "<P><modified>2021</modified><created>2019</created></P>", "", "2021", "" },
        { "<P modified=''><created>2018</created></P>", "", "2018", "" },
    };
    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML (juce::String (c.root));
        ASSERT_NE (xml, nullptr) << c.root;
        const auto d = describePreset ({}, xml.get(), nullptr);
        EXPECT_EQ (d.author, c.author) << c.root;
        EXPECT_EQ (d.date, c.date) << c.root;
        EXPECT_EQ (d.pack, c.pack) << c.root;
    }
}

// Loading keeps the last entry of an id, whatever its element: the description must read the same.
TEST (PresetDescriptor, TheLastEntryOfAnIdCountsAsOnLoading)
{
    // Two ids occur twice with values that give different results, so reading the first entry
    // instead of the last would show. The element called OTHER checks that the id decides and not
    // the element's name.
    const auto xml = juce::parseXML (juce::String ("<PARAMS><PARAM id='drive' value='9'/><PARAM id='drive'/><PARAM id='osc1Level' value='-99'/>"
                                                   "<PARAM id='osc1Level' value='-3'/><OTHER id='osc2Level' value='-1'/></PARAMS>"));
    ASSERT_NE (xml, nullptr);
    // The earlier value 9 must not come back when the last entry has none: the fallback 0.25
    // stands in.
    EXPECT_EQ (veskand::ui::views::presetParamValue (*xml, "drive", 0.25f), 0.25f) << "the last has no value: the fallback";
    EXPECT_EQ (veskand::ui::views::presetParamValue (*xml, "osc1Level", 0.0f), -3.0f);
    EXPECT_EQ (veskand::ui::views::presetParamValue (*xml, "osc2Level", 0.0f), -1.0f);
    EXPECT_EQ (veskand::ui::views::presetParamValue (*xml, "absent", 7.0f), 7.0f);
    // Reading the first entries would change this list: osc1Level at -99 would drop OSC 1, and
    // drive at 9 would add DRIVE.
    EXPECT_EQ (joined (describePreset ({}, xml.get(), nullptr).signalFlow), "OSC 1|OSC 2|FILTER") << "osc 2 heard through its last entry";
}

TEST (PresetDescriptor, EveryFactoryPresetIsReadable)
{
    const auto catalogue = veskand::presets::Catalogue::loadEmbedded();
    // The number is exact, so adding or removing a factory preset means changing it here. It also
    // keeps the loop below from passing on an empty catalogue.
    ASSERT_EQ (catalogue.getNumEntries(), 128);
    for (const auto* entry : catalogue.getAllEntries())
    {
        // This call gets only the entry and finds the document itself, unlike describePreset
        // above, so the test covers the reading of each embedded preset as well as its
        // description.
        const auto d = veskand::ui::views::buildPresetDescriptor (entry, parameters());
        // A document that could not be read shows itself by this tag and not by an error, so the
        // tag is what to look for.
        EXPECT_TRUE (std::find (d.tags.begin(), d.tags.end(), "UNAVAILABLE") == d.tags.end()) << entry->xml;
        EXPECT_FALSE (d.signalFlow.empty()) << entry->xml;
    }
}

} // namespace preset_descriptor_tests
