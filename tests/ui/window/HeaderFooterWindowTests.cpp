// The whole editor in a real window, played with real pointer and key events: stepping through the
// factory library with the header's arrows, the edited mark, undo and redo from the workflow
// menu, saving from the preset menu, the footer's page buttons and macro dials, and the audio
// readout while the processor plays.
#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/Editor.h"
#include "ui/support/EditorWindow.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/widgets/Knob.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace header_footer_window_tests
{

using veskand::test::GestureLog;
using veskand::test::alertButton;
using veskand::test::openAlert;
using veskand::ui::Editor;
using veskand::ui::MainPage;
using varrin::test::FakeInput;

namespace
{
// Tests cast this to FakeInput::Key to move down an open menu one row per tap; Return then picks
// the row.
constexpr unsigned long downKey = 0xff54;

// GoogleTest builds a new fixture object for each test, so no test may count on a preset or page
// that an earlier one left selected.
class EditorWindow : public veskand::test::EditorWindowFixture
{
protected:
    // Opens the workflow menu with the pointer and clicks one of its items.
    void pickWorkflowItem (const juce::String& text)
    {
        // The menu is built before pickMenuItem starts, so the text has to match an item as the
        // menu stands before the click.
        pickMenuItem (editor->getHeader().getMenuButton(), { 22, 22 }, editor->buildWorkflowMenu(), text);
    }

    // The text the header shows, edited mark included. The processor's own name never gains the "
    // *" in these tests, so comparing the two tells a marked preset from an unmarked one.
    juce::String shownName() { return editor->getHeader().getNavigator().getPresetName(); }
};
} // namespace

TEST_F (EditorWindow, TheArrowsStepThroughTheWholeLibraryInCatalogueOrderAndStopAtItsEnds)
{
    // The count is fixed at 128 because the position text and the last index checked below are
    // written out with that number. A library of another size stops the test here.
    const auto entries = editor->getCatalogue().getAllEntries();
    ASSERT_EQ (entries.size(), 128u);
    auto& navigator = editor->getHeader().getNavigator();
    // The point is in the previous button's own coordinates but is used for both arrows, so the
    // next button has to cover that point as well.
    const auto arrowCentre = navigator.getPreviousButton().getLocalBounds().getCentre();

    // to the first entry from wherever the editor opened
    while (editor->getCatalogueIndex() > 1)
        input.click (navigator.getPreviousButton(), arrowCentre);
    // One click more than the way to the first entry needs. An index still at 1 rules out a wrap
    // to 128, and the loop below counts from this position.
    input.click (navigator.getPreviousButton(), arrowCentre);
    ASSERT_EQ (editor->getCatalogueIndex(), 1) << "previous on the first entry stays there";

    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The first entry is already loaded, so its round only checks. The other 127 rounds click
        // once each, and i = 127 ends on index 128.
        if (i > 0)
            input.click (navigator.getNextButton(), arrowCentre);
        const auto& entry = *entries[i];
        ASSERT_EQ (editor->getCatalogueIndex(), (int) i + 1);
        // The source comes from the processor while the name and position come from the header, so
        // a header that moves on without loading the preset fails here.
        EXPECT_EQ (processor.getPresetSource(), "factory:" + entry.xml) << i;
        EXPECT_EQ (shownName(), entry.displayName) << i;
        // The index is padded to two digits and no further: "01 / 128", then "10 / 128", then "100
        // / 128".
        EXPECT_EQ (navigator.positionText(), juce::String::formatted ("%02d / %02d", (int) i + 1, 128)) << i;
    }

    // an edit to the last entry, then next: the last entry loads again, no wrap to the first
    processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.8f);
    input.click (navigator.getNextButton(), arrowCentre);
    // An index of 128 would also hold if the click did nothing, so the dirty flag is checked as
    // well.
    EXPECT_EQ (editor->getCatalogueIndex(), 128);
    EXPECT_EQ (processor.getPresetSource(), "factory:" + entries.back()->xml);
    EXPECT_FALSE (processor.presetDirty.load()) << "the edit was replaced by the reloaded entry";
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST_F (EditorWindow, TheNameCarriesTheEditedMarkUntilThePresetIsSaved)
{
    editor->selectFactoryPreset (3);
    const auto name = processor.getPresetName();
    // The name has to start without the mark, or the wait after the drag could pass on an older
    // edit.
    ASSERT_EQ (shownName(), name);

    // A 20 px upward drag on the master chip counts as an edit to the preset. The header catches
    // up some time later, hence the wait.
    input.drag (editor->getHeader().getMasterChip(), { 90, 30 }, { 90, 10 });
    ASSERT_TRUE (waitFor ([&] { return shownName() == name + " *"; })) << shownName();

    // "Save preset" from the preset menu: a right-click on the name, the first item
    auto& navigator = editor->getHeader().getNavigator();
    input.click (navigator, navigator.nameArea().getCentre(), 3);
    ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
    input.tap (static_cast<FakeInput::Key> (downKey));
    input.tap (FakeInput::returnKey);
    // The mark going away is the sign that the save has finished, so the file and the source can
    // be checked straight after it.
    ASSERT_TRUE (waitFor ([&] { return shownName() == name; })) << shownName();
    EXPECT_TRUE (veskand::ui::EditorActions::userPresetFileFor (name).existsAsFile());
    // Saving moves the source from the factory entry to the user's file, although the preset keeps
    // its factory name.
    EXPECT_EQ (processor.getPresetSource(), "user:" + veskand::ui::EditorActions::userPresetFileFor (name).getFullPathName());
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST_F (EditorWindow, UndoAndRedoFromTheMenuTakeBackAndRestoreAKnobTurn)
{
    // a knob as the Sound page's cards bind theirs
    varrin::widgets::Knob knob (0, false, false);
    knob.attach (processor.apvts, "filterReso");
    knob.setTopLeftPosition (300, 300);
    // The canvas does not own the knob. Being a local, the knob is destroyed at the end of the
    // test, before the fixture's editor, and JUCE takes it out of its parent then.
    editor->getCanvas().addAndMakeVisible (knob);
    input.settle (60);

    const auto before = plain ("filterReso");
    // The log starts before the drag and stays on through undo and redo, so the pairing check at
    // the end covers the gestures of all three.
    GestureLog log (processor);
    input.drag (knob, { 22, 60 }, { 22, 20 });
    const auto turned = plain ("filterReso");
    // Without a real turn, undo and redo would both compare equal for nothing. The smallest turn
    // accepted is 500 times the tolerance used below.
    ASSERT_GT (std::abs (turned - before), 0.05f);
    input.settle (150); // the parameter tree takes the turn into its history on its own timer

    pickWorkflowItem ("Undo");
    EXPECT_NEAR (plain ("filterReso"), before, 1.0e-4f);
    pickWorkflowItem ("Redo");
    EXPECT_NEAR (plain ("filterReso"), turned, 1.0e-4f);
    // The streamed message is evaluated only if the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (EditorWindow, TheFooterSwitchesPagesAndItsDialsMoveTheMacrosInMatchedGestures)
{
    auto& footer = editor->getFooter();
    // Each page differs from the one before it, so every click after the first has to change
    // something. Sound comes last and is the page shown while the dials are tested.
    for (const auto page : { MainPage::Matrix, MainPage::Pattern, MainPage::Fx, MainPage::Macros, MainPage::Sound })
    {
        auto& button = footer.getPageButton (page);
        input.click (button, button.getLocalBounds().getCentre());
        // The page is held in three places that have to agree: the editor, the workspace and the
        // lit state of the button.
        EXPECT_EQ (editor->getCurrentPage(), page);
        EXPECT_EQ (editor->getWorkspace()->getPage(), page);
        EXPECT_TRUE (button.getToggleState());
    }

    // Started after the page clicks, so that the ids it lists come from the dial alone.
    GestureLog log (processor);
    // Dials and macro values count from 0 while the parameter ids count from 1: index 1 is
    // "macro2Value".
    const auto dial = footer.macroDialBounds (1);
    input.drag (footer, dial.getCentre(), dial.getCentre() - juce::Point<int> (0, 60), 6);
    // 60 / 200 = 0.3, which holds only if the macro starts at 0. The tolerance of 0.011 allows for
    // about 2 px of the sweep.
    EXPECT_NEAR (processor.getMacroValue (1), 0.3f, 0.011f) << "60 px of a 200 px sweep";
    input.doubleClick (footer, dial.getCentre());
    EXPECT_FLOAT_EQ (processor.getMacroValue (1), 0.0f);
    // One id in the list means that neither the drag nor the double-click wrote to another macro.
    EXPECT_EQ (log.writtenIds(), juce::StringArray { "macro2Value" });
    EXPECT_EQ (log.count ("macro2Value", GestureLog::Kind::begin), log.count ("macro2Value", GestureLog::Kind::end));
    // The drag and the reset by double-click are separate gestures, so there are at least two; the
    // equal counts above show that each begin has its end.
    EXPECT_GE (log.count ("macro2Value", GestureLog::Kind::begin), 2);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
}

TEST_F (EditorWindow, PageActivityMarksFollowTheSound)
{
    auto& footer = editor->getFooter();
    const auto set = [this] (const juce::String& id, float plainValue) { setPlain (id, plainValue); };
    // Whatever the starting preset has switched on is cleared first, so that the marks seen later
    // come from this test's own changes.
    for (const auto* id : { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable" })
        set (id, 0.0f);
    processor.clearPattern();
    set ("performMode", 0.0f);
    for (int i = 1; i <= 8; ++i)
        set ("mod" + juce::String (i) + "Source", 0.0f);
    // Calling tick() directly brings the marks up to date at once, so they can be read without
    // waiting.
    editor->tick();
    EXPECT_FALSE (footer.getPageActivity (MainPage::Fx));
    EXPECT_FALSE (footer.getPageActivity (MainPage::Pattern));
    EXPECT_FALSE (footer.getPageActivity (MainPage::Matrix));

    set ("delayEnable", 1.0f);
    processor.setPatternStep (77, 40, false, false, 0.7f);
    // The slot gets a source, and its second target a destination and a depth. Using slot 3 and
    // target 2 shows that the mark does not look at the first ones only.
    set ("mod3Source", 5.0f);
    set ("mod3Target2Dest", 1.0f);
    set ("mod3Target2Depth", 0.4f);
    editor->tick();
    EXPECT_TRUE (footer.getPageActivity (MainPage::Fx));
    EXPECT_TRUE (footer.getPageActivity (MainPage::Pattern));
    EXPECT_TRUE (footer.getPageActivity (MainPage::Matrix));
    EXPECT_FALSE (footer.getPageActivity (MainPage::Sound));
}

TEST_F (EditorWindow, TheAudioReadoutFollowsTheProcessorWhileItPlays)
{
    // In JUCE this call sets what getSampleRate() and getBlockSize() return; prepareToPlay does
    // not do so by itself.
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, 0.9f), 0);
    std::atomic<bool> playing { true };
    // From here until the join, buffer and midi belong to this thread. The checks in between are
    // EXPECTs: an ASSERT would return with the thread still joinable, and its destructor would end
    // the program.
    std::thread audio ([&]
                       {
                           while (playing.load())
                           {
                               processor.processBlock (buffer, midi);
                               // The note-on goes out with the first block only. Left in the
                               // buffer, it would start the note again in every block.
                               midi.clear();
                               // A block lasts 256 / 44100 s, about 5.8 ms, so with a 2 ms pause
                               // the processor can run faster than real time.
                               std::this_thread::sleep_for (std::chrono::milliseconds (2));
                           }
                       });

    auto& footer = editor->getFooter();
    const auto readout = [&] { return footer.getReadout().getValueText(); };
    EXPECT_TRUE (waitFor ([&] { return readout().endsWith ("44.1 kHz"); })) << readout();
    EXPECT_TRUE (waitFor ([&] { return footer.getCpuLoad() > 0.0f; })) << readout();
    EXPECT_TRUE (waitFor ([&] { return editor->getHeader().getMeter().getDisplayedLevel() > -120.0f; }))
        << "the meter moves with the note";
    // The order matters: the flag ends the loop, the join waits for the last block, and only then
    // are the resources released that processBlock may be using.
    playing = false;
    audio.join();
    processor.releaseResources();
}

TEST_F (EditorWindow, SavingOverAPresetOfAnotherNameAsksFirst)
{
    auto& navigator = editor->getHeader().getNavigator();
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this lambda, not
    // the test around it.
    const auto savePreset = [&]
    {
        input.click (navigator, navigator.nameArea().getCentre(), 3);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        input.tap (static_cast<FakeInput::Key> (downKey));
        input.tap (FakeInput::returnKey);
        input.settle (100);
    };
    // "a/b" and "a:b" lead to the same file, which is what the whole test rests on.
    const auto file = veskand::ui::EditorActions::userPresetFileFor ("a/b");

    processor.setPresetName ("a/b");
    savePreset();
    ASSERT_TRUE (waitFor ([&] { return file.existsAsFile(); }));
    // This means something only after the wait for the file: by then the save has gone through
    // without a question.
    EXPECT_EQ (openAlert(), nullptr) << "nothing to replace";
    juce::MemoryBlock first;
    file.loadFileAsData (first);

    // Changes the sound as well as the name, so that a file written despite the cancel would
    // differ from the bytes kept in first.
    processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.7f);
    processor.setPresetName ("a:b");
    savePreset();
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; })) << "a:b would replace a/b";
    EXPECT_EQ (openAlert()->getName(), "Replace preset?");
    auto* cancel = alertButton (*openAlert(), "Cancel");
    ASSERT_NE (cancel, nullptr);
    input.click (*cancel, cancel->getLocalBounds().getCentre());
    ASSERT_TRUE (waitFor ([] { return openAlert() == nullptr; }));
    juce::MemoryBlock afterCancel;
    file.loadFileAsData (afterCancel);
    EXPECT_EQ (afterCancel, first) << "cancelled: the file still holds a/b";
    EXPECT_TRUE (processor.presetDirty.load());

    // Cancelling settles nothing for later: the same save has to ask again.
    savePreset();
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
    auto* replace = alertButton (*openAlert(), "Replace");
    ASSERT_NE (replace, nullptr);
    input.click (*replace, replace->getLocalBounds().getCentre());
    ASSERT_TRUE (waitFor ([&] { return shownName() == "a:b"; })) << shownName();
    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    // The file name is the same for both presets, so the name stored inside shows which of them
    // the file holds.
    EXPECT_EQ (root->getStringAttribute ("displayName"), "a:b");
}

// "Save preset" writes the current user preset back in place without a word; "Save preset as..."
// onto a name whose file exists asks first, in a question worked from the keyboard: Escape leaves
// the file and the edited sound as they were, Return replaces. The keys are the page's afterwards.
TEST_F (EditorWindow, SaveAsOntoAnExistingPresetAsksAndSavingInPlaceDoesNot)
{
    editor->showProblem = nullptr; // the real alerts
    auto& navigator = editor->getHeader().getNavigator();
    // the preset menu from a right-click on the name, its item picked with the keys
    const auto presetMenuItem = [&] (int downs)
    {
        input.click (navigator, navigator.nameArea().getCentre(), 3);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        // One Down reaches "Save preset" and two reach "Save preset as...".
        for (int i = 0; i < downs; ++i)
            input.tap (static_cast<FakeInput::Key> (downKey));
        input.tap (FakeInput::returnKey);
        input.settle (100);
    };
    // Returns with the question still open; the caller answers it with Escape or Return.
    const auto saveAsTheSameName = [&]
    {
        presetMenuItem (2);
        // Return must not be sent before the prompt's field has the focus, or it would go to some
        // other component.
        ASSERT_TRUE (waitFor ([] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; }))
            << "the name prompt's field does not have the keys";
        input.tap (FakeInput::returnKey); // the name it offers: the current one
        ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; })) << "saved over the file without asking";
        EXPECT_EQ (openAlert()->getName(), "Replace preset?");
        EXPECT_TRUE (openAlert()->getDescription().contains ("\"Night drive\"")) << openAlert()->getDescription();
    };
    const auto file = veskand::ui::EditorActions::userPresetFileFor ("Night drive");
    // Gives -1 while the file is missing, cannot be parsed or has no such parameter, so a wait can
    // keep polling it during a save. The test saves 3, 5 and 9, and the number read back tells
    // which save the file holds.
    const auto savedDrive = [&]
    {
        auto root = juce::parseXML (file);
        auto* param = root == nullptr ? nullptr : root->getChildByAttribute ("id", "drive");
        return param == nullptr ? -1.0f : (float) param->getDoubleAttribute ("value", -1.0);
    };

    processor.setPresetName ("Night drive");
    setPlain ("drive", 3.0f);
    presetMenuItem (1);
    ASSERT_TRUE (waitFor ([&] { return file.existsAsFile(); }));
    EXPECT_EQ (savedDrive(), 3.0f);

    setPlain ("drive", 5.0f);
    presetMenuItem (1);
    // The file exists from the first save, so the wait has to be for the new value and not for the
    // file.
    EXPECT_TRUE (waitFor ([&] { return savedDrive() == 5.0f; })) << "the current user preset is written in place";
    EXPECT_EQ (openAlert(), nullptr) << "and without a question";
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    setPlain ("drive", 9.0f);
    ASSERT_TRUE (waitFor ([&] { return shownName() == "Night drive *"; })) << shownName();
    saveAsTheSameName();
    input.tap (FakeInput::escape);
    ASSERT_TRUE (waitFor ([] { return openAlert() == nullptr; }));
    // A write that should not happen cannot be waited for, so this leaves time for one to show up.
    input.settle (200);
    EXPECT_EQ (savedDrive(), 5.0f) << "cancelled: the file is as it was";
    EXPECT_TRUE (processor.presetDirty.load());
    EXPECT_EQ (shownName(), "Night drive *");
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); })) << "the keys are the page's again";

    // No new edit is needed: the cancel left drive at 9, and that is the value the replacement has
    // to write.
    saveAsTheSameName();
    input.tap (FakeInput::returnKey);
    ASSERT_TRUE (waitFor ([&] { return savedDrive() == 9.0f; })) << "replaced";
    EXPECT_TRUE (waitFor ([&] { return shownName() == "Night drive"; })) << shownName();
    EXPECT_EQ (processor.getPresetSource(), "user:" + file.getFullPathName());
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); })) << "the keys are the page's again";
}

TEST_F (EditorWindow, AFailedSaveIsReportedAndTheEditedMarkStays)
{
    editor->showProblem = nullptr; // the real alert
    processor.setPresetName ("blocked");
    processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.7f);
    // a folder where the preset's file would go: the write cannot replace it
    ASSERT_TRUE (veskand::ui::EditorActions::userPresetFileFor ("blocked").createDirectory().wasOk());
    input.settle (100);
    ASSERT_EQ (shownName(), "blocked *");

    // Runs the menu's action directly, with no menu open, so the alert is the only thing on screen
    // to deal with.
    editor->runPresetMenuItem (1);
    ASSERT_TRUE (waitFor ([] { return openAlert() != nullptr; }));
    EXPECT_EQ (openAlert()->getName(), "Preset not saved");
    EXPECT_TRUE (processor.presetDirty.load());
    EXPECT_EQ (processor.getPresetName(), "blocked");
    // After a failed save the source still names the factory preset. Pointing it at the user path
    // would claim a file that was never written.
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
    // Gives the header time to refresh, so that a mark wrongly cleared by the failed save would be
    // seen.
    input.settle (100);
    EXPECT_EQ (shownName(), "blocked *");
    auto* ok = varrin::test::findDescendant<juce::Button> (*openAlert());
    ASSERT_NE (ok, nullptr);
    input.click (*ok, ok->getLocalBounds().getCentre());
    EXPECT_TRUE (waitFor ([] { return openAlert() == nullptr; }));
}

} // namespace header_footer_window_tests
