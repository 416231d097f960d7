// User preset files and host states that are crafted, damaged or of the wrong types, as the editor
// meets them: reading, scanning and loading them crash nothing, change nothing unless they are a
// sound of ours, and say why; a host state the processor refused is shown once in the editor.
#include "processor/VeskandAudioProcessor.h"
#include "support/HostileInput.h"
#include "ui/EditorActions.h"
#include "ui/PresetFileReader.h"
#include "ui/support/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hostile_user_preset_tests
{

using veskand::ui::EditorActions;
namespace hostile = veskand::test::hostile;

namespace
{
juce::MemoryBlock stateOf (VeskandAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Reads on a thread whose stack is far smaller than the message thread's.
veskand::ui::PresetFileDocument readOnASmallStack (const juce::File& file)
{
    struct Reader : juce::Thread
    {
        explicit Reader (const juce::File& f) : juce::Thread ("preset reader", 256 * 1024), file (f) {}
        void run() override { read = veskand::ui::readPresetFile (file); }
        juce::File file;
        veskand::ui::PresetFileDocument read;
    } reader (file);
    EXPECT_TRUE (reader.startThread());
    EXPECT_TRUE (reader.waitForThreadToExit (60000));
    return std::move (reader.read);
}

int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}

} // namespace

struct HostileUserPresetFiles : ::testing::Test
{
    veskand::test::ScopedSettingsHome home { true };
    VeskandAudioProcessor processor;
    EditorActions actions { processor };

    HostileUserPresetFiles()
    {
        EditorActions::userPresetFolder().createDirectory();
        juce::Random random (46);
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        processor.setPresetInfo ("my own", "user:/somewhere/my own.xml");
    }

    juce::File folder() const { return EditorActions::userPresetFolder(); }
};

TEST_F (HostileUserPresetFiles, EveryHostileFileIsRefusedWithItsReasonOrReadShallow)
{
    for (const auto& c : hostile::xmlDocuments())
    {
        const auto file = hostile::writeCase (folder(), c, ".xml");
        const auto read = readOnASmallStack (file);
        if (read.root != nullptr)
        {
            EXPECT_LE (depthOf (*read.root), 64) << c.name;
        }
        else
        {
            EXPECT_TRUE (read.problem.startsWith ("The file " + file.getFileName() + " ")) << c.name << ": " << read.problem;
        }
        file.deleteFile();
    }
}

// What a user preset file of each kind does when the user loads it: refused with a message, the
// sound, its name and source untouched; or, a sound of ours, loaded within every range.
TEST_F (HostileUserPresetFiles, LoadingAHostileFileChangesNothingAndSaysWhy)
{
    auto before = stateOf (processor);
    for (const auto& c : hostile::xmlDocuments())
    {
        const auto file = hostile::writeCase (folder(), c, ".xml");
        const auto result = actions.loadUserPresetFile (file);
        if (result.wasOk())
        {
            // a sound of ours for all its damage (text that is not UTF-8 is read as Windows-1252)
            for (auto* parameter : processor.getParameters())
                EXPECT_TRUE (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f)
                    << c.name << ": " << parameter->getName (64);
            processor.setStateInformation (before.getData(), (int) before.getSize());
            before = stateOf (processor);
        }
        else
        {
            EXPECT_TRUE (result.getErrorMessage().contains (file.getFileName())) << c.name << ": " << result.getErrorMessage();
        }
        EXPECT_TRUE (stateOf (processor) == before) << c.name;
        file.deleteFile();
    }
}

TEST_F (HostileUserPresetFiles, ARealPresetCutShortIsRefusedAndOfTheWrongTypesLoadsWithinRange)
{
    ASSERT_TRUE (actions.saveUserPreset ("real one").wasOk());
    const auto real = EditorActions::userPresetFileFor ("real one");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (real.loadFileAsData (bytes));
    const auto before = stateOf (processor);

    for (const auto& cut : hostile::truncations (bytes))
    {
        const auto file = hostile::writeCase (folder(), cut, ".xml");
        EXPECT_TRUE (actions.loadUserPresetFile (file).failed()) << cut.name;
        EXPECT_TRUE (stateOf (processor) == before) << cut.name;
        file.deleteFile();
    }

    for (const auto& c : hostile::wrongTypes (real.loadFileAsString()))
    {
        const auto file = hostile::writeCase (folder(), c, ".xml");
        if (actions.loadUserPresetFile (file).wasOk())
        {
            for (auto* parameter : processor.getParameters())
                ASSERT_TRUE (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f)
                    << c.name << ": " << parameter->getName (64);
        }
        file.deleteFile();
    }
}

// The editor scans the user folder as it opens: a file there nested 90,000 levels deep through
// attributes holding "/>" took the standalone down at every start.
TEST_F (HostileUserPresetFiles, TheEditorOpensOverAUserFolderFullOfHostileFiles)
{
    for (const auto& c : hostile::xmlDocuments())
        hostile::writeCase (folder(), c, ".xml");
    const auto before = stateOf (processor);
    auto editor = std::make_unique<veskand::ui::Editor> (processor);
    editor->showProblem = [] (const juce::String&, const juce::String&) {};
    editor->tick();
    editor.reset();
    EXPECT_TRUE (stateOf (processor) == before);
}

using HostileHostStateInTheEditor = veskand::test::EditorFixture;

TEST_F (HostileHostStateInTheEditor, ARefusedStateIsShownOnceWhenTheEditorIsOrNextOpens)
{
    std::vector<std::pair<juce::String, juce::String>> shown;
    const auto foreign = hostile::binaryState (juce::String ("<Session><Track/></Session>"));

    // refused with no editor open: shown when one opens, once
    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    open().showProblem = [&shown] (const juce::String& title, const juce::String& message) { shown.emplace_back (title, message); };
    editor->tick();
    editor->tick();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].first, "Preset not loaded");
    EXPECT_TRUE (shown[0].second.contains ("<Session>")) << shown[0].second;

    // refused while it is open: shown at its next tick
    const auto damaged = hostile::binaryState (juce::String ("<PARAMS><PARAM id=\"drive\""));
    processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    editor->tick();
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_TRUE (shown[1].second.contains ("not valid XML")) << shown[1].second;

    // a state of ours says nothing
    const auto good = stateOf (processor);
    processor.setStateInformation (good.getData(), (int) good.getSize());
    editor->tick();
    EXPECT_EQ (shown.size(), 2u);

    // nor does opening the editor again
    close();
    open().showProblem = [&shown] (const juce::String& title, const juce::String& message) { shown.emplace_back (title, message); };
    editor->tick();
    EXPECT_EQ (shown.size(), 2u);
}

} // namespace hostile_user_preset_tests
