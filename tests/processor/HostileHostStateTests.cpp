// States a host may hand over that are crafted, damaged, of the wrong types or of another program:
// none may crash, hang or change the sound unless it is a state of ours, and a refused one is
// reported once, for the editor, and logged.
#include "processor/StateTestAccess.h"
#include "support/HostileInput.h"
#include "support/JuceAssertionLogger.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hostile_host_state_tests
{

using Access = VeskandStateTestAccess;
namespace hostile = veskand::test::hostile;

namespace
{
juce::MemoryBlock save (VeskandAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::String documentText (const juce::MemoryBlock& state)
{
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())->toString();
}

// An instrument far from its defaults in every part a state holds.
void makeItsOwn (VeskandAudioProcessor& p)
{
    juce::Random random (46);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    p.setMacroName (2, "MINE");
    p.setPatternStep (7, 45, true, true, 0.3f);
    p.setPatternLength (24);
    Access::learn (p, 21, "filterCutoff");
    p.setPresetInfo ("my own", "user:/somewhere/my own.xml");
    p.activeView = 3;
}

// Restores on a thread with a stack far smaller than the main one, as a host's may be.
void restoreOnASmallStack (VeskandAudioProcessor& p, const juce::MemoryBlock& blob)
{
    struct Loader : juce::Thread
    {
        Loader (VeskandAudioProcessor& processor, const juce::MemoryBlock& b) : juce::Thread ("state loader", 256 * 1024), p (processor), blob (b) {}
        void run() override { p.setStateInformation (blob.getData(), (int) blob.getSize()); }
        VeskandAudioProcessor& p;
        const juce::MemoryBlock& blob;
    } loader (p, blob);
    ASSERT_TRUE (loader.startThread());
    ASSERT_TRUE (loader.waitForThreadToExit (60000));
}

int loggedRefusals()
{
    int n = 0;
    for (const auto& line : veskand::test::JuceAssertionLogger::instance().messages())
        n += line.startsWith ("state: not loaded: ") ? 1 : 0;
    return n;
}

// Every parameter on a value of its own range, and the parts a state holds within theirs.
void expectEverythingWithinRange (VeskandAudioProcessor& p, const std::string& what)
{
    for (auto* parameter : p.getParameters())
    {
        const auto value = parameter->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << what << ": " << parameter->getName (64) << " " << value;
    }
    EXPECT_TRUE (p.getPatternLength() >= 1 && p.getPatternLength() <= 128) << what;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (std::abs (p.getMacroDepth (i)) <= 1.0f) << what;
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE (p.getPatternStepVelocity (i) >= 0.0f && p.getPatternStepVelocity (i) <= 1.0f) << what;
    EXPECT_TRUE (p.activeView.load() >= 0 && p.activeView.load() <= 4) << what;
}
} // namespace

TEST (HostileHostState, EveryHostileDocumentIsRefusedAndChangesNothing)
{
    VeskandAudioProcessor p;
    makeItsOwn (p);
    const auto before = save (p);
    Access::takeResetPending (p);

    for (const auto& c : hostile::xmlDocuments())
    {
        if (c.name.rfind ("100,000 duplicate", 0) == 0)
            continue; // a state of ours: see below
        const auto refusalsBefore = loggedRefusals();
        restoreOnASmallStack (p, hostile::binaryState (c.bytes));
        EXPECT_TRUE (save (p) == before) << c.name;
        EXPECT_FALSE (Access::takeResetPending (p)) << c.name;
        EXPECT_TRUE (p.takeStateLoadProblem().startsWith ("The state the host handed over could not be loaded: ")) << c.name;
        EXPECT_EQ (loggedRefusals(), refusalsBefore + 1) << c.name;
    }
    EXPECT_EQ (p.takeStateLoadProblem(), juce::String());
}

TEST (HostileHostState, ARealStateCutShortChangesNothing)
{
    VeskandAudioProcessor p;
    makeItsOwn (p);
    const auto before = save (p);
    const auto text = documentText (before);
    const juce::MemoryBlock textBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

    auto cuts = hostile::truncations (before);                 // the blob itself, header and all
    for (auto& cut : hostile::truncations (textBytes))         // the text, in a header that fits it
        cuts.push_back ({ "text " + cut.name, hostile::binaryState (cut.bytes) });
    for (const auto& cut : cuts)
    {
        p.setStateInformation (cut.bytes.getData(), (int) cut.bytes.getSize());
        EXPECT_TRUE (save (p) == before) << cut.name;
        EXPECT_FALSE (Access::takeResetPending (p)) << cut.name;
        EXPECT_TRUE (p.takeStateLoadProblem().isNotEmpty()) << cut.name;
    }
}

TEST (HostileHostState, ValuesOfTheWrongTypeLoadWithinRangeOrAreRefused)
{
    VeskandAudioProcessor source;
    makeItsOwn (source);
    const auto text = documentText (save (source));

    const auto cases = hostile::wrongTypes (text);
    ASSERT_GT (cases.size(), 100u);
    VeskandAudioProcessor p, copy;
    makeItsOwn (p);
    const auto own = save (p);
    for (const auto& c : cases)
    {
        p.setStateInformation (own.getData(), (int) own.getSize());
        const auto before = save (p);
        const auto blob = hostile::binaryState (c.bytes);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        if (p.takeStateLoadProblem().isNotEmpty())
        {
            EXPECT_TRUE (save (p) == before) << c.name; // no id names a parameter any more
        }
        else
        {
            expectEverythingWithinRange (p, c.name);
        }
        // and what it saves now reads back
        const auto again = save (p);
        copy.setStateInformation (again.getData(), (int) again.getSize());
        EXPECT_EQ (copy.takeStateLoadProblem(), juce::String()) << c.name;
    }
}

TEST (HostileHostState, AStateThatIsNotOursIsRefusedReportedOnceAndLogged)
{
    struct Case
    {
        const char* document;
        const char* reason;
    };
    const Case cases[] = {
        { "<Session><Track/></Session>", "it is a <Session> document, not a sound of this instrument" },
        { "<MyOtherSynth/>", "it is a <MyOtherSynth> document" },
        { "<Session><PARAM id=\"drive\" value=\"3\"/></Session>", "it is a <Session> document" },
        { "<params><PARAM id=\"drive\" value=\"3\"/></params>", "it is a <params> document" },
        { "<PARAMS/>", "it holds none of this instrument's parameters" },
        { "<PARAMS veskandStateVersion=\"2\"><UISTATE presetName=\"theirs\"/></PARAMS>", "it holds none of this instrument's parameters" },
        { "<PARAMS><PARAM id=\"noSuchParameter\" value=\"1\"/><PARAM value=\"1\"/></PARAMS>", "it holds none" },
    };
    for (const auto& c : cases)
    {
        VeskandAudioProcessor p;
        makeItsOwn (p);
        const auto before = save (p);
        Access::takeResetPending (p);
        const auto refusalsBefore = loggedRefusals();

        const auto blob = hostile::binaryState (juce::String (c.document));
        p.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_TRUE (save (p) == before) << c.document;
        EXPECT_EQ (p.getPresetName(), "my own") << c.document;
        EXPECT_FALSE (Access::takeResetPending (p)) << c.document;
        EXPECT_EQ (loggedRefusals(), refusalsBefore + 1) << c.document;
        const auto problem = p.takeStateLoadProblem();
        EXPECT_TRUE (problem.contains (c.reason)) << c.document << ": " << problem;
        EXPECT_TRUE (problem.endsWith ("The sound was not changed.")) << problem;
        EXPECT_EQ (p.takeStateLoadProblem(), juce::String()) << "reported once";
    }

    // a state of ours that only an older version wrote, naming nothing but what it migrates from
    VeskandAudioProcessor p;
    const auto old = hostile::binaryState (juce::String (R"(<PARAMS><PARAM id="stereoMode" value="1"/></PARAMS>)"));
    p.setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_EQ (p.takeStateLoadProblem(), juce::String());
    EXPECT_FLOAT_EQ (p.apvts.getParameter ("stereoWidth")->convertFrom0to1 (p.apvts.getParameter ("stereoWidth")->getValue()), 0.0f);
}

TEST (HostileHostState, APresetTreeThatIsNotOursIsRefusedWithItsReason)
{
    const std::pair<const char*, const char*> cases[] = {
        { "<Session><Track/></Session>", "it is a <Session> document" },
        { "<PARAMS/>", "it holds none of this instrument's parameters" },
        { "<PARAMS><PARAM id=\"nothingOfOurs\" value=\"2\"/></PARAMS>", "it holds none" },
    };
    for (const auto& [document, reason] : cases)
    {
        VeskandAudioProcessor p;
        makeItsOwn (p);
        const auto before = save (p);
        juce::String why;
        EXPECT_FALSE (p.applyPresetTree (*juce::parseXML (juce::String (document)), &why)) << document;
        EXPECT_TRUE (why.contains (reason)) << document << ": " << why;
        EXPECT_TRUE (save (p) == before) << document;
        EXPECT_FALSE (p.applyPresetTree (*juce::parseXML (juce::String (document)))) << "without asking why";
    }
}

// The parameter tree connects a parameter to the last entry naming it, of whatever element; every
// other one is dropped before anything looks entries up one by one, so a flood of them loads in
// time linear in its size. The restore reads the first macros, pattern, learn map and view state.
// A name of any length, pasted into a macro or read from a file, must not make the state the host
// keeps one the instrument refuses to take back (escaped quotes cost the reader the most).
TEST (HostileHostState, NamesOfAnyLengthSaveAStateThatReadsBack)
{
    const auto flood = juce::String::repeatedString ("\"", 100000);
    VeskandAudioProcessor p;
    p.setMacroName (1, flood);
    p.setPresetInfo (flood, "user:/somewhere/" + flood + ".xml");

    VeskandAudioProcessor restored;
    const auto state = save (p);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.takeStateLoadProblem(), juce::String());
    EXPECT_EQ (restored.getMacroName (1), flood.substring (0, 256));
    EXPECT_EQ (restored.getPresetName(), flood.substring (0, 256));

    // and a crafted state's names are kept to the same length
    auto tree = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()));
    tree.getChildWithName ("UISTATE").setProperty ("presetName", juce::String::repeatedString ("n", 5000), nullptr);
    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), crafted);
    restored.setStateInformation (crafted.getData(), (int) crafted.getSize());
    EXPECT_EQ (restored.getPresetName().length(), 256);
}

TEST (HostileHostState, RepeatedEntriesKeepTheLastOfEachIdAndOnlyThat)
{
    std::string text = R"(<PARAMS veskandStateVersion="2"><PARAM id="drive" value="3"/><PARAM id="stereoMode" value="1"/>)"
                       R"(<MACROS id="m"><MACRO index="0" name="FIRST"/></MACROS>)";
    for (int i = 0; i < 100000; ++i)
        text += R"(<PARAM id="drive" value="5"/><PARAM id="stereoMode" value="0"/>)";
    text += R"(<PARAM id="filterCutoff" value="500"/><PARAM id="drive" value="7"/><PARAM id="filterCutoff" value="900"/>)"
            R"(<MACROS id="m"><MACRO index="0" name="LAST"/></MACROS></PARAMS>)";
    VeskandAudioProcessor p;
    const auto blob = hostile::binaryState (juce::String (text));
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (p.takeStateLoadProblem(), juce::String());
    const auto plain = [&p] (const char* id) { return p.apvts.getParameter (id)->convertFrom0to1 (p.apvts.getParameter (id)->getValue()); };
    EXPECT_FLOAT_EQ (plain ("drive"), 7.0f);
    EXPECT_NEAR (plain ("filterCutoff"), 900.0f, 0.01f);
    EXPECT_EQ (p.getMacroName (0), "FIRST");

    const auto state = save (p);
    const auto saved = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (saved, nullptr);
    std::map<juce::String, int> entries;
    for (auto* child : saved->getChildIterator())
        if (child->hasAttribute ("id"))
            ++entries[child->getStringAttribute ("id")];
    for (const auto& [id, count] : entries)
        EXPECT_EQ (count, 1) << id;
    EXPECT_EQ (entries.count ("stereoMode"), 1u); // entries naming nothing still travel along, once

    // what JUCE's parameter tree makes of the same document, duplicates and all
    VeskandAudioProcessor plainTree;
    plainTree.apvts.replaceState (juce::ValueTree::fromXml (R"(<PARAMS><PARAM id="drive" value="3"/><PARAM id="drive" value="7"/></PARAMS>)"));
    EXPECT_FLOAT_EQ (plainTree.apvts.getParameter ("drive")->convertFrom0to1 (plainTree.apvts.getParameter ("drive")->getValue()), 7.0f);
}

} // namespace hostile_host_state_tests
