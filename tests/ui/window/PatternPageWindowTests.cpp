// The Pattern page in a real window, played with pointer and key events the way the windowing
// system delivers them, and listened to through the processor: the keys sound their pitch and stop
// when let go, Space runs the phrase, hold latches notes until it is switched off, and a page that
// is hidden or closed leaves no note sounding.
#include "tests/ui/support/PatternPageRig.h"
#include "tests/varrin/window/WindowDriver.h"
#include "ui/Editor.h"

#include <algorithm>

using namespace veskand::test;
using veskand::ui::widgets::PlayOverlay;

namespace
{
// The two limits lie 20 dB apart on purpose of the checks: a level between them passes neither as
// silence nor as sound, so a half-faded note cannot satisfy both kinds of test.
constexpr float silentDb = -70.0f;
constexpr float soundingDb = -50.0f;

class PatternPageWindow : public ::testing::Test
{
protected:
    // The order of these members is the order of need. Destruction runs backwards, so the window
    // goes first, then the page, then the root it was shown in, and the processor last of all.
    VeskandAudioProcessor processor;
    std::unique_ptr<Renderer> renderer;
    juce::Component root;
    std::unique_ptr<PlayOverlay> page;
    std::unique_ptr<varrin::test::WindowDriver> window;

    void SetUp() override
    {
        renderer = std::make_unique<Renderer> (processor);
        page = std::make_unique<PlayOverlay> (processor);
        root.setSize (1284, 636);
        page->setBounds (root.getLocalBounds());
        root.addAndMakeVisible (*page);
        window = std::make_unique<varrin::test::WindowDriver> (root);
        ASSERT_TRUE (window->isOnScreen());
    }

    void TearDown() override
    {
        // The window goes before the page it shows. Some tests have already closed both
        // themselves, and resetting an empty unique_ptr does nothing.
        window.reset();
        page.reset();
    }

    // A point on a key, in the window: white keys below the black ones, black keys near their top.
    juce::Point<int> keyPoint (int note)
    {
        auto& keyboard = page->getKeyboard();
        // The bounds are in the keyboard's own coordinates, while the driver takes points in the
        // root's, so the result is converted on the way out. A white key is hit 10 px above its
        // bottom edge, a black one at 30 % of its height.
        const auto key = keyboard.keyBounds (note);
        const auto y = varrin::widgets::PianoKeyboard::isBlackKey (note) ? key.getY() + key.getHeight() * 0.3f : key.getBottom() - 10.0f;
        return root.getLocalPoint (&keyboard, juce::Point<float> (key.getCentreX(), y)).roundToInt();
    }

    juce::Point<int> centreOf (juce::Component& c) { return root.getLocalPoint (&c, c.getLocalBounds().getCentre()); }

    void clickAt (juce::Component& c) { window->click (centreOf (c)); settle(); }

    // Handles what the server has sent, and lets the page's timer tick.
    void settle()
    {
        varrin::test::waitUntil ([] { return true; });
        pumpMessages (50);
    }

    double pitchOfNextSecond()
    {
        // Rendered and dropped, so that the pitch estimate sees only the settled part of the note.
        renderer->render (12000); // attack and glide settle
        return estimatePitchHz (renderer->render (16384), renderRate, 30.0, 2000.0);
    }
};
} // namespace

TEST_F (PatternPageWindow, ClickedKeysSoundTheirPitchAndStopWhenLetGo)
{
    // 49 and 54 are black keys and the others white, so both ways of finding a point on a key are
    // used.
    for (const auto note : { 36, 45, 49, 54, 59 })
    {
        // Press and release are separate here, because the key has to stay down while its pitch is
        // measured.
        window->press (keyPoint (note));
        settle();
        EXPECT_TRUE (page->isNoteHeldByPage (note)) << note;
        const auto hz = pitchOfNextSecond();
        // 25 cents is a quarter of a semitone, and the next key is 100 cents away, so a
        // neighbouring key's pitch cannot pass.
        EXPECT_NEAR (centsBetween (hz, midiHz (note)), 0.0, 25.0) << "note " << note << " sounds at " << hz << " Hz";

        window->release (keyPoint (note));
        settle();
        EXPECT_FALSE (page->isNoteHeldByPage (note)) << note;
        EXPECT_LT (renderer->tailRmsDb (48000), silentDb) << "note " << note << " still sounds after its release";
        EXPECT_FALSE (processor.isNoteHeld (note)) << note;
    }
}

TEST_F (PatternPageWindow, SpaceRunsThePhraseOnlyWithoutAModifier)
{
    // `toggles` stands for two things at once: whether the key press must be consumed, and whether
    // the phrase must change between running and stopped.
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool toggles;
    };
    // The first plain Space starts the phrase, so the modified ones are tried while it runs and
    // must not stop it. The last plain Space stops it again, and two toggles leave the second
    // round the same start as the first.
    const Case cases[] = {
        { "plain Space", {}, true },
        { "Shift+Space", juce::ModifierKeys::shiftModifier, false },
        { "Ctrl+Space", juce::ModifierKeys::ctrlModifier, false },
        { "Alt+Space", juce::ModifierKeys::altModifier, false },
        { "plain Space again", {}, true },
    };
    auto& play = tabNamed (*page, "PLAY");

    // once with the page focused, once after a key was played (the keyboard has the focus then)
    for (const auto focusOnKeyboard : { false, true })
    {
        if (focusOnKeyboard)
        {
            window->click (keyPoint (40));
            settle();
            ASSERT_TRUE (page->getKeyboard().hasKeyboardFocus (false));
        }
        else
        {
            page->grabKeyboardFocus();
            settle();
        }
        for (const auto& c : cases)
        {
            // Read afresh for each case, so the check is for a change or no change and does not
            // depend on where the earlier cases left the phrase.
            const auto before = processor.isPatternPlaying();
            const auto consumed = window->key (juce::KeyPress::spaceKey, c.mods, ' ');
            settle();
            EXPECT_EQ (consumed, c.toggles) << c.what;
            EXPECT_EQ (processor.isPatternPlaying(), c.toggles ? ! before : before) << c.what;
            EXPECT_EQ (play.getToggleState(), processor.isPatternPlaying()) << c.what;
        }
    }
}

TEST_F (PatternPageWindow, HoldKeepsReleasedKeysSoundingUntilItIsSwitchedOff)
{
    auto& hold = tabNamed (*page, "HOLD");
    auto& keyboard = page->getKeyboard();
    clickAt (hold);
    ASSERT_TRUE (hold.getToggleState());
    ASSERT_TRUE (processor.holdEnabled.load());

    const int notes[] = { 36, 40, 43 };
    for (const auto note : notes)
    {
        // A click presses and lets go, so from here on only hold can keep the note going.
        window->click (keyPoint (note));
        settle();
    }
    // One block of audio, so the processor has run once with the new notes before it is asked
    // about them.
    renderer->render (renderBlock);
    // the keyboard shows what the instrument holds at the page's next tick, which a loaded machine
    // may give it late
    const auto latched = [&] (int note) { return keyboard.isNoteHeld (note) && keyboard.isNoteMarked (note); };
    // Not simply the opposite of `latched`. That one needs both the held and the marked state,
    // this one needs either, so a key left with just one of them fails the check after hold goes
    // off as well.
    const auto shown = [&] (int note) { return keyboard.isNoteHeld (note) || keyboard.isNoteMarked (note); };
    // The result of the wait is not looked at. If the time runs out, the loop below says which
    // note is missing.
    varrin::test::waitUntil ([&] { return std::all_of (std::begin (notes), std::end (notes), latched); });
    for (const auto note : notes)
    {
        EXPECT_TRUE (latched (note)) << note << " not shown latched";
        EXPECT_TRUE (processor.isNoteHeld (note)) << note << " not held by the instrument";
    }
    EXPECT_GT (renderer->tailRmsDb (48000), soundingDb) << "the latched notes stopped";

    // The second click on the same tab switches hold off, and the three notes must end with it
    // although their keys were let go long ago.
    clickAt (hold);
    EXPECT_FALSE (processor.holdEnabled.load());
    EXPECT_LT (renderer->tailRmsDb (48000), silentDb) << "notes still sound after hold went off";
    varrin::test::waitUntil ([&] { return std::none_of (std::begin (notes), std::end (notes), shown); });
    for (const auto note : notes)
    {
        EXPECT_FALSE (processor.isNoteHeld (note)) << note;
        EXPECT_FALSE (page->isNoteHeldByPage (note)) << note;
        EXPECT_FALSE (shown (note)) << note << " still shown";
    }
}

TEST_F (PatternPageWindow, HidingThePageWhileAKeyIsDownEndsTheNote)
{
    window->press (keyPoint (45));
    settle();
    EXPECT_GT (renderer->tailRmsDb (12000), soundingDb);

    page->setVisible (false);
    // Checked with no settle() in between, so the page has to drop its note within the change of
    // visibility itself and may not leave it to a later timer tick.
    EXPECT_FALSE (page->isNoteHeldByPage (45));
    EXPECT_LT (renderer->tailRmsDb (48000), silentDb) << "the held key still sounds on a hidden page";
    EXPECT_FALSE (processor.isNoteHeld (45));

    // The button comes up only now, over a page that has gone. The late release must neither fail
    // nor bring a note back once the page is shown again.
    window->release (keyPoint (45));
    settle();
    page->setVisible (true);
    settle();
    EXPECT_LT (renderer->tailRmsDb (12000), silentDb) << "the release over a hidden page started something";
}

// Bend and pressure the page moved go back to rest when it is hidden; the mod wheel keeps its place.
TEST_F (PatternPageWindow, HidingThePageReturnsBendAndPressureButKeepsTheModWheel)
{
    auto* wheel = varrin::test::findDescendant<varrin::widgets::PerformanceWheel> (*page);
    auto* pad = varrin::test::findDescendant<varrin::widgets::PressurePad> (*page);
    auto* mod = varrin::test::findDescendant<varrin::widgets::PerformanceSlider> (*page);
    ASSERT_TRUE (wheel != nullptr && pad != nullptr && mod != nullptr);

    for (auto* control : std::initializer_list<juce::Component*> { wheel, pad, mod })
    {
        // The click gives the control the keyboard focus; without it the four Up presses would go
        // elsewhere.
        clickAt (*control);
        for (int i = 0; i < 4; ++i)
            window->key (juce::KeyPress::upKey);
        settle();
    }
    ASSERT_GT (wheel->getValue(), 0.1f);
    ASSERT_GT (pad->getValue(), 0.1f);
    const auto modValue = mod->getValue();

    page->setVisible (false);
    // Compared with exactly zero and again without waiting, as hiding the page must put both back
    // at rest at once.
    EXPECT_EQ (wheel->getValue(), 0.0f);
    EXPECT_EQ (pad->getValue(), 0.0f);
    EXPECT_EQ (mod->getValue(), modValue);
}

TEST_F (PatternPageWindow, ClosingThePageWithAKeyDownEndsTheNote)
{
    window->press (keyPoint (45));
    settle();
    EXPECT_GT (renderer->tailRmsDb (12000), soundingDb);

    // No release is ever sent: the key is still down when window and page are destroyed, so ending
    // the note falls to the page's own teardown.
    window.reset();
    page.reset();
    EXPECT_LT (renderer->tailRmsDb (48000), silentDb);
    EXPECT_FALSE (processor.isNoteHeld (45));
}

TEST_F (PatternPageWindow, ClosingThePageStopsThePhraseItStarted)
{
    // every step a note, so the phrase sounds wherever its first step falls
    for (int step = 0; step < processor.getPatternLength(); ++step)
        processor.setPatternStep (step, 45, false, false, 0.8f);
    clickAt (tabNamed (*page, "PLAY"));
    ASSERT_TRUE (processor.isPatternPlaying());
    // Shows that the phrase was really heard. Without this, the silence checked at the end would
    // prove nothing.
    EXPECT_GT (renderer->tailRmsDb (24000), soundingDb) << "the phrase does not play";

    window.reset();
    page.reset();
    // The processor outlives the page, so a phrase left running here would go on with no page to
    // stop it.
    EXPECT_FALSE (processor.isPatternPlaying());
    EXPECT_LT (renderer->tailRmsDb (48000), silentDb);
}

// The page in its place in the editor: chosen from the workspace, played from its keyboard, Space
// runs the phrase, and leaving for another page ends the note the mouse still holds.
TEST (PatternPageInTheEditor, PlaysFromItsKeyboardAndLetsGoWhenAnotherPageIsChosen)
{
    VeskandAudioProcessor processor;
    Renderer renderer (processor);
    // createEditor() hands over ownership. Declared after the processor and before the window, the
    // editor is destroyed after the window that shows it and before the processor it works on.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<veskand::ui::Editor*> (created.get());
    ASSERT_NE (editor, nullptr);
    varrin::test::WindowDriver window (*editor);
    editor->setPage (veskand::ui::MainPage::Pattern);
    varrin::test::waitUntil ([] { return true; });

    auto* page = varrin::test::findDescendant<PlayOverlay> (*editor);
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (page->isShowing());
    auto& keyboard = page->getKeyboard();
    const auto key = keyboard.keyBounds (45);
    // Note 45 is a white key, so a point 10 px above the bottom edge is clear of the black keys.
    // It is converted to the editor's coordinates, because the window here holds the whole editor.
    const auto at = editor->getLocalPoint (&keyboard, juce::Point<float> (key.getCentreX(), key.getBottom() - 10.0f)).roundToInt();

    window.press (at);
    varrin::test::waitUntil ([] { return true; });
    // The same measurement as in the fixture: the first 12000 samples are dropped and the pitch is
    // taken from the 16384 after them.
    renderer.render (12000);
    const auto hz = estimatePitchHz (renderer.render (16384), renderRate, 30.0, 2000.0);
    EXPECT_NEAR (centsBetween (hz, midiHz (45)), 0.0, 25.0) << hz << " Hz";

    // Space is pressed while the mouse still holds the key, so it has to work with the focus
    // wherever that press left it.
    EXPECT_TRUE (window.key (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_TRUE (processor.isPatternPlaying());
    EXPECT_TRUE (window.key (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_FALSE (processor.isPatternPlaying());

    editor->setPage (veskand::ui::MainPage::Sound);
    // `page` is still used after the change, which counts on the editor hiding its pages and not
    // deleting them.
    EXPECT_FALSE (page->isVisible());
    EXPECT_LT (renderer.tailRmsDb (48000), silentDb) << "the key held on the hidden page still sounds";
    EXPECT_FALSE (processor.isNoteHeld (45));
    // Lets the button up at the point where it went down, so the press does not stay open when the
    // test ends.
    window.release (at);
}

// Notes latched under hold end when the page goes: hidden by another page (hold stays on, as its
// tab shows on return) or closed with the editor (hold goes off with it, and with it whatever the
// host played under hold).
TEST (PatternPageInTheEditor, LatchedNotesEndWhenAnotherPageIsChosenOrTheEditorCloses)
{
    using veskand::ui::MainPage;
    struct Case
    {
        const char* what;
        bool closeEditor;
        bool hostNote; // the host also played a note and let it go under hold
    };
    const Case cases[] = {
        { "another page chosen", false, false },
        { "editor closed", true, false },
        { "editor closed, host note latched too", true, true },
    };
    // All three are white keys, so the one formula for a point near the bottom edge serves them
    // all.
    const int notes[] = { 40, 43, 47 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case, because hold stays on after the first one and would turn
        // the next click on the tab into switching it off.
        VeskandAudioProcessor processor;
        Renderer renderer (processor);
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* editor = dynamic_cast<veskand::ui::Editor*> (created.get());
        ASSERT_NE (editor, nullptr);
        // Held by pointer, so that the closing cases can destroy it in the middle of the test,
        // ahead of the editor.
        auto window = std::make_unique<varrin::test::WindowDriver> (*editor);
        const auto settle = [] { varrin::test::waitUntil ([] { return true; }); pumpMessages (50); };
        const auto clickOn = [&] (juce::Component& target)
        {
            window->click (editor->getLocalPoint (&target, target.getLocalBounds().getCentre()));
            settle();
        };
        clickOn (editor->getFooter().getPageButton (MainPage::Pattern));
        auto* page = varrin::test::findDescendant<PlayOverlay> (*editor);
        ASSERT_TRUE (page != nullptr && page->isShowing());

        auto& hold = tabNamed (*page, "HOLD");
        clickOn (hold);
        ASSERT_TRUE (processor.holdEnabled.load());
        auto& keyboard = page->getKeyboard();
        for (const auto note : notes)
        {
            const auto key = keyboard.keyBounds (note);
            window->click (editor->getLocalPoint (&keyboard, juce::Point<float> (key.getCentreX(), key.getBottom() - 10.0f)).roundToInt());
            settle();
        }
        if (c.hostNote)
        {
            juce::AudioBuffer<float> buffer (2, renderBlock);
            // The note-on and the note-off go into separate blocks, so the note is sounding before
            // it is let go and hold has something to catch. Note 52 is none of the clicked ones,
            // so it can be told apart below.
            for (const auto& message : { juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 52) })
            {
                juce::MidiBuffer midi;
                midi.addEvent (message, 0);
                processor.processBlock (buffer, midi);
            }
        }
        EXPECT_GT (renderer.tailRmsDb (24000), soundingDb) << "the latched notes stopped by themselves";
        for (const auto note : notes)
            ASSERT_TRUE (processor.isNoteHeld (note)) << note << " not latched";

        if (c.closeEditor)
        {
            // The window goes before the editor it shows. From here on `page`, `hold` and
            // `keyboard` refer to destroyed objects, which is why they are used again only in the
            // case that keeps the editor.
            window.reset();
            created.reset();
        }
        else
        {
            clickOn (editor->getFooter().getPageButton (MainPage::Sound));
            ASSERT_FALSE (page->isVisible());
        }

        EXPECT_LT (renderer.tailRmsDb (48000), silentDb) << "a latched note still sounds";
        // Asks the engine too, where -1 means that no note is current, in addition to the
        // processor's own record of held notes.
        EXPECT_EQ (processor.engine.getCurrentNote(), -1);
        for (const auto note : notes)
            EXPECT_FALSE (processor.isNoteHeld (note)) << note;
        EXPECT_FALSE (processor.isNoteHeld (52));
        // Hold must still be on after a mere change of page and must be off once the editor has
        // closed.
        EXPECT_EQ (processor.holdEnabled.load(), ! c.closeEditor);

        if (! c.closeEditor)
        {
            // Going back must show hold still lit without waking the notes that ended when the
            // page was left.
            clickOn (editor->getFooter().getPageButton (MainPage::Pattern));
            EXPECT_TRUE (hold.getToggleState()) << "hold came back off";
            EXPECT_LT (renderer.tailRmsDb (12000), silentDb) << "showing the page again started something";
        }
    }
}
