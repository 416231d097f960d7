// The standalone program's window on a private X server, driven with real pointer and key events:
// its size at each scale, edge drags that snap to the steps, the shortcuts, and the choices that
// come back when the window is closed and opened again. HOME and the settings folder are the
// test's own.

#include "tests/ui/window/StandaloneWindow.h"
#include "ui/LookAndFeel.h"

using namespace veskand;
using veskand::test::ScopedSettingsHome;
using veskand::test::StandaloneWindow;
using veskand::test::storedSetting;
using varrin::test::FakeInput;
using ui::MainPage;

TEST_F (StandaloneWindow, OpensAtTheDesignSize)
{
    openWindow();
    EXPECT_EQ (editorSize(), juce::Point<int> (1332, 878));
    EXPECT_EQ (contentSize(), juce::Point<int> (1332, 878));
    EXPECT_EQ (editor().getDisplayScale(), 1.0f);
}

// The keys on the bare X server and under a window manager.
class StandaloneKeys : public veskand::test::StandaloneWindowOnDesktop
{
};

TEST_P (StandaloneKeys, ShortcutsWorkWithRealKeys)
{
    struct Step
    {
        const char* keys;
        std::function<void()> press;
        float scale;
    };
    const Step steps[] = {
        { "Ctrl =", [&] { chord ('='); }, 1.25f },
        { "Ctrl + (Shift =)", [&] { chord ('=', true); }, 1.5f },
        { "Ctrl = at the largest", [&] { chord ('='); }, 1.5f },
        { "Ctrl -", [&] { chord ('-'); }, 1.25f },
        { "Ctrl _ (Shift -)", [&] { chord ('-', true); }, 1.0f },
        { "Ctrl -", [&] { chord ('-'); }, 0.75f },
        { "Ctrl - at the smallest", [&] { chord ('-'); }, 0.75f },
        { "Ctrl 0", [&] { chord ('0'); }, 1.0f },
    };
    for (const auto& s : steps)
    {
        s.press();
        const auto size = ui::Editor::windowSizeFor (s.scale);
        EXPECT_TRUE (waitFor ([&] { return editorSize() == size && contentSize() == size; }))
            << s.keys << ": the editor is " << editorSize().toString() << " in a window of " << contentSize().toString();
        EXPECT_EQ (editor().getDisplayScale(), s.scale) << s.keys;
    }

    chord ('g', true);
    EXPECT_TRUE (editor().isDebugGridVisible()) << "Ctrl Shift G";
    chord ('g', true);
    EXPECT_FALSE (editor().isDebugGridVisible()) << "Ctrl Shift G again";

    editor().setOverlay (ui::OverlayMode::Settings);
    input.settle();
    input.tap (FakeInput::escape);
    EXPECT_EQ (editor().getOverlayMode(), ui::OverlayMode::None) << "Escape closes the settings";
    EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); })) << "the page takes the focus back";

    input.tap (static_cast<FakeInput::Key> ((unsigned long) '='));
    EXPECT_EQ (editor().getDisplayScale(), 1.0f) << "= without Ctrl is not a shortcut";
}

TEST_F (StandaloneWindow, DraggedEdgesSnapToAStepKeepingTheOppositeEdge)
{
    openWindow();
    struct Drag
    {
        const char* what;
        std::function<juce::Point<int>()> grip; // in the window
        juce::Point<int> by;
        float scale;
        bool keepsRight, keepsBottom;
    };
    const Drag drags[] = {
        { "the corner of the editor outwards", [&] { return window->getLocalPoint (&editor(), editorSize() - juce::Point<int> (3, 3)); },
          { 300, 200 }, 1.25f, false, false },
        { "the corner of the editor inwards", [&] { return window->getLocalPoint (&editor(), editorSize() - juce::Point<int> (3, 3)); },
          { -420, -300 }, 0.75f, false, false },
        { "the left edge of the window outwards", [&] { return juce::Point<int> (1, window->getHeight() / 2); }, { -350, 0 }, 1.25f,
          true, false },
        { "the top edge of the window inwards", [&] { return juce::Point<int> (window->getWidth() / 2, 1); }, { 0, 200 }, 0.75f, false,
          true },
    };
    for (const auto& d : drags)
    {
        editor().setDisplayScale (1.0f);
        ASSERT_TRUE (waitFor ([&] { return contentSize() == juce::Point<int> (1332, 878); }));
        window->setTopLeftPosition (300, 250);
        input.settle();
        const auto before = window->getBounds();
        const auto grip = d.grip();
        input.drag (*window, grip, grip + d.by, 8);
        const auto size = ui::Editor::windowSizeFor (d.scale);
        EXPECT_TRUE (waitFor ([&] { return editorSize() == size && contentSize() == size; }))
            << d.what << ": the editor is " << editorSize().toString() << " in a window of " << contentSize().toString();
        EXPECT_EQ (editor().getDisplayScale(), d.scale) << d.what;
        const auto after = window->getBounds();
        if (d.keepsRight)
            EXPECT_EQ (after.getRight(), before.getRight()) << d.what;
        else
            EXPECT_EQ (after.getX(), before.getX()) << d.what;
        if (d.keepsBottom)
            EXPECT_EQ (after.getBottom(), before.getBottom()) << d.what;
        else
            EXPECT_EQ (after.getY(), before.getY()) << d.what;
    }
}

TEST_F (StandaloneWindow, ScalePageAndTooltipsComeBackAfterReopening)
{
    for (const auto ownFolder : { true, false })
    {
        SCOPED_TRACE (ownFolder ? "editor settings in VARRIN_SETTINGS_HOME" : "editor and shell in one file");
        ScopedSettingsHome scope (true);
        if (! ownFolder)
            scope.unset ("VARRIN_SETTINGS_HOME");
        const auto editorFile = ui::settingsFileFor ("Veskand", "settings");
        const auto shellFile = ui::defaultSettingsFileFor ("Veskand", "settings");
        ASSERT_TRUE (shellFile.isAChildOf (scope.homeFolder()));
        ASSERT_EQ (editorFile == shellFile, ! ownFolder);

        openWindow();
        chord ('=');
        // one step up; a loaded machine may let the key repeat, so any larger scale will do
        ASSERT_TRUE (waitFor ([&] { return editor().getDisplayScale() > 1.0f; }));
        input.settle (100);
        const auto scale = editor().getDisplayScale();
        const juce::Point<int> scaledSize (juce::roundToInt (1332.0f * scale), juce::roundToInt (878.0f * scale));
        editor().getFooter().onPageSelected (MainPage::Fx);
        editor().getSettingsPanel().onTooltipsChosen (false);
        closeWindow();

        EXPECT_EQ (storedSetting (editorFile, "activePage"), juce::String ("3"));
        EXPECT_EQ (storedSetting (editorFile, "showTooltips"), juce::String ("0"));
        EXPECT_EQ (storedSetting (editorFile, "displayScale").value_or ("").getFloatValue(), scale);
        // the shell's own keys sit beside them, and the editor's keys were not lost to the shell's save
        EXPECT_TRUE (storedSetting (shellFile, "windowX").has_value());
        EXPECT_TRUE (storedSetting (shellFile, "filterState").has_value());
        if (ownFolder)
            EXPECT_FALSE (storedSetting (shellFile, "activePage").has_value()) << "the editor wrote outside its folder";

        openWindow();
        EXPECT_EQ (editor().getDisplayScale(), scale);
        EXPECT_EQ (editorSize(), scaledSize);
        EXPECT_EQ (contentSize(), scaledSize);
        EXPECT_EQ (editor().getCurrentPage(), MainPage::Fx);
        EXPECT_TRUE (editor().getWorkspace()->getPageComponent (MainPage::Fx)->isVisible());
        EXPECT_FALSE (editor().areTooltipsEnabled());
        EXPECT_EQ (editor().getTooltipLayer(), nullptr);
        closeWindow();
    }
}

// The shell's own settings file, when it is not the editor's, is told of in the editor's alert:
// drawn whole in the editor's look over the editor, and the page has the keys again after Escape.
TEST_P (StandaloneKeys, TheShellsOwnProblemIsToldInTheEditorsAlert)
{
    editor().showProblem = nullptr; // the real alert
    plugin::reportShellProblem (*window, ui::SettingsFile::problemTitle, "The shell's settings file could not be read.");
    ASSERT_TRUE (waitFor ([] { return test::openAlert() != nullptr; }));
    auto& alert = *test::openAlert();
    // where it stands once a window manager has taken it in (it may pass through other places)
    const auto overTheEditor = [&] { return editor().getScreenBounds().contains (alert.getScreenBounds()); };
    waitUntilOnScreen (alert, overTheEditor);
    EXPECT_NE (ui::LookAndFeel::layoutOf (alert), nullptr) << "drawn by JUCE's own look";
    EXPECT_EQ (alert.getName(), ui::SettingsFile::problemTitle);
    EXPECT_TRUE (overTheEditor()) << "not over the editor";
    input.tap (FakeInput::escape);
    ASSERT_TRUE (waitFor ([] { return test::openAlert() == nullptr; }));
    EXPECT_TRUE (waitFor ([this] { return pageHasFocus(); }));
}

// The window is made at 1x1 pixel and sized after; a window manager on a busy machine applies that
// first size late, and the program hears of it once it is already sized. Here another client puts
// the window at that size again: the window's size and the scale stay as they were, on both
// desktops (where it stands is the window system's to say: a window manager may move it first).
TEST_P (StandaloneKeys, ASizeTheWindowSystemPassesOnTheWayLeavesTheWindowAndTheScale)
{
    const auto window = (unsigned long) editor().getPeer()->getNativeHandle();
    const auto before = editorSize();
    const auto moveResize = reinterpret_cast<int (*) (void*, unsigned long, int, int, unsigned, unsigned)> (
        dlsym (RTLD_DEFAULT, "XMoveResizeWindow"));
    ASSERT_NE (moveResize, nullptr) << varrin::test::needsDisplay;
    moveResize (input.getDisplay(), window, 0, 0, 1, 1);
    input.settle (200);

    EXPECT_TRUE (waitFor ([&] { return editorSize() == before && contentSize() == before; }))
        << "the editor is " << editorSize().toString() << " in a window of " << contentSize().toString() << ", was " << before.toString();
    EXPECT_EQ (editor().getDisplayScale(), 1.0f);
    EXPECT_EQ (storedSetting (home.editorSettingsFile(), "displayScale").value_or ("1").getFloatValue(), 1.0f)
        << "a scale nobody chose is remembered";
}

// A window manager that fits windows to a screen smaller than the smallest editor (or any other
// client) asks the smaller size again each time the window goes back to its own. The window goes
// back a few times, as for a size passed on the way, then keeps the size it is given, with the
// editor at its smallest scale in it.
TEST_P (StandaloneKeys, AWindowSystemThatKeepsAskingASmallerSizeIsGivenItAfterAFewPutBacks)
{
    const auto handle = (unsigned long) window->getPeer()->getNativeHandle();
    const auto moveResize = reinterpret_cast<int (*) (void*, unsigned long, int, int, unsigned, unsigned)> (
        dlsym (RTLD_DEFAULT, "XMoveResizeWindow"));
    ASSERT_NE (moveResize, nullptr) << varrin::test::needsDisplay;
    const juce::Point<int> small { 900, 500 };
    const auto onServer = [&] { return varrin::test::serverWindowOf (*window).bounds; };
    // once JUCE has heard all the server said of the window
    const auto heard = [&] { return onServer() == window->getPeer()->getBounds(); };

    int asked = 0, putBack = 0, keptInARow = 0;
    while (asked < 12 && keptInARow < 3)
    {
        ASSERT_TRUE (waitFor (heard));
        const auto before = onServer();
        moveResize (input.getDisplay(), handle, before.getX(), before.getY(), (unsigned) small.x, (unsigned) small.y);
        ++asked;
        input.settle (100);
        ASSERT_TRUE (waitFor (heard)) << "the window at " << onServer().toString() << " on the server, "
                                      << window->getPeer()->getBounds().toString() << " in JUCE";
        // back at the size it had; or at the smallest editor's, which is the editor taking its
        // smallest scale in the window it was given
        const auto size = onServer().getBottomRight() - onServer().getPosition();
        putBack += size != small && size == before.getBottomRight() - before.getPosition() ? 1 : 0;
        keptInARow = size == small ? keptInARow + 1 : 0;
    }
    EXPECT_LE (putBack, 3) << "put back " << putBack << " times of " << asked;
    EXPECT_EQ (keptInARow, 3) << "the window never kept the size it was given";
    EXPECT_EQ (editor().getDisplayScale(), 0.75f);
    EXPECT_EQ (editorSize(), ui::Editor::windowSizeFor (0.75f));
}

INSTANTIATE_TEST_SUITE_P (Desktops, StandaloneKeys, veskand::test::onEveryDesktop, varrin::test::desktopName);
