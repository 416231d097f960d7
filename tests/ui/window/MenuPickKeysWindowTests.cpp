// Where the keys go after a mouse pick from a menu, in the standalone program's window with real
// pointer and key events, on the bare X server and under a window manager. The menu's window takes
// the editor window's focus for the click and the window gets it back afterwards; JUCE then hands
// the keys to what the window held before the menu opened, unless the editor kept the window's
// memory in step. A pick puts the keys where it means them to be ("Enter value..." in its field,
// "Open matrix" on the Matrix page), or leaves them where they were (a prompt or an alert closed).
// And the inline value field: one open at a time, closed by a click elsewhere, a page switch or a
// change of its value, writing back only what was typed into it. And Undo after an arrow press
// takes back that press alone, however the keys came to the control.

#include "processor/VeskandAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorActions.h"
#include "ui/support/EditorWindow.h"
#include "tests/ui/window/StandaloneWindow.h"
#include "ui/views/BrowseView.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/widgets/InlineValueEditor.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/PresetNavigator.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

#include <optional>

namespace menu_pick_keys_window_tests
{
using veskand::ui::MainPage;
using varrin::test::FakeInput;
using varrin::widgets::Knob;
using varrin::widgets::ScrubField;

namespace
{
const juce::String enterValue { "Enter value..." };

class MenuPickKeys : public veskand::test::StandaloneWindowOnDesktop
{
protected:
    // The leftmost knob or value field of a page with that caption (osc 1's before osc 2's); the
    // editor shows that page.
    template <typename Control>
    Control& control (MainPage page, const juce::String& caption)
    {
        if (editor().getCurrentPage() != page)
        {
            editor().setPage (page);
            input.settle (60);
        }
        auto* found = veskand::test::findLabelled<Control> (*editor().getWorkspace()->getPageComponent (page), caption);
        EXPECT_NE (found, nullptr) << caption.toStdString();
        return *found;
    }
    Knob& knob (const juce::String& caption) { return control<Knob> (MainPage::Sound, caption); }

    // Where a click works the knob itself: its face.
    static juce::Point<int> faceOf (juce::Component& c)
    {
        if (auto* k = dynamic_cast<Knob*> (&c))
            return k->getFaceCentre().roundToInt();
        return c.getLocalBounds().getCentre();
    }

    void clickOn (juce::Component& c, juce::Point<int> at, int button = 1)
    {
        input.click (c, at, button);
        input.settle (80);
    }
    void clickOn (juce::Component& c) { clickOn (c, c.getLocalBounds().getCentre()); }

    // Right-click on a knob or value field, and a mouse pick from its menu.
    template <typename Control>
    void pickFromMenuOf (Control& c, const juce::String& item)
    {
        const auto row = veskand::test::menuRowOf (c.buildContextMenu(), item);
        ASSERT_GE (row, 0) << item;
        input.click (c, faceOf (c), 3);
        pickOpenMenuRow (row);
    }

    void pickFromWorkflowMenu (const juce::String& item)
    {
        pickMenuItem (editor().getHeader().getMenuButton(), { 22, 22 }, editor().buildWorkflowMenu(), item);
    }

    // The inline value fields open in the editor.
    std::vector<juce::TextEditor*> openFields()
    {
        std::vector<juce::TextEditor*> fields;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* field = dynamic_cast<juce::TextEditor*> (child);
                    field != nullptr && field->isShowing() && (dynamic_cast<Knob*> (&c) != nullptr || dynamic_cast<ScrubField*> (&c) != nullptr))
                    fields.push_back (field);
                walk (*child);
            }
        };
        walk (editor());
        return fields;
    }

    juce::TextEditor* focusedField() { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); }

    void ctrl (FakeInput::Key k)
    {
        input.keyDown (FakeInput::control);
        input.tap (k);
        input.keyUp (FakeInput::control);
        input.settle (100);
    }

    // Ctrl+"=" reaches the editor (it scales), and Ctrl+"0" puts the scale back.
    ::testing::AssertionResult scaleKeysWork()
    {
        const auto state = [&]
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return "scale " + juce::String (editor().getDisplayScale()) + ", editor " + editor().getBounds().toString() + ", window "
                   + editor().getTopLevelComponent()->getBounds().toString() + ", keys with "
                   + (focused != nullptr ? juce::String (typeid (*focused).name()) : juce::String ("nothing"));
        };
        const auto before = state();
        ctrl (FakeInput::equals);
        if (! waitFor ([&] { return editor().getDisplayScale() == 1.25f; }))
            return ::testing::AssertionFailure() << "Ctrl+= did not scale to 1.25: before " << before << "; after " << state();
        const auto scaled = state();
        ctrl (FakeInput::zero);
        if (! waitFor ([&] { return editor().getDisplayScale() == 1.0f; }))
            return ::testing::AssertionFailure() << "Ctrl+0 did not scale back to 1.0: at 1.25 " << scaled << "; after " << state();
        return ::testing::AssertionSuccess();
    }

    // Up on the knob that should have the keys moves it.
    bool upMoves (Knob& k)
    {
        const auto before = k.getValue();
        input.tap (FakeInput::up);
        return waitFor ([&] { return k.getValue() > before; });
    }
};
} // namespace

// "Enter value..." picked with the mouse: the field has the keys, what is typed and Return set the
// value; Escape leaves it as it was. On knobs and value fields of two pages.
TEST_P (MenuPickKeys, EnterValueFromTheMenuTakesTheTypingAndReturnOrEscape)
{
    struct Case
    {
        const char* id;
        MainPage page;
        const char* caption;
        bool isKnob;
        const char* typed;
        float expected;
    };
    const Case cases[] {
        { "osc1Semitone", MainPage::Sound, "SEMI", false, "7", 7.0f },
        { "osc1Fine", MainPage::Sound, "FINE", false, "12", 12.0f },
        { "filterReso", MainPage::Sound, "RESO", true, "40", 0.4f },
        { "filterCutoff", MainPage::Sound, "CUTOFF", true, "1k", 1000.0f },
        { "patternRoot", MainPage::Pattern, "ROOT", false, "48", 48.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        juce::Slider& slider = c.isKnob ? static_cast<juce::Slider&> (control<Knob> (c.page, c.caption))
                                        : static_cast<juce::Slider&> (control<ScrubField> (c.page, c.caption));
        const auto pick = [&]
        {
            if (auto* k = dynamic_cast<Knob*> (&slider))
                pickFromMenuOf (*k, enterValue);
            else
                pickFromMenuOf (dynamic_cast<ScrubField&> (slider), enterValue);
            input.settle (200);
        };

        pick();
        ASSERT_TRUE (waitFor ([&] { return focusedField() != nullptr && slider.isParentOf (focusedField()); }))
            << "the field does not have the keys";
        input.type (c.typed);
        input.tap (FakeInput::returnKey);
        EXPECT_TRUE (waitFor ([&] { return std::abs (plain (c.id) - c.expected) < 1.0e-4f * std::max (1.0f, c.expected); }))
            << "typed " << c.typed << ", the value is " << plain (c.id);
        EXPECT_TRUE (openFields().empty());
        EXPECT_TRUE (slider.hasKeyboardFocus (false)) << "Return gives the keys back to the control";

        pick();
        ASSERT_TRUE (waitFor ([&] { return focusedField() != nullptr && slider.isParentOf (focusedField()); }));
        input.type ("3");
        input.tap (FakeInput::escape);
        EXPECT_TRUE (waitFor ([&] { return openFields().empty(); })) << "Escape closes the field";
        EXPECT_NEAR (plain (c.id), c.expected, 1.0e-4f * std::max (1.0f, c.expected)) << "Escape changed the value";
        EXPECT_TRUE (slider.hasKeyboardFocus (false)) << "Escape gives the keys back to the control";
    }
}

// After "Open matrix" from the workflow menu or "Reveal in matrix" from a knob's menu, picked with
// the mouse, the Matrix page has the keys: the editor's keys work, and Escape leaves routing mode.
TEST_P (MenuPickKeys, AfterOpenMatrixOrRevealInMatrixTheMatrixPageHasTheKeys)
{
    struct Case
    {
        const char* what;
        std::function<void()> pick;
    };
    const Case cases[] {
        { "Open matrix", [&] { pickFromWorkflowMenu ("Open matrix"); } },
        { "Reveal in matrix", [&] { pickFromMenuOf (knob ("RESO"), "Reveal in matrix"); } },
    };
    for (const auto routing : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (routing ? " in routing mode" : ""));
            auto& reso = knob ("RESO");
            clickOn (reso, faceOf (reso));
            ASSERT_TRUE (reso.hasKeyboardFocus (false));
            if (routing)
            {
                auto& chip = editor().getFooter().getSourceChip (0);
                clickOn (chip);
                pickOpenMenuRow (1); // the routing-mode item under the chip's header
                ASSERT_TRUE (waitFor ([&] { return editor().getTargetRegistry().routingSource != 0; }));
            }

            c.pick();
            ASSERT_TRUE (waitFor ([&] { return editor().getCurrentPage() == MainPage::Matrix; }));
            input.settle (200);
            EXPECT_TRUE (pageHasFocus()) << "the keys are not on the Matrix page";
            if (routing)
            {
                input.tap (FakeInput::escape);
                EXPECT_TRUE (waitFor ([&] { return editor().getTargetRegistry().routingSource == 0; })) << "Escape did not leave routing mode";
            }
            EXPECT_TRUE (scaleKeysWork());
        }
}

// "Save preset as..." picked with the mouse and closed each way: the keys are back on the knob that
// had them before.
TEST_P (MenuPickKeys, AfterSaveAsTheKeysAreBackOnTheKnobClickedBefore)
{
    auto& navigator = editor().getHeader().getNavigator();
    const juce::String taken { "Already there" };
    ASSERT_TRUE (veskand::ui::EditorActions (processor()).saveUserPreset (taken).wasOk());

    struct Case
    {
        const char* what;
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] {
        { "Escape", "Escaped", [&] { input.tap (FakeInput::escape); } },
        { "a new name and Return", "A new name", [&] { input.tap (FakeInput::returnKey); } },
        { "a taken name, then Escape in the alert", "Already there", [&]
          {
              input.tap (FakeInput::returnKey);
              ASSERT_TRUE (waitFor ([] { return veskand::test::openAlert() != nullptr; }));
              input.settle (200);
              input.tap (FakeInput::escape);
          } },
        { "a taken name, then Return in the alert", "Already there", [&]
          {
              input.tap (FakeInput::returnKey);
              ASSERT_TRUE (waitFor ([] { return veskand::test::openAlert() != nullptr; }));
              input.settle (200);
              input.tap (FakeInput::returnKey);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor().setPresetName (c.name); // the prompt opens with this name
        auto& reso = knob ("RESO");
        clickOn (reso, faceOf (reso));
        ASSERT_TRUE (upMoves (reso));

        input.click (navigator, navigator.nameArea().getCentre(), 3);
        pickOpenMenuRow (veskand::test::menuRowOf (editor().buildPresetMenu(), "Save preset as..."));
        ASSERT_TRUE (waitFor ([&] { return focusedField() != nullptr; })) << "the prompt's field has no keys";
        c.close();
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
        input.settle (300);

        EXPECT_TRUE (reso.hasKeyboardFocus (false)) << "the keys are not back on RESO";
        EXPECT_TRUE (upMoves (reso)) << "Up does not reach RESO";
    }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// One inline field at most; one left as it opened closes on a click elsewhere, a page switch, a
// change of its value from elsewhere or Return, and changes nothing. What was typed is committed
// when a click elsewhere closes it.
TEST_P (MenuPickKeys, AFieldClosesOnAClickElsewhereAPageSwitchOrANewValueAndWritesOnlyWhatWasTyped)
{
    constexpr float odd = 2345.678f; // shown rounded, so writing the shown text back would change it
    auto& header = editor().getHeader();
    const auto headerSpot = [&]
    {
        for (int x = 4; x < header.getWidth(); x += 6)
            if (header.getComponentAt (juce::Point<int> (x, 6)) == &header)
                return juce::Point<int> (x, 6);
        return juce::Point<int>();
    }();

    struct Case
    {
        const char* what;
        std::function<void()> leave;
        float expected;
    };
    const Case cases[] {
        { "a click on the header's empty space", [&] { clickOn (header, headerSpot); }, odd },
        { "a click on a page button", [&] { clickOn (editor().getFooter().getPageButton (MainPage::Fx)); }, odd },
        { "a page switch", [&] { editor().setPage (MainPage::Macros); }, odd },
        { "Return", [&] { input.tap (FakeInput::returnKey); }, odd },
        { "another field opened", [&]
          {
              auto& reso = knob ("RESO");
              pickFromMenuOf (reso, enterValue);
              EXPECT_TRUE (waitFor ([&]
                                    {
                                        const auto fields = openFields();
                                        return fields.size() == 1 && reso.isParentOf (fields.front());
                                    },
                                    5000))
                  << "two fields are open, or RESO's is not";
              input.tap (FakeInput::escape);
          },
          odd },
        { "a new value from the host", [&] { setPlain ("filterCutoff", 500.0f); }, 500.0f },
        { "typing, then a click on the header's empty space", [&]
          {
              input.type ("1k");
              clickOn (header, headerSpot);
          },
          1000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPlain ("filterCutoff", odd);
        input.settle (60);
        auto& cutoff = knob ("CUTOFF");
        pickFromMenuOf (cutoff, enterValue);
        ASSERT_TRUE (waitFor ([&] { return openFields().size() == 1; }));

        c.leave();
        EXPECT_TRUE (waitFor ([&] { return openFields().empty(); })) << "the field stayed open";
        EXPECT_NEAR (plain ("filterCutoff"), c.expected, 0.01f);
        editor().setPage (MainPage::Sound);
        input.settle (60);
        EXPECT_TRUE (openFields().empty()) << "a field is open after coming back to its page";
    }
}

// Every other pick of the workflow menu, the preset menu, a source chip's menu and the dropdowns,
// with the mouse, after a click on RESO: the keys end where the pick put them (the browser, the
// settings panel) or back on RESO, whose Up then works.
TEST_P (MenuPickKeys, EveryMenuPickLeavesTheKeysWhereItPutThemOrWhereTheyWere)
{
    editor().revealFolder = [] (const juce::File&) {};
    auto& panel = editor().getSettingsPanel();
    const auto workflowRow = [&] (const juce::String& text) { return veskand::test::menuRowOf (editor().buildWorkflowMenu(), text); };
    const auto workflow = [&] (const juce::String& text)
    {
        return [&, text]
        {
            const auto row = workflowRow (text);
            ASSERT_GE (row, 0) << text;
            clickOn (editor().getHeader().getMenuButton(), { 22, 22 });
            pickOpenMenuRow (row);
        };
    };
    const auto workflowSubmenu = [&] (const juce::String& text, int index)
    {
        return [&, text, index]
        {
            clickOn (editor().getHeader().getMenuButton(), { 22, 22 });
            pickOpenSubmenuRow (workflowRow (text), index);
        };
    };
    const auto chip = [&] (int row)
    {
        return [&, row]
        {
            clickOn (editor().getFooter().getSourceChip (0));
            pickOpenMenuRow (row);
        };
    };

    struct Case
    {
        const char* what;
        std::function<void()> pick;
        juce::Component* holder; // null: RESO
    };
    const Case cases[] {
        { "Undo", workflow ("Undo"), nullptr },
        { "Redo", [&, redo = workflow ("Redo")]
          {
              editor().getActions().undo(); // the Up before it cleared what there was to redo
              redo();
          },
          nullptr },
        { "Capture A", workflow ("Capture A"), nullptr },
        { "Capture B", workflow ("Capture B"), nullptr },
        { "Recall A", workflow ("Recall A"), nullptr },
        { "Morph A to B, 50%", workflowSubmenu ("Morph A to B", 1), nullptr },
        { "Randomise, Filter", workflowSubmenu ("Randomise", 1), nullptr },
        { "Load init preset", workflow ("Load init preset"), nullptr },
        { "Browse presets", workflow ("Browse presets"), editor().getBrowser() },
        { "Settings...", workflow (juce::String::fromUTF8 ("Settings\xe2\x80\xa6")), &panel },
        { "Save preset", [&]
          {
              auto& navigator = editor().getHeader().getNavigator();
              input.click (navigator, navigator.nameArea().getCentre(), 3);
              pickOpenMenuRow (veskand::test::menuRowOf (editor().buildPresetMenu(), "Save preset"));
          },
          nullptr },
        { "LFO 1's routing mode", chip (1), nullptr },
        { "LFO 1 to a destination", chip (3), nullptr },
        { "a dropdown's item", [&]
          {
              auto* box = varrin::test::findDescendant<juce::ComboBox> (*editor().getWorkspace()->getPageComponent (MainPage::Sound));
              ASSERT_NE (box, nullptr);
              clickOn (*box);
              pickOpenMenuRow (box->getSelectedItemIndex() == 0 ? 1 : 0);
          },
          nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor().setPresetName ("Saved in place"); // a name no file has: no question before the save
        auto& reso = knob ("RESO");
        clickOn (reso, faceOf (reso));
        ASSERT_TRUE (upMoves (reso));

        c.pick();
        input.settle (300);
        auto* holder = c.holder != nullptr ? c.holder : &reso;
        EXPECT_TRUE (waitFor ([&] { return holder->hasKeyboardFocus (true); }))
            << "the keys are with " << (juce::Component::getCurrentlyFocusedComponent() != nullptr ? typeid (*juce::Component::getCurrentlyFocusedComponent()).name() : "nothing");
        if (holder == &reso)
            EXPECT_TRUE (upMoves (reso)) << "Up does not reach RESO";

        input.tap (FakeInput::escape); // leaves routing mode, closes an overlay
        input.settle (100);
        input.tap (FakeInput::escape);
        ASSERT_TRUE (waitFor ([&] { return editor().getOverlayMode() == veskand::ui::OverlayMode::None && editor().getTargetRegistry().routingSource == 0; }));
    }

    // the settings panel's theme box keeps the keys in the panel
    editor().setOverlay (veskand::ui::OverlayMode::Settings);
    ASSERT_TRUE (waitFor ([&] { return panel.hasKeyboardFocus (true); }));
    auto& themes = panel.getThemeBox();
    clickOn (themes);
    pickOpenMenuRow (themes.getSelectedItemIndex() == 0 ? 1 : 0);
    EXPECT_TRUE (waitFor ([&] { return panel.hasKeyboardFocus (true); })) << "after a theme was picked";
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// The keys reach a control by a click on it, by Tab, or back from a menu picked with the mouse
// (Randomise, Filter, after a click on RESO). After three Up presses on RESO and then one arrow on
// the control that has the keys (Up, or Down at the top of its range), Undo from the workflow menu
// takes back that last press alone: neither RESO's presses nor the randomised filter go with it.
TEST_P (MenuPickKeys, UndoAfterAnArrowTakesBackThatPressAloneHoweverTheKeysCame)
{
    const auto differences = [&] (const veskand::test::ParameterValues& expected)
    {
        return veskand::test::valueDifferences (veskand::test::parameterValues (processor()), expected);
    };
    struct Case
    {
        const char* what;
        std::function<void()> giveKeys;
    };
    const Case cases[] {
        { "a click", [&] { clickOn (knob ("CUTOFF"), faceOf (knob ("CUTOFF"))); } },
        { "Tab", [&] { input.tap (FakeInput::tab); } },
        { "Randomise, Filter picked with the mouse", [&]
          {
              clickOn (editor().getHeader().getMenuButton(), { 22, 22 });
              pickOpenSubmenuRow (veskand::test::menuRowOf (editor().buildWorkflowMenu(), "Randomise"), 1);
              ASSERT_TRUE (waitFor ([&] { return knob ("RESO").hasKeyboardFocus (false); })) << "the keys are not back on RESO";
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pickFromWorkflowMenu ("Load init preset");
        ASSERT_TRUE (waitFor ([&] { return plain ("filterReso") == 0.0f && ! editor().getActions().canUndo(); }));
        auto& reso = knob ("RESO");
        clickOn (reso, faceOf (reso));
        for (int press = 0; press < 3; ++press)
            ASSERT_TRUE (upMoves (reso));
        EXPECT_NEAR (plain ("filterReso"), 0.03f, 1.0e-4f);

        c.giveKeys();
        input.settle (200);
        auto* holder = dynamic_cast<juce::Slider*> (juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE (holder, nullptr) << "the keys are on no knob or value field";
        const auto before = veskand::test::parameterValues (processor());
        const auto shown = holder->getValue();
        input.tap (shown < holder->getMaximum() ? FakeInput::up : FakeInput::down);
        ASSERT_TRUE (waitFor ([&] { return holder->getValue() != shown; })) << "the arrow did not move the control";
        input.settle (200);

        pickFromWorkflowMenu ("Undo");
        EXPECT_TRUE (waitFor ([&] { return differences (before).isEmpty(); })) << differences (before);
    }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// A mouse pick gives the menu's window the focus for the click. When that window goes it has given
// the focus back to the editor's: gone with it, the focus would fall to the screen, and a window
// manager hands it on to a window of its choosing (a host's main window, where the keys are lost).
TEST_P (MenuPickKeys, TheMenusWindowGivesTheFocusBackBeforeItGoes)
{
    struct Watch : juce::ComponentListener
    {
        juce::ComponentPeer* editorPeer = nullptr;
        std::optional<bool> focusedWhenTheMenuWent;
        void componentBeingDeleted (juce::Component& menu) override
        {
            focusedWhenTheMenuWent = editorPeer->isFocused();
            menu.removeComponentListener (this);
        }
    };
    auto& reso = knob ("RESO");
    for (const auto* item : { "Capture A", "Open matrix" })
    {
        SCOPED_TRACE (item);
        clickOn (reso, faceOf (reso));
        Watch watch;
        watch.editorPeer = editor().getPeer();
        const auto row = veskand::test::menuRowOf (editor().buildWorkflowMenu(), item);
        clickOn (editor().getHeader().getMenuButton(), { 22, 22 });
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        juce::ModalComponentManager::getInstance()->getModalComponent (0)->addComponentListener (&watch);
        pickOpenMenuRow (row);
        ASSERT_TRUE (waitFor ([&] { return watch.focusedWhenTheMenuWent.has_value(); }));
        EXPECT_TRUE (*watch.focusedWhenTheMenuWent) << "the focus went with the menu's window";
        editor().goToPage (MainPage::Sound);
        input.settle (100);
    }
}

INSTANTIATE_TEST_SUITE_P (Desktops, MenuPickKeys, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace menu_pick_keys_window_tests
