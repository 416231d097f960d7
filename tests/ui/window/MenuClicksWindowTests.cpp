// Clicks around an open pop-up menu, in the standalone program's window with real pointer events,
// on the bare X server and under a window manager. A musician closes a menu by clicking again on
// what opened it: that click closes the menu and runs nothing (the workflow menu opened where the
// pointer was, with Undo, its first item, under it). Neither does the click that opened a menu, held
// however long: JUCE takes a release more than a moment after the menu opened as a pick of the item
// under the pointer.

#include "processor/VeskandAudioProcessor.h"
#include "tests/ui/window/StandaloneWindow.h"
#include "ui/Editor.h"
#include "ui/EditorActions.h"
#include "ui/StatusFooter.h"
#include "ui/support/EditorWindow.h"
#include "ui/views/WorkspaceHost.h"
#include "ui/widgets/MacroAssignment.h"
#include "ui/widgets/MatrixPage.h"
#include "ui/widgets/RoutingRow.h"
#include "ui/widgets/SourceChip.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/PresetNavigator.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace menu_clicks_window_tests
{
using veskand::ui::MainPage;
using varrin::test::FakeInput;

namespace
{
constexpr int left = 1, right = 3;

// Where a click opens a menu: a point of a component, with a button.
struct Spot
{
    juce::Component* component;
    juce::Point<int> at;
    int button;
};

class MenuClicks : public veskand::test::StandaloneWindowOnDesktop
{
protected:
    void SetUp() override
    {
        StandaloneWindowOnDesktop::SetUp();
        if (HasFatalFailure())
            return;
        // a change to undo, so Undo is there to be picked
        auto& reso = labelled<varrin::widgets::Knob> (MainPage::Sound, "RESO");
        input.click (reso, reso.getFaceCentre().roundToInt());
        const auto before = reso.getValue();
        input.tap (FakeInput::up);
        ASSERT_TRUE (waitFor ([&] { return reso.getValue() > before && editor().getActions().canUndo(); }));
    }

    template <typename Control>
    Control& labelled (MainPage page, const juce::String& caption)
    {
        showPage (page);
        return *veskand::test::findLabelled<Control> (*editor().getWorkspace()->getPageComponent (page), caption);
    }

    void showPage (MainPage page)
    {
        if (editor().getCurrentPage() != page)
            editor().setPage (page);
        input.settle (60);
    }

    // Every kind of menu the editor opens with a click, where it stands, and the click that opens it.
    enum class Stands
    {
        hanging, // from what opened it
        beside   // the pointer
    };
    struct Opener
    {
        const char* what;
        Stands stands;
        std::function<Spot()> spot; // shows the opener's page (or opens the field) first
        std::function<void()> done = [] {};
    };
    std::vector<Opener> openers()
    {
        return {
            { "the workflow menu's button", Stands::beside, [&] { showPage (MainPage::Sound); return Spot { &editor().getHeader().getMenuButton(), { 22, 22 }, left }; } },
            { "the preset's name", Stands::hanging, [&]
              {
                  auto& navigator = editor().getHeader().getNavigator();
                  return Spot { &navigator, navigator.nameArea().getCentre(), right };
              } },
            { "a knob", Stands::hanging, [&]
              {
                  auto& k = labelled<varrin::widgets::Knob> (MainPage::Sound, "CUTOFF");
                  return Spot { &k, k.getFaceCentre().roundToInt(), right };
              } },
            { "a value field", Stands::hanging, [&]
              {
                  auto& field = labelled<varrin::widgets::ScrubField> (MainPage::Sound, "SEMI");
                  return Spot { &field, field.getLocalBounds().getCentre(), right };
              } },
            { "a source chip", Stands::hanging, [&]
              {
                  showPage (MainPage::Sound);
                  auto& chip = editor().getFooter().getSourceChip (0);
                  return Spot { &chip, chip.getLocalBounds().getCentre(), left };
              } },
            { "a dropdown", Stands::hanging, [&]
              {
                  showPage (MainPage::Sound);
                  auto* box = varrin::test::findDescendant<juce::ComboBox> (*editor().getWorkspace()->getPageComponent (MainPage::Sound));
                  return Spot { box, box->getLocalBounds().getCentre(), left };
              } },
            { "a routing row's source", Stands::hanging, [&]
              {
                  showPage (MainPage::Matrix);
                  auto& chip = dynamic_cast<veskand::ui::widgets::MatrixPage&> (*editor().getWorkspace()->getPageComponent (MainPage::Matrix)).getRow (0).getSourceChip();
                  return Spot { &chip, chip.getLocalBounds().getCentre(), left };
              } },
            { "a macro's destination", Stands::beside, [&]
              {
                  showPage (MainPage::Macros);
                  auto& button = varrin::test::findDescendant<veskand::ui::widgets::MacroRow> (*editor().getWorkspace()->getPageComponent (MainPage::Macros))->getTargetButton (0);
                  return Spot { &button, button.getLocalBounds().getCentre(), left };
              } },
            { "a routing row's destination", Stands::beside, [&]
              {
                  showPage (MainPage::Matrix);
                  auto& box = dynamic_cast<veskand::ui::widgets::MatrixPage&> (*editor().getWorkspace()->getPageComponent (MainPage::Matrix)).getRow (3).getDestination().comboBox();
                  return Spot { &box, box.getLocalBounds().getCentre(), left };
              } },
            // the fields' own menus, with their text selected: Cut is there to be picked
            { "a knob's value being typed", Stands::beside, [&]
              {
                  auto& k = labelled<varrin::widgets::Knob> (MainPage::Sound, "CUTOFF");
                  input.doubleClick (k, k.getValueTextArea().getCentre());
                  EXPECT_TRUE (waitFor ([&] { return k.getInlineEditor() != nullptr && k.getInlineEditor()->hasKeyboardFocus (false); }));
                  return selectedTextIn (k.getInlineEditor());
              },
              [&] { closeField(); } },
            { "the preset's name being typed", Stands::beside, [&]
              {
                  showPage (MainPage::Sound);
                  auto& navigator = editor().getHeader().getNavigator();
                  input.click (navigator, navigator.nameArea().getCentre());
                  EXPECT_TRUE (waitFor ([&] { return navigator.getNameEditor() != nullptr && navigator.getNameEditor()->hasKeyboardFocus (false); }));
                  return selectedTextIn (navigator.getNameEditor());
              },
              [&] { closeField(); } },
        };
    }

    // A right-click in a text field with all its text selected.
    Spot selectedTextIn (juce::TextEditor* field)
    {
        if (field == nullptr)
            return { nullptr, {}, right };
        field->selectAll();
        return { field, field->getLocalBounds().getCentre(), right };
    }
    void closeField()
    {
        input.tap (FakeInput::escape);
        EXPECT_TRUE (waitFor ([] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) == nullptr; }));
    }

    // What any item of these menus changes: the sound, the preset's name and files, the page, an
    // overlay, routing mode, an inline field or a prompt.
    struct Outcome
    {
        veskand::test::ParameterValues values;
        juce::String rest;
    };
    Outcome outcome()
    {
        auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        const auto presets = veskand::ui::EditorActions::userPresetFolder().findChildFiles (juce::File::findFiles, false);
        return { veskand::test::parameterValues (processor()),
                 "preset \"" + processor().getPresetName() + "\", " + juce::String (presets.size()) + " user presets, page "
                     + juce::String ((int) editor().getCurrentPage()) + ", overlay " + juce::String ((int) editor().getOverlayMode())
                     + ", routing " + juce::String (editor().getTargetRegistry().routingSource)
                     + (field != nullptr ? ", the field with the keys holds \"" + field->getText() + "\"" : "")
                     + (problems.isEmpty() ? "" : ", " + problems.joinIntoString ("; ")) };
    }
    ::testing::AssertionResult nothingRan (const Outcome& before)
    {
        const auto now = outcome();
        const auto changed = veskand::test::valueDifferences (now.values, before.values);
        if (changed.isEmpty() && now.rest == before.rest)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "something ran: " << changed << "; " << now.rest << " (before: " << before.rest << ")";
    }

    // Where the open menu is on the screen, and the pointer, for a failure's message.
    static juce::String menuAndPointer()
    {
        return WindowInput::menuAndPointer (openMenuOnScreen(), juce::Desktop::getMousePosition());
    }

    void openMenu (const Spot& spot)
    {
        input.click (*spot.component, spot.at, spot.button);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "no menu opened";
        input.settle (400); // a musician's second click comes later than JUCE's first moments of a menu
    }
};
} // namespace

// The menu is open; a click at the place that opened it (on what opened it) closes it, picks none
// of its items, and opens no menu again.
TEST_P (MenuClicks, AClickAgainOnWhatOpenedAMenuClosesItAndRunsNothing)
{
    for (const auto& opener : openers())
    {
        SCOPED_TRACE (opener.what);
        const auto spot = opener.spot();
        ASSERT_NE (spot.component, nullptr);
        const auto before = outcome();
        openMenu (spot);
        const auto where = menuAndPointer();

        input.click (*spot.component, spot.at, spot.button);
        EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << "the menu stayed open; " << where;
        input.settle (400);
        EXPECT_FALSE (isMenuOpen()) << "a menu opened again";
        EXPECT_TRUE (nothingRan (before)) << where;
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
        opener.done();
    }
}

// Where each menu stands: hanging from what opened it, where JUCE hangs it clear of the pointer;
// beside the pointer where JUCE would open it at the pointer (the workflow menu, a field's own
// menu), or slide it back over the pointer, taller than the room above and below what opened it
// (a macro's destinations, a routing row's list of destinations).
TEST_P (MenuClicks, EachMenuHangsFromWhatOpenedItOrStandsBesideThePointer)
{
    for (const auto& opener : openers())
    {
        SCOPED_TRACE (opener.what);
        const auto spot = opener.spot();
        ASSERT_NE (spot.component, nullptr);
        openMenu (spot);
        const auto menu = openMenuOnScreen();
        const auto pointer = juce::Desktop::getMousePosition();
        const auto control = spot.component->getScreenBounds();
        const auto hangs = (menu.getY() == control.getBottom() || menu.getBottom() == control.getY()) && ! menu.contains (pointer);
        if (opener.stands == Stands::hanging)
            EXPECT_TRUE (hangs) << "not hanging from what opened it, at " << control.toString() << "; " << menuAndPointer();
        else
            EXPECT_TRUE (besideThePointer (menu, pointer)) << "what opened it at " << control.toString() << "; " << menuAndPointer();
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
        opener.done();
    }
}

// A click held long enough for JUCE to take its release as a pick, on what opens a menu at the press
// (a right-click on a knob, a value field or the preset's name, a press on a dropdown): the menu
// stays open, with nothing run, until Escape closes it.
TEST_P (MenuClicks, ASlowClickThatOpensAMenuLeavesItOpenWithNothingRun)
{
    for (const auto& opener : openers())
    {
        const auto spot = opener.spot();
        if (spot.button != right && dynamic_cast<juce::ComboBox*> (spot.component) == nullptr)
            continue; // opens once released
        SCOPED_TRACE (opener.what);
        const auto before = outcome();
        input.moveTo (*spot.component, spot.at);
        input.press (spot.button);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "no menu opened";
        input.settle (400);
        const auto where = menuAndPointer();
        input.release (spot.button);
        input.settle (400);

        EXPECT_TRUE (isMenuOpen()) << "the release closed the menu; " << where;
        EXPECT_TRUE (nothingRan (before)) << where;
        input.tap (FakeInput::escape);
        EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << "Escape did not close the menu";
        EXPECT_TRUE (nothingRan (before));
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
        opener.done();
    }
}

INSTANTIATE_TEST_SUITE_P (Desktops, MenuClicks, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace menu_clicks_window_tests
