// Presets as the editor saves and loads them, and the identity of the loaded preset.
#include "processor/StateTestAccess.h"

#include <gtest/gtest.h>

namespace preset_tree_tests
{

using Access = VeskandStateTestAccess;

namespace
{
// Reads a parameter in its own units, where getValue() alone would give 0..1. The id must exist,
// since the pointer is used unchecked.
float plainValue (VeskandAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Makes an edit the way a control does: notifying the host also runs the listeners, so the sound
// is marked as edited.
void setPlain (VeskandAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The expectation prints the text when it doesn't parse. The caller owns the element.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

// Keeps every reported change in order. Values arrive normalised to 0..1. The processor holds a
// plain pointer to it, so it has to be removed before it goes out of scope.
struct ParameterChanges : juce::AudioProcessorListener
{
    std::vector<std::pair<int, float>> seen;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { seen.emplace_back (index, value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST (PresetTrees, BuildThenApplyRestoresTheSoundAndLeavesTheIdentity)
{
    VeskandAudioProcessor p;
    setPlain (p, "filterCutoff", 432.0f);
    setPlain (p, "osc1Wave", 5.0f);
    setPlain (p, "mod4Target2Depth", -0.3f);
    p.setMacroName (2, "THUD");
    p.setPatternStep (0, 48, false, true, 0.9f);
    p.setPatternStep (9, 55, true, false, 0.4f);
    p.setPatternLength (12);
    // The snapshot of the first sound. Everything below moves away from it, so an apply that
    // skipped a part would leave a visibly different value.
    auto preset = p.buildPresetTree();
    ASSERT_NE (preset, nullptr);

    setPlain (p, "filterCutoff", 5000.0f);
    setPlain (p, "osc1Wave", 1.0f);
    setPlain (p, "mod4Target2Depth", 0.8f);
    p.setMacroName (2, "OTHER");
    p.clearPattern();
    p.setPatternLength (64);
    p.setPresetInfo ("current name", "user:/somewhere/current name.xml");
    // Must come after setPresetInfo, which clears the edited mark. This edit sets it again, so the
    // check after the load proves that applying clears it.
    setPlain (p, "drive", 9.0f);
    p.setMacroValue (0, 0.6f, 3);
    ASSERT_TRUE (p.presetDirty.load());

    p.applyPresetTree (*preset);

    // The cutoff goes through normalised form and back, which costs some float precision, hence
    // the tolerance.
    EXPECT_NEAR (plainValue (p, "filterCutoff"), 432.0f, 0.01f);
    EXPECT_EQ (plainValue (p, "osc1Wave"), 5.0f);
    EXPECT_FLOAT_EQ (plainValue (p, "mod4Target2Depth"), -0.3f);
    EXPECT_EQ (p.getMacroName (2), "THUD");
    EXPECT_EQ (p.getPatternLength(), 12);
    EXPECT_EQ (p.getPatternStepNote (0), 48);
    EXPECT_EQ (p.getPatternStepFlags (0), 2);
    EXPECT_EQ (p.getPatternStepNote (9), 55);
    EXPECT_EQ (p.getPatternStepFlags (9), 1);
    EXPECT_EQ (p.getPatternStepNote (1), -1);
    // A preset tree carries the sound but not who it is: name and source stay as they were set
    // before the load.
    EXPECT_EQ (p.getPresetName(), "current name");
    EXPECT_EQ (p.getPresetSource(), "user:/somewhere/current name.xml");
    EXPECT_FALSE (p.presetDirty.load());
    // The edits made before the load can't be undone into the new sound.
    EXPECT_FALSE (p.undoManager.canUndo());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (p.getMacroValue (i), 0.0f);
}

// A preset may store macro values; loading it puts every macro at rest, and the parameter, the
// host and the next saved state must agree on that.
TEST (PresetTrees, AppliedMacrosRestAtZeroForTheHostTheTreeAndTheSavedState)
{
    VeskandAudioProcessor p;
    // Macro 2 starts away from zero and is moved before the listener is attached. Going back to
    // zero is then a real change that the host has to hear about.
    p.setMacroValue (1, 0.3f, 3);
    ParameterChanges host;
    p.addListener (&host);

    auto preset = xmlOf (R"(<PARAMS veskandStateVersion="2"><PARAM id="macro2Value" value="0.8"/><PARAM id="macro3Value" value="0.5"/></PARAMS>)");
    p.applyPresetTree (*preset);
    p.removeListener (&host);

    // Macro ids count from 1 and the accessors from 0, so macro2Value belongs to index 1.
    for (int k = 1; k <= 4; ++k)
    {
        const auto id = "macro" + juce::String (k) + "Value";
        EXPECT_EQ (p.getMacroValue (k - 1), 0.0f) << id;
        EXPECT_EQ (p.apvts.getParameter (id)->getValue(), 0.0f) << id;
        EXPECT_EQ (p.apvts.getRawParameterValue (id)->load(), 0.0f) << id;
        // JUCE normally copies parameter values into the tree later, from a timer. Nothing has run
        // a message loop here, so the load itself must have brought the tree up to date.
        EXPECT_EQ ((float) p.apvts.state.getChildWithProperty ("id", id).getProperty ("value"), 0.0f) << id;
        EXPECT_FALSE (Access::macroTouched (p, k - 1));
    }
    const auto macro2 = p.findParameterIndex ("macro2Value");
    // One zero report for macro 2 is enough. Other reports, even of other values for it, are
    // allowed.
    bool hostHeardZero = false;
    for (auto& [index, value] : host.seen)
        hostHeardZero |= (index == macro2 && value == 0.0f);
    EXPECT_TRUE (hostHeardZero);

    // A second processor loads the saved state, to show that the 0.8 and 0.5 from the preset don't
    // come back with the project.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    VeskandAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (restored.getMacroValue (i), 0.0f) << i;
}

// Loads a full state with a learn map, view state and an unknown element, then builds a preset
// from it. The first two belong to the user's setup and must stay out, while the unknown element
// is kept.
TEST (PresetTrees, PresetTreesNeverCarryLearnMapsOrViewState)
{
    VeskandAudioProcessor p;
    auto state = xmlOf (R"(<PARAMS veskandStateVersion="2">
        <PARAM id="drive" value="3"/>
        <MIDILEARN><MAP cc="3" param="drive"/></MIDILEARN>
        <UISTATE presetName="mine" presetSource="user:/home/someone/private.xml" activeView="2"/>
        <EXTRA keep="1"/>
      </PARAMS>)");
    // Wraps the XML in JUCE's binary form, the one setStateInformation is given by a host.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state, block);
    p.setStateInformation (block.getData(), (int) block.getSize());

    auto preset = p.buildPresetTree();
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getChildByName ("MIDILEARN"), nullptr);
    EXPECT_EQ (preset->getChildByName ("UISTATE"), nullptr);
    // Searches the whole text, so the path would also be found if it had moved to another element
    // or attribute.
    EXPECT_FALSE (preset->toString().contains ("private.xml"));
    EXPECT_NE (preset->getChildByName ("MACROS"), nullptr);
    EXPECT_NE (preset->getChildByName ("PATTERN"), nullptr);
    EXPECT_NE (preset->getChildByName ("EXTRA"), nullptr);
    EXPECT_EQ (preset->getIntAttribute ("veskandStateVersion"), 2);

    int params = 0;
    for (auto* child : preset->getChildWithTagNameIterator ("PARAM"))
        params += child != nullptr ? 1 : 0;
    // The state named a single parameter, yet the preset lists all 361, so loading it doesn't
    // depend on what was set before.
    EXPECT_EQ (params, 361);
}

TEST (PresetTrees, PresetsAreMigratedAndSanitisedLikeStates)
{
    VeskandAudioProcessor p;
    // The root has no veskandStateVersion, and the values include things a preset can't be trusted
    // to avoid: NaN, infinity and a number out of range. stereoWidth isn't named at all but must
    // still read 1.
    auto preset = xmlOf (R"(<PARAMS displayName="old one">
        <PARAM id="stereoMode" value="0"/><PARAM id="filterReso" value="nan"/><PARAM id="drive" value="99"/>
        <MACROS><MACRO index="0" name="A" dest="drive" depth="inf"/></MACROS>
        <PATTERN stepCount="4"><STEP index="1" note="50" vel="-nan"/></PATTERN>
      </PARAMS>)");
    p.applyPresetTree (*preset);
    EXPECT_EQ (plainValue (p, "stereoWidth"), 1.0f);
    EXPECT_EQ (plainValue (p, "filterReso"), 0.0f);
    // A finite value out of range goes to the nearest limit, 99 to 24, while the NaN above becomes
    // 0.
    EXPECT_EQ (plainValue (p, "drive"), 24.0f);
    EXPECT_EQ (p.getMacroName (0), "A");
    // An infinite depth is replaced by 0.35 and not clamped. The NaN velocity below gets 0.72, the
    // same as in setPatternStep.
    EXPECT_FLOAT_EQ (p.getMacroDepth (0), 0.35f);
    EXPECT_EQ (p.getPatternStepNote (1), 50);
    EXPECT_FLOAT_EQ (p.getPatternStepVelocity (1), 0.72f);
}

TEST (PresetTrees, AnElementThatMakesNoTreeIsIgnored)
{
    VeskandAudioProcessor p;
    setPlain (p, "drive", 5.0f);
    p.setPresetInfo ("kept", "factory:kept.xml");
    // A text element has no tag, so ValueTree::fromXml returns an invalid tree for it. The factory
    // function hands over ownership, hence the unique_ptr.
    std::unique_ptr<juce::XmlElement> text (juce::XmlElement::createTextElement ("not a tree"));
    p.applyPresetTree (*text);
    EXPECT_FLOAT_EQ (plainValue (p, "drive"), 5.0f);
    EXPECT_EQ (p.getPresetName(), "kept");
}

// A new name alone says nothing about whether the sound was saved, so the mark stays.
// setPresetInfo gives name and source together, as after a save, and clears it.
TEST (PresetTrees, RenamingKeepsTheEditedMarkButNewInfoClearsIt)
{
    VeskandAudioProcessor p;
    setPlain (p, "drive", 5.0f);
    p.setPresetName ("renamed");
    EXPECT_TRUE (p.presetDirty.load());
    EXPECT_EQ (p.getPresetName(), "renamed");
    p.setPresetInfo ("saved", "user:/x/saved.xml");
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_EQ (p.getPresetSource(), "user:/x/saved.xml");
}

TEST (PresetTrees, InitPresetIsNamedFromTheCatalogue)
{
    VeskandAudioProcessor p;
    EXPECT_EQ (p.getPresetName(), "init clean");
    EXPECT_EQ (p.getPresetSource(), "factory:init_clean.xml");
    EXPECT_FALSE (p.presetDirty.load());

    // Moves sound, name and source away from the init preset, so each check below depends on
    // loadInitPreset having done its part.
    setPlain (p, "drive", 7.0f);
    p.setPresetInfo ("elsewhere", "user:/a.xml");
    p.loadInitPreset();
    EXPECT_EQ (p.getPresetName(), "init clean");
    EXPECT_EQ (p.getPresetSource(), "factory:init_clean.xml");
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_FLOAT_EQ (plainValue (p, "drive"), 0.0f);
}

TEST (PresetTrees, InitPresetNamingFallsBackAndAMissingInitChangesNothing)
{
    const std::string init = R"(<PARAMS veskandStateVersion="2"><PARAM id="drive" value="4"/></PARAMS>)";
    const std::string manifest = R"(<presetManifest><category id="c" name="C">
        <preset xml="init_clean.xml" displayName="fresh start"/></category></presetManifest>)";

    struct Case
    {
        bool withInit, withManifest;
        const char* expectedName;
        float expectedDrive;
    };
    // Without a manifest the name falls back to "init clean". Without the init preset nothing may
    // change, so name, source and the drive of 9 set below all stay.
    const Case cases[] = {
        { true, true, "fresh start", 4.0f },
        { true, false, "init clean", 4.0f },
        { false, true, "before", 9.0f },
    };
    for (const auto& c : cases)
    {
        // Declared before the processor and so destroyed after it.
        veskand::test::FakeResources resources;
        if (c.withInit)
            resources.add ("init_clean.xml", init);
        if (c.withManifest)
            resources.add ("manifest.xml", manifest);

        VeskandAudioProcessor p;
        // Swapped in before loadInitPreset, which then finds only what this case added.
        Access::useResources (p, resources.lookup());
        setPlain (p, "drive", 9.0f);
        p.setPresetInfo ("before", "user:/before.xml");
        p.loadInitPreset();
        EXPECT_EQ (p.getPresetName(), c.expectedName);
        EXPECT_FLOAT_EQ (plainValue (p, "drive"), c.expectedDrive);
        EXPECT_EQ (p.getPresetSource(), c.withInit ? "factory:init_clean.xml" : "user:/before.xml");
    }
}

} // namespace preset_tree_tests
