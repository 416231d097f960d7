// Saving and restoring the whole instrument as a host does: round trips, older documents,
// hostile or broken data.
#include "processor/StateTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace state_blob_tests
{

using Access = VeskandStateTestAccess;

namespace
{
// A state blob as JUCE wraps one, around a document nested `depth` levels deep. Written out by
// hand: reading such a document with JUCE's parser is exactly what must not happen.
juce::MemoryBlock deeplyNestedBlob (int depth)
{
    // Each level costs 3 bytes to open and 4 to close, so a depth of 20000 gives 140000 bytes of
    // valid XML.
    juce::String text;
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // JUCE's wrapper is this marker and the text length, both little-endian 32-bit, then the text
    // and a closing zero. The length does not count that zero.
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return blob;
}

// Takes the same path as a host's save, so two results can be compared byte for byte to prove that
// nothing changed.
juce::MemoryBlock save (VeskandAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Gives null when the header does not match or the text does not parse, so callers check the
// result before using it.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Wraps the document in JUCE's binary header and loads it through setStateInformation(), so the
// tests cover the host's whole path and not just the XML part.
void restore (VeskandAudioProcessor& p, const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

void restore (VeskandAudioProcessor& p, const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    // The assertion leaves this helper only. After a typo in a test's XML the processor stays as
    // it was and the calling test runs on with the failure recorded.
    ASSERT_NE (xml, nullptr) << xmlText;
    restore (p, *xml);
}

// getValue() is normalised to 0..1; this turns it back into the parameter's own units, such as
// 20000 for the cutoff. The id must name an existing parameter.
float plainValue (VeskandAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Looks at direct children only; an element nested deeper is not counted.
int countChildren (const juce::XmlElement& root, const juce::String& tag)
{
    int n = 0;
    for (auto* child : root.getChildIterator())
        n += child->hasTagName (tag) ? 1 : 0;
    return n;
}

// Moves every parameter away from its default to a legal value of its own.
void changeEveryParameter (VeskandAudioProcessor& p)
{
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    juce::Random random (1234);
    for (auto* parameter : p.getParameters())
    {
        // Relies on the processor's parameters all being ranged ones; the cast result is used
        // without a null check.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // The target lies in the other half of the range: 0.6 to 0.9 for a default below one half,
        // otherwise 0.1 to 0.4. A toggle that defaults to off might get 0.7, which the conversion
        // below snaps to 1.
        auto target = ranged->getDefaultValue() < 0.5f ? 0.6f + 0.3f * random.nextFloat() : 0.1f + 0.3f * random.nextFloat();
        // Going to plain units and back snaps the target to a legal step, so the value can survive
        // a save and a load exactly.
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (target)));
    }
}
} // namespace

TEST (StateBlob, RoundTripOfEverythingIsStableAndRestoresTheInstrument)
{
    VeskandAudioProcessor original;
    changeEveryParameter (original);
    original.setMacroName (0, "SNARL");
    // The accented letter, the ampersand and the angle brackets need correct UTF-8 and XML
    // escaping to come back unchanged.
    original.setMacroName (3, juce::String::fromUTF8 ("h\xc3\xa9" "lice & <co>"));
    // Fills all 128 steps although the length is set to 77 below, so the steps past the pattern's
    // end must survive the round trip too. Velocities run from 0.05 to 0.95.
    for (int i = 0; i < 128; ++i)
        original.setPatternStep (i, 30 + i % 40, i % 3 == 0, i % 5 == 0, 0.05f + (float) (i % 19) / 20.0f);
    original.setPatternLength (77);
    // Learns controllers 0, 9, 18 up to 126. Even ones share the cutoff and odd ones share a
    // macro, so one parameter has several controllers.
    for (int cc = 0; cc < 128; cc += 9)
        Access::learn (original, cc, cc % 2 == 0 ? "filterCutoff" : "macro2Value");
    original.setPresetInfo ("my sound", "user:/tmp/my sound.xml");
    original.presetDirty = true;
    original.activeView = 3;
    Access::setCanvasDisclosure (original, 1);

    const auto first = save (original);
    VeskandAudioProcessor copy;
    copy.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = save (copy);

    auto firstDocument = documentOf (first);
    auto secondDocument = documentOf (second);
    ASSERT_NE (firstDocument, nullptr);
    ASSERT_NE (secondDocument, nullptr);
    // With false as the second argument the attributes must also come in the same order.
    EXPECT_TRUE (firstDocument->isEquivalentTo (secondDocument.get(), false))
        << firstDocument->toString().substring (0, 400) << "\n---\n" << secondDocument->toString().substring (0, 400);

    // Equal documents are not enough: a value that saving left out would be missing from both. The
    // copy is therefore also compared with the original, item by item.
    for (auto* parameter : original.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        EXPECT_FLOAT_EQ (plainValue (copy, ranged->getParameterID()), plainValue (original, ranged->getParameterID()))
            << ranged->getParameterID();
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (copy.getMacroName (i), original.getMacroName (i));
        EXPECT_EQ (copy.getMacroDestination (i), original.getMacroDestination (i));
        EXPECT_FLOAT_EQ (copy.getMacroDepth (i), original.getMacroDepth (i));
        // Macro slots count from 0 while the parameter ids count from 1, so slot 0 belongs to
        // macro1Value. This checks the live macro value, not just the parameter.
        EXPECT_FLOAT_EQ (copy.getMacroValue (i), plainValue (original, "macro" + juce::String (i + 1) + "Value"));
    }
    EXPECT_EQ (copy.getPatternLength(), 77);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (copy.getPatternStepNote (i), original.getPatternStepNote (i));
        EXPECT_EQ (copy.getPatternStepFlags (i), original.getPatternStepFlags (i));
        EXPECT_FLOAT_EQ (copy.getPatternStepVelocity (i), original.getPatternStepVelocity (i));
    }
    // Goes through all 128 controllers, so one that was never learned must not turn up in the copy
    // either.
    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ (Access::learnedIndex (copy, cc), Access::learnedIndex (original, cc)) << "cc " << cc;
    EXPECT_EQ (copy.getPresetName(), "my sound");
    EXPECT_EQ (copy.getPresetSource(), "user:/tmp/my sound.xml");
    EXPECT_TRUE (copy.presetDirty.load());
    EXPECT_EQ (copy.activeView.load(), 3);
    EXPECT_EQ (Access::canvasDisclosure (copy), 1);
    // A load that succeeds leaves a reset pending. The broken-blob test uses the same flag to see
    // that a refused load did not get that far.
    EXPECT_TRUE (Access::takeResetPending (copy));
}

// A host may leave any normalised value on any parameter: 0.22 on a toggle, a value between two
// choices or two steps. A loaded state or preset must put every parameter on exactly the normalised
// form of its stored value, also where the stored value is the same toggle position, choice or step
// as the host's in-between value, and the host must hear that value.
TEST (StateBlob, LoadsPutEveryKindOfParameterOnExactlyItsStoredValue)
{
    // Plays the host's part and keeps the last value heard for each parameter index. A later
    // notification replaces an earlier one, so the check is on what the host ends up with.
    struct Heard : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { values[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, float> values;
    };
    struct Case { const char* id; const char* kind; };
    const Case cases[] = {
        { "syncOsc1", "toggle stored off" },
        { "limiterEnable", "toggle stored on" },
        { "osc1Wave", "choice of eleven" },
        { "filterModel", "choice of five" },
        { "octave", "choice stored in the middle" },
        { "osc1Semitone", "stepped number" },
        { "filterCutoff", "continuous number" },
    };

    for (const auto& c : cases)
    {
        for (const auto viaPreset : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.id << ", " << c.kind << (viaPreset ? ", preset" : ", state"));
            VeskandAudioProcessor p;
            auto* parameter = p.apvts.getParameter (c.id);
            ASSERT_NE (parameter, nullptr);
            // On a fresh processor this is the default. The state and the preset are both taken
            // now, before the host's in-between value is set.
            const auto stored = parameter->getValue();
            const auto state = save (p);
            const auto preset = p.buildPresetTree();

            // a quarter of a step away, towards the middle: the same position in plain terms
            const auto& range = parameter->getNormalisableRange();
            // Normalised size of one step. A toggle has interval 1 over the range 0 to 1, so the
            // step is 1 and the in-between value is 0.25 when off or 0.75 when on. A continuous
            // parameter has no steps; 0.4 makes it move by 0.1.
            const auto step = range.interval > 0.0f ? range.interval / (range.end - range.start) : 0.4f;
            // Moving towards the middle keeps the result inside 0..1 even when the stored value
            // sits at an end.
            const auto inBetween = stored + (stored < 0.5f ? 0.25f : -0.25f) * step;
            parameter->setValueNotifyingHost (inBetween);
            if (range.interval > 0.0f)
            {
                // Guards the test's own premise: in plain units the in-between value must equal
                // the stored one. Otherwise a load that compares plain values and skips equal ones
                // would not be caught.
                ASSERT_EQ (parameter->convertFrom0to1 (inBetween), parameter->convertFrom0to1 (stored));
            }

            Heard host;
            // Added after the in-between value was set, so the map holds only what the load itself
            // announces.
            p.addListener (&host);
            if (viaPreset)
                p.applyPresetTree (*preset);
            else
                p.setStateInformation (state.getData(), (int) state.getSize());
            p.removeListener (&host);

            // Compared exactly and in normalised form, because the plain values were already equal
            // before the load.
            EXPECT_EQ (parameter->getValue(), stored);
            // No entry for the index means the load changed the parameter, or left it alone,
            // without telling the host.
            const auto heard = host.values.find (parameter->getParameterIndex());
            EXPECT_TRUE (heard != host.values.end() && heard->second == stored)
                << "the host heard " << (heard == host.values.end() ? juce::String ("nothing") : juce::String (heard->second));
        }
    }
}

TEST (StateBlob, RepeatedRoundTripsKeepExactlyOneOfEachOwnElement)
{
    VeskandAudioProcessor p;
    Access::learn (p, 7, "drive");
    // If a load kept an old element in the state and the next save added another, the copies would
    // pile up with the rounds.
    for (int round = 0; round < 4; ++round)
    {
        const auto block = save (p);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }
    auto document = documentOf (save (p));
    ASSERT_NE (document, nullptr);
    for (auto* tag : { "MIDILEARN", "UISTATE", "MACROS", "PATTERN" })
        EXPECT_EQ (countChildren (*document, tag), 1) << tag;
    EXPECT_EQ (document->getIntAttribute ("veskandStateVersion"), 2);
    EXPECT_EQ (Access::learnedIndex (p, 7), p.findParameterIndex ("drive"));
}

TEST (StateBlob, WithoutLearnedControllersThereIsNoMidiLearnElement)
{
    VeskandAudioProcessor p;
    auto document = documentOf (save (p));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (countChildren (*document, "MIDILEARN"), 0);
    EXPECT_EQ (countChildren (*document, "UISTATE"), 1);
    // an empty pattern still says how long it is
    auto* pattern = document->getChildByName ("PATTERN");
    ASSERT_NE (pattern, nullptr);
    EXPECT_EQ (pattern->getIntAttribute ("stepCount"), 16);
    // An empty pattern writes no STEP elements, so a reader has to take a missing step as empty.
    EXPECT_EQ (pattern->getNumChildElements(), 0);
}

TEST (StateBlob, MigratesVersionZeroSwitchesIntoWidthAndMix)
{
    struct Case
    {
        const char* params;
        float stereoWidth, driveMix;
    };
    // The old switches become amounts: stereoMode 1 gives width 0 and mode 0 gives width 1, while
    // driveEnabled carries over as a mix of 0 or 1.
    const Case cases[] = {
        { R"(<PARAM id="stereoMode" value="1"/><PARAM id="driveEnabled" value="0"/>)", 0.0f, 0.0f },
        { R"(<PARAM id="stereoMode" value="0"/><PARAM id="driveEnabled" value="1"/>)", 1.0f, 1.0f },
        // already migrated values stay as they are
        { R"(<PARAM id="stereoMode" value="0"/><PARAM id="stereoWidth" value="0.25"/><PARAM id="driveEnabled" value="0"/><PARAM id="driveMix" value="0.4"/>)",
          0.25f, 0.4f },
    };
    for (const auto& c : cases)
    {
        VeskandAudioProcessor p;
        // The root element has no version attribute, which is what makes the document count as
        // version 0.
        restore (p, juce::String ("<PARAMS>") + c.params + "</PARAMS>");
        EXPECT_NEAR (plainValue (p, "stereoWidth"), c.stereoWidth, 1e-6f) << c.params;
        EXPECT_NEAR (plainValue (p, "driveMix"), c.driveMix, 1e-6f) << c.params;
        auto document = documentOf (save (p));
        // Saving after the migration writes the current version, so the old switches are not
        // converted a second time at the next load.
        EXPECT_EQ (document->getIntAttribute ("veskandStateVersion"), 2);
    }
}

TEST (StateBlob, MigratesVersionOneModulationSlotsIntoFirstTargets)
{
    VeskandAudioProcessor p;
    // Slot 3 has only the old destination and amount, which must move to its first target. Slot 5
    // has both forms, with different values, so the result shows which one won. stereoMode is
    // there to tempt the version-0 step, which would set the width to 1.
    restore (p, R"(<PARAMS veskandStateVersion="1">
                     <PARAM id="mod3Dest" value="7"/><PARAM id="mod3Amount" value="-0.25"/>
                     <PARAM id="mod5Dest" value="2"/><PARAM id="mod5Amount" value="0.5"/>
                     <PARAM id="mod5Target1Dest" value="14"/><PARAM id="mod5Target1Depth" value="0.1"/>
                     <PARAM id="stereoMode" value="0"/>
                   </PARAMS>)");
    EXPECT_EQ (plainValue (p, "mod3Target1Dest"), 7.0f);
    EXPECT_FLOAT_EQ (plainValue (p, "mod3Target1Depth"), -0.25f);
    // targets that already exist win over the old single destination
    EXPECT_EQ (plainValue (p, "mod5Target1Dest"), 14.0f);
    EXPECT_FLOAT_EQ (plainValue (p, "mod5Target1Depth"), 0.1f);
    // the version-0 step does not run for a version-1 document
    EXPECT_EQ (plainValue (p, "stereoWidth"), 0.0f);
}

TEST (StateBlob, NewerVersionsAreLoadedWithoutMigrationButStillSanitised)
{
    VeskandAudioProcessor p;
    restore (p, R"(<PARAMS veskandStateVersion="3">
                     <PARAM id="stereoMode" value="0"/><PARAM id="mod2Dest" value="4"/>
                     <PARAM id="filterReso" value="7"/>
                   </PARAMS>)");
    // Had the older steps run, stereoMode 0 would have given width 1 and mod2Dest 4 would have
    // given target 4. Both parameters stay at 0 instead.
    EXPECT_EQ (plainValue (p, "stereoWidth"), 0.0f);
    EXPECT_EQ (plainValue (p, "mod2Target1Dest"), 0.0f);
    // Clamping does not depend on the version: 7 is cut to the top of the range.
    EXPECT_EQ (plainValue (p, "filterReso"), 1.0f);
    EXPECT_EQ ((int) p.apvts.state.getProperty ("veskandStateVersion"), 3);
}

TEST (StateBlob, SanitisingClampsSnapsAndReplacesNonFiniteValues)
{
    struct Case
    {
        const char* id;
        const char* stored;
        float expected;
    };
    // Finite values outside the range go to the nearer end, while non-finite ones go to the
    // default: infinity on drive gives 0, not the maximum. Rounding halfway cases up means towards
    // positive infinity, so 2.5 becomes 3 but -2.5 becomes -2.
    const Case cases[] = {
        { "filterReso", "1e9", 1.0f },          // 0..1
        { "filterReso", "-3", 0.0f },
        { "osc1Semitone", "2.5", 3.0f },        // halfway rounds up
        { "osc1Semitone", "2.49", 2.0f },
        { "osc1Semitone", "-2.5", -2.0f },
        { "osc1Wave", "12", 9.0f },             // choice: last entry
        { "osc1Wave", "3.6", 4.0f },
        { "filterCutoff", "5", 20.0f },
        { "filterCutoff", "nan", 20000.0f },    // default
        { "drive", "inf", 0.0f },
        { "outputGain", "-inf", -6.0f },
        { "arpOctaves", "1e400", 1.0f },        // overflows to infinity: default
        { "patternRoot", "200", 127.0f },
    };
    for (const auto& c : cases)
    {
        VeskandAudioProcessor p;
        auto tree = juce::ValueTree::fromXml (R"(<PARAMS veskandStateVersion="2"><PARAM id=")" + juce::String (c.id) + R"(" value=")"
                                              + c.stored + R"("/><PARAM id="noSuchParameter" value="nan"/></PARAMS>)");
        // Changes the tree in place. The first check reads the tree directly; the restore further
        // down then shows that the cleaned value also reaches the parameter.
        Access::sanitise (p, tree);
        EXPECT_NEAR ((float) tree.getChild (0).getProperty ("value"), c.expected, 1e-4f) << c.id << " = " << c.stored;
        // ids that name no parameter are carried along untouched
        EXPECT_EQ (tree.getChild (1).getProperty ("value").toString(), "nan");

        restore (p, tree.createXml()->toString());
        // This value has been through the normalised form and back, which can cost a little float
        // precision, hence the wider tolerance.
        EXPECT_NEAR (plainValue (p, c.id), c.expected, 1e-3f) << c.id << " = " << c.stored;
    }
}

TEST (StateBlob, SanitisingLeavesLegalValuesUntouched)
{
    VeskandAudioProcessor p;
    auto tree = juce::ValueTree::fromXml (R"(<PARAMS><PARAM id="filterCutoff" value="1234.5678"/><PARAM id="osc1Semitone" value="-7"/></PARAMS>)");
    Access::sanitise (p, tree);
    // Compared as text, to show that a legal value is not even rewritten. Passing 1234.5678
    // through a float would turn it into about 1234.56775.
    EXPECT_EQ (tree.getChild (0).getProperty ("value").toString(), "1234.5678");
    EXPECT_EQ (tree.getChild (1).getProperty ("value").toString(), "-7");
}

TEST (StateBlob, OwnElementsAreReadDefensively)
{
    VeskandAudioProcessor p;
    // Mixes good entries with ones that are out of range, incomplete, duplicated or not numbers.
    // The bad ones must be dropped or bounded one at a time, without costing the good ones beside
    // them. The loose text near the end is not an element and must not stop the load.
    restore (p, R"(<PARAMS veskandStateVersion="2">
        <MACROS>
          <MACRO index="1" name="FIRST" dest="drive" depth="0.3"/>
          <MACRO index="1" name="SECOND" depth="nan"/>
          <MACRO index="2" depth="-5"/>
          <MACRO index="4" name="NOPE"/>
          <MACRO name="NO INDEX"/>
        </MACROS>
        <PATTERN stepCount="1000">
          <STEP index="0" note="60" tie="1" accent="1" vel="0.5"/>
          <STEP index="1" note="2147483647" vel="nan"/>
          <STEP index="2" note="-4"/>
          <STEP index="128" note="60"/>
          <STEP index="3" note="64" vel="1e30"/>
          <STEP index="-1" note="64"/>
        </PATTERN>
        <MIDILEARN>
          <MAP cc="10" param="filterCutoff"/>
          <MAP cc="128" param="drive"/>
          <MAP cc="-1" param="drive"/>
          <MAP cc="11" param="noSuchParameter"/>
          <MAP param="drive"/>
        </MIDILEARN>
        <UISTATE presetName="x" activeView="99" canvasDisclosure="-7" presetDirty="1"/>
        stray text a hand edit left behind
        <PARAM id="drive">also text</PARAM>
      </PARAMS>)");

    // a later MACRO of the same index wins; missing or broken attributes keep what the slot had
    EXPECT_EQ (p.getMacroName (1), "SECOND");
    // The second entry for slot 1 has no destination and a depth that is not a number, so both
    // stay as the first entry set them.
    EXPECT_EQ (p.getMacroDestination (1), "drive");
    EXPECT_FLOAT_EQ (p.getMacroDepth (1), 0.3f);
    EXPECT_EQ (p.getMacroName (2), "WEIGHT");
    // A finite depth is clamped, here from -5 to -1.
    EXPECT_FLOAT_EQ (p.getMacroDepth (2), -1.0f);
    // The entry without an index must not be taken for index 0, which would have renamed this
    // macro.
    EXPECT_EQ (p.getMacroName (0), "GROW");
    // Index 4 is dropped, not clamped to the last slot.
    EXPECT_EQ (p.getMacroName (3), "AIR");

    EXPECT_EQ (p.getPatternLength(), 128);
    EXPECT_EQ (p.getPatternStepNote (0), 60);
    // Tie and accent are one bit each, so a step with both reads 3.
    EXPECT_EQ (p.getPatternStepFlags (0), 3);
    EXPECT_FLOAT_EQ (p.getPatternStepVelocity (0), 0.5f);
    EXPECT_GT (p.getPatternStepNote (1), 127); // stored above the keyboard, but bounded
    EXPECT_LT (p.getPatternStepNote (1), 1000);
    // A velocity that is not a number falls back to the default of 0.72, whereas 1e30 on step 3 is
    // clamped to 1.
    EXPECT_FLOAT_EQ (p.getPatternStepVelocity (1), 0.72f);
    // Negative notes all mean an empty step and are stored as -1.
    EXPECT_EQ (p.getPatternStepNote (2), -1);
    EXPECT_FLOAT_EQ (p.getPatternStepVelocity (3), 1.0f);
    // Covers step 127 as well: the entry with index 128 must not have been clamped onto it.
    for (int i = 4; i < 128; ++i)
        EXPECT_EQ (p.getPatternStepNote (i), -1) << i;

    EXPECT_EQ (Access::learnedIndex (p, 10), p.findParameterIndex ("filterCutoff"));
    int learned = 0;
    for (int cc = 0; cc < 128; ++cc)
        learned += Access::learnedIndex (p, cc) >= 0 ? 1 : 0;
    // Only controller 10 is left. Numbers outside 0 to 127, an unknown parameter and a missing
    // controller number each drop their entry.
    EXPECT_EQ (learned, 1);

    // View state is clamped like the rest: 99 becomes 4, and the disclosure of -7 becomes 0.
    EXPECT_EQ (p.activeView.load(), 4);
    EXPECT_EQ (Access::canvasDisclosure (p), 0);
    EXPECT_TRUE (p.presetDirty.load());
}

TEST (StateBlob, MissingOwnElementsFallBackToTheirDefaults)
{
    VeskandAudioProcessor p;
    // Moves each kind of state away from its default first, so that the checks below can tell a
    // reset from a value that was simply never touched.
    p.setMacroName (0, "CHANGED");
    p.setPatternStep (5, 70, false, false, 0.9f);
    p.setPatternLength (32);
    p.setPresetInfo ("something", "factory:x.xml");
    p.activeView = 2;
    Access::learn (p, 1, "drive");

    // Loading replaces the whole instrument and does not merge: what the document leaves out must
    // not survive from before.
    restore (p, R"(<PARAMS><PARAM id="drive" value="0"/></PARAMS>)");

    EXPECT_EQ (p.getMacroName (0), "GROW");
    EXPECT_EQ (p.getMacroDestination (2), "filterCutoff");
    EXPECT_EQ (p.getPatternLength(), 16);
    EXPECT_EQ (p.getPatternStepNote (5), -1);
    EXPECT_EQ (p.getPresetName(), "");
    EXPECT_EQ (p.getPresetSource(), "");
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_EQ (p.activeView.load(), 0);
    EXPECT_EQ (Access::learnedIndex (p, 1), -1);
    // every parameter the document does not name is at its default
    EXPECT_FLOAT_EQ (plainValue (p, "filterCutoff"), 20000.0f);
}

TEST (StateBlob, RestoredMacroValuesAreLiveAndMarkedForTheAudioThread)
{
    VeskandAudioProcessor p;
    restore (p, R"(<PARAMS><PARAM id="macro2Value" value="0.75"/><PARAM id="macro4Value" value="nan"/></PARAMS>)");
    // macro2Value feeds slot 1, because slots count from 0.
    EXPECT_FLOAT_EQ (p.getMacroValue (1), 0.75f);
    EXPECT_TRUE (Access::macroTouched (p, 1));
    // The value that is not a number became the default, and this slot is not marked as touched;
    // neither is slot 0, which the document does not name.
    EXPECT_FLOAT_EQ (p.getMacroValue (3), 0.0f);
    EXPECT_FALSE (Access::macroTouched (p, 3));
    EXPECT_FALSE (Access::macroTouched (p, 0));
}

TEST (StateBlob, RestoringDoesNotMarkThePresetEditedOrLeaveUndoSteps)
{
    VeskandAudioProcessor p;
    // An ordinary edit before the load, so there is something for the load to clear away.
    p.apvts.getParameter ("drive")->setValueNotifyingHost (0.7f);
    restore (p, R"(<PARAMS><PARAM id="drive" value="3"/><UISTATE presetDirty="0"/></PARAMS>)");
    EXPECT_FALSE (p.presetDirty.load());
    // Neither the load's own parameter changes nor the edit before it may remain as an undo step.
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FLOAT_EQ (plainValue (p, "drive"), 3.0f);
}

TEST (StateBlob, BrokenBlobsChangeNothingAndCrashNothing)
{
    VeskandAudioProcessor p;
    p.apvts.getParameter ("drive")->setValueNotifyingHost (0.5f);
    p.setPresetInfo ("kept", "factory:kept.xml");
    const auto before = save (p);
    // The flag has to be clear at the start, or the checks in the loop would say nothing about the
    // blobs.
    ASSERT_TRUE (Access::takeResetPending (p) == false);

    std::vector<juce::MemoryBlock> blobs;
    blobs.emplace_back(); // empty
    {
        juce::MemoryBlock garbage (4096);
        juce::Random random (7);
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        blobs.push_back (garbage);
    }
    // The header takes 8 bytes, so 6 bytes hold the marker but only half of the length.
    blobs.emplace_back (before.getData(), 6);                        // header cut short
    blobs.emplace_back (before.getData(), before.getSize() / 2);     // XML cut in half
    {
        // Bytes 4 to 7 hold the length. It now claims 2147483647 bytes while 40 are cut off the
        // end, so a reader that trusts it would run far past the block.
        auto lying = before; // claims far more text than it holds
        *reinterpret_cast<juce::uint32*> (static_cast<char*> (lying.getData()) + 4) = 0x7fffffff;
        lying.setSize (lying.getSize() - 40);
        blobs.push_back (lying);
    }
    {
        juce::MemoryBlock notXml;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), notXml);
        // keep the header, replace the text with something that does not parse
        notXml.setSize (8);
        // These six bytes follow the 8-byte header, and the length field is then set to 6, so the
        // wrapper is consistent and only the XML is wrong.
        notXml.append ("<<<>>>", 6);
        *reinterpret_cast<juce::uint32*> (static_cast<char*> (notXml.getData()) + 4) = 6;
        blobs.push_back (notXml);
    }
    {
        juce::MemoryBlock enormous (16 * 1024 * 1024, true); // zeros: no header
        blobs.push_back (enormous);
    }
    // well-formed but absurdly deep: must be refused quickly, not ground through
    blobs.push_back (deeplyNestedBlob (20000));

    // One processor takes all the blobs in turn, so a change that any of them left behind would
    // show in the byte comparison.
    for (size_t i = 0; i < blobs.size(); ++i)
    {
        const auto& blob = blobs[i];
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FALSE (Access::takeResetPending (p)) << "blob " << i;
        EXPECT_TRUE (save (p) == before) << "blob " << i;
    }
    // A null pointer with a positive size, and a good pointer with a negative size, must both be
    // turned away before any data is read.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (before.getData(), -5);
    EXPECT_TRUE (save (p) == before);
}

TEST (StateBlob, ADeepDocumentIsRefusedEvenOnASmallStack)
{
    // hosts restore state on threads of their own, whose stacks may be far smaller than the main one
    VeskandAudioProcessor p;
    const auto before = save (p);
    const auto nested = deeplyNestedBlob (20000);

    // The stack is 256 KiB, or 262144 bytes. Over 20000 levels that leaves about 13 bytes a level,
    // so a parser that calls itself once per level would overflow it.
    struct Loader : juce::Thread
    {
        Loader (VeskandAudioProcessor& processor, const juce::MemoryBlock& blob)
            : juce::Thread ("state loader", 256 * 1024), p (processor), data (blob) {}
        void run() override { p.setStateInformation (data.getData(), (int) data.getSize()); }
        // The thread keeps references, not copies, so the processor and the blob must outlive it.
        // Both are declared before the loader.
        VeskandAudioProcessor& p;
        const juce::MemoryBlock& data;
    } loader (p, nested);
    ASSERT_TRUE (loader.startThread());
    // Waits up to ten seconds. The thread must have finished before the processor is saved again
    // below, or the two would use it at the same time.
    ASSERT_TRUE (loader.waitForThreadToExit (10000));
    EXPECT_TRUE (save (p) == before);
}

} // namespace state_blob_tests
