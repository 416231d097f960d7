// The settings panel in the real editor window, worked from the keyboard alone with real key
// events: Tab goes round its controls without leaving it, Return presses what has the focus, the
// arrows change the theme, and Escape closes it.

#include "ui/BuiltInThemes.h"
#include "ui/support/EditorWindow.h"
#include "ui/ThemePalette.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace settings_panel_window_tests
{

using veskand::ui::OverlayMode;
using varrin::test::FakeInput;

namespace
{
// X11 key codes, cast to FakeInput::Key where they are tapped.
constexpr unsigned long downKey = 0xff54, upKey = 0xff52;

class SettingsPanelWindow : public veskand::test::EditorWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since it provides the editor used on the next line. The
        // settling afterwards lets the focus reach the panel before a test reads it.
        EditorWindowFixture::SetUp();
        editor->setOverlay (OverlayMode::Settings);
        input.settle();
    }

    // Asks for the focus of the whole program, so it can be null or a component outside the panel.
    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }
    // The true counts the panel's children too, so this holds for the panel itself and for each
    // control in it.
    bool focusIsInPanel() const { return editor->getSettingsPanel().hasKeyboardFocus (true); }

    // Tabs forward until the component has the focus; false when a whole round never reaches it.
    bool tabTo (juce::Component& target)
    {
        // The focus is checked before each Tab, so a target that already has it costs none. Twenty
        // is well above the panel's 11 stops, enough for a full round from any start; raise it if
        // the panel grows past that.
        for (int i = 0; i < 20 && focused() != &target; ++i)
            input.tap (FakeInput::tab);
        // The loop ends either on the target or on the count, so the focus is looked at once more
        // to tell which.
        return focused() == &target;
    }
};
} // namespace

// The close button at the top right is read first, so Tab comes to it first; Return on the panel
// itself, where the keys are when it opens, still closes nothing.
TEST_F (SettingsPanelWindow, TabGoesRoundThePanelsControlsInReadingOrder)
{
    auto& panel = editor->getSettingsPanel();
    EXPECT_EQ (focused(), &panel) << "opening the panel gives the keyboard to the panel itself, where Return presses nothing";
    input.tap (FakeInput::tab);
    EXPECT_EQ (focused(), &panel.getCloseButton()) << "the first Tab enters the controls";

    // Every stop must be listed, in order: a control added to the panel shifts all the later ones.
    // The panel itself is missing because Tab never comes back to it.
    std::vector<juce::Component*> expected { &panel.getCloseButton(), &panel.getScaleTab (0), &panel.getScaleTab (1),
                                             &panel.getScaleTab (2), &panel.getScaleTab (3), &panel.getTooltipsOnTab(),
                                             &panel.getTooltipsOffTab(), &panel.getThemeBox(), &panel.getImportButton(),
                                             &panel.getThemesFolderButton(), &panel.getUserPresetsButton() };
    // One round would not show what follows the last stop. The second one starts with the Tab from
    // the user presets button, which has to lead back to the close button.
    for (size_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto* now = focused();
            EXPECT_EQ (now, expected[i]) << "stop " << i << " of round " << round << ": "
                                         << (now != nullptr ? now->getTitle() : juce::String ("nothing"));
            input.tap (FakeInput::tab);
        }

    // and backwards, also from the panel itself
    struct Back
    {
        juce::Component* from;
        juce::Component* to;
    };
    // Three ways back: one step inside the round, from the first stop round to the last, and from
    // the panel itself, which also leads to the last.
    for (const auto& b : { Back { &panel.getScaleTab (0), &panel.getCloseButton() }, Back { &panel.getCloseButton(), &panel.getUserPresetsButton() },
                           Back { &panel, &panel.getUserPresetsButton() } })
    {
        // Each case sets its own starting point, so a failure in one does not carry over to the
        // next.
        b.from->grabKeyboardFocus();
        // Shift is held around the Tab and has to be let go again, or it would also apply to the
        // keys of the next case.
        input.keyDown (FakeInput::shift);
        input.tap (FakeInput::tab);
        input.keyUp (FakeInput::shift);
        EXPECT_EQ (focused(), b.to) << "Shift + Tab from " << b.from->getTitle();
    }
}

TEST_F (SettingsPanelWindow, ReturnPressesTheFocusedControlAndTheArrowsChangeTheTheme)
{
    auto& panel = editor->getSettingsPanel();

    // Fatal, since a Return with the focus elsewhere would press some other control and make the
    // later failures misleading.
    ASSERT_TRUE (tabTo (panel.getScaleTab (3)));
    input.tap (FakeInput::returnKey);
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.5f);
    EXPECT_TRUE (panel.getScaleTab (3).getToggleState());
    // 1998 is 1.5 x 1332, so the window itself has grown along with the reported scale.
    EXPECT_EQ (editor->getWidth(), 1998);
    ASSERT_TRUE (focusIsInPanel()) << "the window's new size keeps the focus where it was";

    ASSERT_TRUE (tabTo (panel.getTooltipsOffTab()));
    input.tap (FakeInput::returnKey);
    EXPECT_FALSE (editor->areTooltipsEnabled());
    // The setting is checked twice, as the editor's live state and as the text that was saved.
    EXPECT_EQ (stored ("showTooltips"), "0");

    ASSERT_TRUE (tabTo (panel.getThemeBox()));
    input.tap (static_cast<FakeInput::Key> (downKey));
    // The arrow changes the theme at once, with no list to open and no Return to confirm.
    EXPECT_EQ (editor->getThemeName(), "velvetReactor");
    // The palette is shared by the whole interface, so this shows that the colours were applied
    // and not just the name.
    EXPECT_EQ (veskand::ui::ThemePalette::bgGround, juce::Colour (0xff100804));
    input.tap (static_cast<FakeInput::Key> (downKey));
    input.tap (static_cast<FakeInput::Key> (downKey));
    input.tap (static_cast<FakeInput::Key> (upKey));
    // Two steps down and one up from velvetReactor make one step down, so blueCurrent comes right
    // after it and Up undoes a Down.
    EXPECT_EQ (editor->getThemeName(), "blueCurrent");
    EXPECT_EQ (stored ("themeName"), "blueCurrent");

    ASSERT_TRUE (tabTo (panel.getThemesFolderButton()));
    juce::File revealed;
    // Replaces the hook before the button is pressed, so the test receives the folder itself. The
    // lambda refers to a local variable and must not be called once the test has returned.
    editor->revealFolder = [&revealed] (const juce::File& folder) { revealed = folder; };
    input.tap (FakeInput::returnKey);
    EXPECT_TRUE (revealed.isDirectory());
    // The folder has to lie inside the fixture's own home folder, not in that of whoever runs the
    // tests.
    EXPECT_TRUE (revealed.isAChildOf (home.homeFolder()));
    EXPECT_TRUE (problems.isEmpty());

    ASSERT_TRUE (tabTo (panel.getCloseButton()));
    input.tap (FakeInput::returnKey);
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (SettingsPanelWindow, EscapeClosesThePanelFromAnyOfItsControls)
{
    auto& panel = editor->getSettingsPanel();
    // Naming the list's type turns each pointer into a juce::Component*, so different kinds of
    // control can share one loop.
    for (auto* control : std::initializer_list<juce::Component*> { &panel.getScaleTab (1), &panel.getThemeBox(),
                                                                   &panel.getUserPresetsButton(), &panel.getCloseButton() })
    {
        // The Escape of the pass before closed the panel, so each pass opens it again; in the
        // first it is open already from SetUp().
        editor->setOverlay (OverlayMode::Settings);
        input.settle();
        ASSERT_TRUE (tabTo (*control)) << control->getTitle();
        input.tap (FakeInput::escape);
        EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None) << control->getTitle();
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (focusIsInPanel()) << "the keyboard goes back to the page";
    }

    // with the panel closed, Escape is not the editor's to use
    input.tap (FakeInput::escape);
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
}

TEST_F (SettingsPanelWindow, ThePointerWorksEveryPartOfThePanel)
{
    auto& panel = editor->getSettingsPanel();
    // Clicks the middle of a control, in its own coordinates, and lets the events be handled so
    // that the checks can follow directly.
    const auto clickOn = [this] (juce::Component& c)
    {
        input.click (c, c.getLocalBounds().getCentre());
        input.settle();
    };

    clickOn (panel.getScaleTab (2));
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.25f);
    EXPECT_TRUE (panel.getScaleTab (2).getToggleState());
    // Choosing one scale must leave the others off; a neighbour stands for them here.
    EXPECT_FALSE (panel.getScaleTab (1).getToggleState());

    clickOn (panel.getTooltipsOffTab());
    EXPECT_FALSE (editor->areTooltipsEnabled());
    EXPECT_EQ (stored ("showTooltips"), "0");
    // Switched off first and then on, so the "1" below can only come from this click.
    clickOn (panel.getTooltipsOnTab());
    EXPECT_TRUE (editor->areTooltipsEnabled());
    EXPECT_EQ (stored ("showTooltips"), "1");

    juce::File revealed;
    editor->revealFolder = [&revealed] (const juce::File& folder) { revealed = folder; };
    clickOn (panel.getThemesFolderButton());
    // The folder must also hold the template by the time it is shown.
    EXPECT_TRUE (revealed.getChildFile ("custom-theme-template.json").existsAsFile());

    clickOn (panel.getCloseButton());
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (problems.isEmpty());
}

} // namespace settings_panel_window_tests
