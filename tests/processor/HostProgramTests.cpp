// The factory presets as the host's program list.
#include "processor/StateTestAccess.h"

#include <gtest/gtest.h>

namespace host_program_tests
{

using Access = VeskandStateTestAccess;

namespace
{
// Parameters store 0 to 1; this converts back to the units that preset files use. The id must
// exist, as the pointer is not checked.
float plainValue (VeskandAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

std::unique_ptr<juce::XmlElement> embeddedPreset (const juce::String& file)
{
    return veskand::presets::loadResourceXml (file);
}

// Looks through the direct children for the id. A preset may leave a parameter out, and the caller
// then says which value to expect.
float storedValue (const juce::XmlElement& preset, const juce::String& id, float fallback)
{
    for (auto* child : preset.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return (float) child->getDoubleAttribute ("value");
    return fallback;
}
} // namespace

TEST (HostPrograms, ListsEveryFactoryPresetInCatalogueOrder)
{
    VeskandAudioProcessor p;
    const auto catalogue = veskand::presets::Catalogue::loadEmbedded();
    const auto entries = catalogue.getAllEntries();
    // Both counts are asserted before the loop, which indexes entries up to 127.
    ASSERT_EQ (p.getNumPrograms(), 128);
    ASSERT_EQ ((int) entries.size(), 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (p.getProgramName (i), entries[(size_t) i]->displayName) << i;
    EXPECT_EQ (p.getProgramName (0), catalogue.categories.front().entries.front().displayName);
    // 128 and -1 lie just outside the valid indexes 0 to 127, one on each side.
    EXPECT_EQ (p.getProgramName (128), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST (HostPrograms, ChoosingAProgramLoadsItsSoundNameAndSource)
{
    struct Case
    {
        int requested, loaded;
    };
    // Requests outside the list are clamped to its ends: 500 loads 127 and -3 loads 0.
    const Case cases[] = { { 37, 37 }, { 500, 127 }, { -3, 0 } };
    const auto programs = VeskandAudioProcessor::getFactoryPrograms();
    for (const auto& c : cases)
    {
        VeskandAudioProcessor p;
        // Moves the cutoff away first, so a call that loads nothing does not pass by accident.
        p.apvts.getParameter ("filterCutoff")->setValueNotifyingHost (0.123f);
        p.setCurrentProgram (c.requested);
        const auto& program = programs[(size_t) c.loaded];
        EXPECT_EQ (p.getCurrentProgram(), c.loaded) << c.requested;
        EXPECT_EQ (p.getPresetName(), program.displayName);
        EXPECT_EQ (p.getPresetSource(), "factory:" + program.xml);
        EXPECT_FALSE (p.presetDirty.load());

        auto preset = embeddedPreset (program.xml);
        ASSERT_NE (preset, nullptr);
        // Compares with the preset's own XML in plain units. 20000 stands for a preset that does
        // not store the cutoff, and the 0.5 margin absorbs rounding on the way through the
        // normalised value.
        EXPECT_NEAR (plainValue (p, "filterCutoff"), storedValue (*preset, "filterCutoff", 20000.0f), 0.5f) << program.xml;
    }
}

TEST (HostPrograms, OtherPresetLoadsDoNotMoveTheCurrentProgram)
{
    VeskandAudioProcessor p;
    p.setCurrentProgram (12);
    // Neither the init preset nor a tree applied directly is a program choice, so the index stays
    // at 12 even though the sound has been replaced.
    p.loadInitPreset();
    auto preset = p.buildPresetTree();
    p.applyPresetTree (*preset);
    EXPECT_EQ (p.getCurrentProgram(), 12);
}

TEST (HostPrograms, WithoutAnyProgramTheHostSeesOneCalledInit)
{
    // Three ways to end up with no programs: no manifest at all, one that does not parse, and one
    // that parses but lists nothing.
    for (const std::string& manifest : { std::string(), std::string ("<broken"), std::string ("<presetManifest/>") })
    {
        veskand::test::FakeResources resources;
        if (! manifest.empty())
            resources.add ("manifest.xml", manifest);
        VeskandAudioProcessor p;
        // Chosen while the real presets are still in place, so there is a loaded sound and a
        // non-zero index to check after the swap.
        p.setCurrentProgram (5);
        Access::useResources (p, resources.lookup());
        EXPECT_EQ (p.getNumPrograms(), 1);
        EXPECT_EQ (p.getProgramName (0), "Init");
        EXPECT_EQ (p.getCurrentProgram(), 0);
        p.setCurrentProgram (3);
        // Reads the member itself, because the getter could report 0 while a stale index remained
        // stored.
        EXPECT_EQ (Access::currentProgramMember (p), 0);
        // The placeholder program loads nothing: the preset name is still that of program 5,
        // chosen before the resources were replaced.
        EXPECT_EQ (p.getPresetName(), VeskandAudioProcessor::getFactoryPrograms()[5].displayName);
    }
}

TEST (HostPrograms, AProgramThatDoesNotParseChangesNothing)
{
    veskand::test::FakeResources resources;
    // Three entries, two files: missing.xml is never added and drops out of the list, while
    // bad.xml exists and counts as a program although it cannot be parsed.
    resources.add ("manifest.xml", R"(<presetManifest><category id="a" name="A">
        <preset xml="good.xml" displayName="good"/><preset xml="bad.xml" displayName="bad"/>
        <preset xml="missing.xml" displayName="missing"/></category></presetManifest>)");
    resources.add ("good.xml", R"(<PARAMS veskandStateVersion="2"><PARAM id="drive" value="11"/></PARAMS>)");
    resources.add ("bad.xml", "<PARAMS <<<");

    VeskandAudioProcessor p;
    Access::useResources (p, resources.lookup());
    // unavailable entries are not programs
    EXPECT_EQ (p.getNumPrograms(), 2);

    p.setCurrentProgram (0);
    EXPECT_EQ (p.getPresetName(), "good");
    EXPECT_FLOAT_EQ (plainValue (p, "drive"), 11.0f);

    // The failed load must leave everything as good.xml set it: index, name, source and the drive
    // value of 11.
    p.setCurrentProgram (1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getPresetName(), "good");
    EXPECT_EQ (p.getPresetSource(), "factory:good.xml");
    EXPECT_FLOAT_EQ (plainValue (p, "drive"), 11.0f);
    // Failing to load does not remove the entry; it stays in the list under its name.
    EXPECT_EQ (p.getProgramName (1), "bad");
}

TEST (HostPrograms, RenamingAProgramIsIgnored)
{
    VeskandAudioProcessor p;
    const auto before = p.getProgramName (3);
    // Hosts may call this, but the names come from the catalogue and stay as they are.
    p.changeProgramName (3, "mine now");
    EXPECT_EQ (p.getProgramName (3), before);
}

} // namespace host_program_tests
