// Space in the whole editor, with real key events: on a button, toggle, tab or chip reached with
// Tab it presses it as Return does, once a press however long it is held and wherever the keys go
// meanwhile, and never runs the pattern; in a text field it types a space.

#include "HostWindow.h"
#include "processor/VeskandAudioProcessor.h"
#include "tests/ui/window/HostWindow.h"
#include "ui/Editor.h"
#include "ui/support/EditorWindow.h"
#include "ui/views/BrowseView.h"
#include "ui/views/WorkspaceHost.h"
#include "ui/widgets/MacroAssignment.h"
#include "ui/widgets/OscCard.h"
#include "ui/widgets/PlayOverlay.h"
#include "ui/widgets/PresetDetailPanel.h"
#include "ui/widgets/VoiceFilterPanel.h"
#include "varrin/widgets/StepPhraseGrid.h"
#include "varrin/widgets/Tab.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace
{
using veskand::ui::MainPage;
using veskand::ui::OverlayMode;
using varrin::test::FakeInput;
using varrin::test::findDescendant;


class SpaceKeyWindow : public veskand::test::EditorWindowFixture
{
protected:
    // A click on empty space of a page, the browser or the settings, which hands them the keys,
    // then Tab until the target has them: how a musician reaches a control from the keyboard.
    void tabTo (juce::Component& emptySpace, juce::Component& target)
    {
        input.click (emptySpace, bareSpotOf (emptySpace));
        ASSERT_TRUE (waitFor ([&] { return editor->hasKeyboardFocus (true); }));
        for (int i = 0; i < 300 && ! target.hasKeyboardFocus (false); ++i)
            input.tap (FakeInput::tab);
        ASSERT_TRUE (target.hasKeyboardFocus (false)) << "Tab never reached " << target.getTitle();
    }

    // A point of c where a click lands on none of its children (on c itself, or through a page that
    // takes no clicks to what lies behind it).
    static juce::Point<int> bareSpotOf (juce::Component& c)
    {
        for (int y = 4; y < c.getHeight() - 4; y += 6)
            for (int x = 4; x < c.getWidth() - 4; x += 6)
                if (const juce::Point<int> p { x, y }; c.getComponentAt (p) == &c || c.getComponentAt (p) == nullptr)
                    return p;
        ADD_FAILURE() << "no bare spot";
        return {};
    }

    juce::Component& pageComponent (MainPage which)
    {
        editor->setPage (which);
        input.settle (60);
        return *editor->getWorkspace()->getPageComponent (which);
    }

    veskand::ui::views::BrowseView& openBrowser()
    {
        input.click (editor->getHeader().getNavigator().getBrowseButton(), { 20, 20 });
        auto& browser = *editor->getBrowser();
        EXPECT_TRUE (waitFor ([&] { return browser.isShowing() && browser.hasKeyboardFocus (true) && ! browser.isScanning(); }));
        return browser;
    }

    veskand::ui::widgets::SettingsPanel& openSettings()
    {
        editor->setOverlay (OverlayMode::Settings);
        auto& panel = editor->getSettingsPanel();
        EXPECT_TRUE (waitFor ([&] { return panel.hasKeyboardFocus (true); }));
        return panel;
    }

    varrin::widgets::Tab& patternTab (const juce::String& text)
    {
        auto& page = pageComponent (MainPage::Pattern);
        return *findDescendant<varrin::widgets::Tab> (page, [&] (auto& t) { return t.getButtonText() == text; });
    }

    // Space held down long enough for the window system to repeat it a while, then let go.
    void holdSpace()
    {
        const auto repeat = input.keyRepeat();
        pressSpace();
        keepHolding ((int) (repeat.delayMs + 20 * repeat.intervalMs));
        releaseSpace();
    }
    void pressSpace() { input.keyDown (FakeInput::space); }
    void keepHolding (int ms)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms; juce::Time::getMillisecondCounter() < end;)
            input.settle (20);
    }
    void releaseSpace()
    {
        input.keyUp (FakeInput::space);
        input.settle (150);
    }

    // A check of a held key, with the desktop's own key repeat and with a slow one a musician may
    // choose, whose first repeat comes after a second and a half; the desktop's is put back after.
    template <typename Check>
    void withEveryKeyRepeat (Check check)
    {
        const auto desktops = input.keyRepeat();
        for (const auto delayMs : { desktops.delayMs, 1500u })
        {
            SCOPED_TRACE ("first repeat after " + std::to_string (delayMs) + " ms");
            input.setKeyRepeat ({ delayMs, desktops.intervalMs });
            check();
        }
        input.setKeyRepeat (desktops);
    }

    void tapSpace()
    {
        input.tap (FakeInput::space);
        input.settle (150);
    }
};

// Counts the Space presses that reach a component, before anything else hears them.
struct SpacePresses : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        count += key.getKeyCode() == juce::KeyPress::spaceKey ? 1 : 0;
        return false;
    }
    int count = 0;
};

// Where the keys go while Space is held, or between two quick presses, depends on who gives a
// window the focus: these run on the bare server and under a window manager.
class SpaceKeyOnDesktop : public SpaceKeyWindow,
                          public ::testing::WithParamInterface<varrin::test::Desktop>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << veskand::test::needsDisplay;
        useDesktop (GetParam());
        if (! HasFatalFailure())
            SpaceKeyWindow::SetUp();
    }
};
} // namespace

// Each case reaches a control with Tab and presses Space once: the control acts exactly once (a
// toggle pressed twice would be back where it was), and Space never reaches the page behind it.
TEST_F (SpaceKeyWindow, SpacePressesTheFocusedControlOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> pressAndCheck;
    };
    auto& header = editor->getHeader();
    const std::vector<Case> cases {
        { "the next-preset arrow", [&]
          {
              const auto before = editor->getCatalogueIndex();
              tabTo (pageComponent (MainPage::Sound), header.getNavigator().getNextButton());
              tapSpace();
              EXPECT_EQ (editor->getCatalogueIndex(), before + 1);
          } },
        { "LEGATO", [&]
          {
              const auto before = plain ("legato");
              tabTo (pageComponent (MainPage::Sound), header.getLegatoChip());
              tapSpace();
              EXPECT_NE (plain ("legato"), before);
          } },
        { "a wave cell", [&]
          {
              auto& page = pageComponent (MainPage::Sound);
              auto& square = findDescendant<veskand::ui::widgets::OscCard> (page)->waveCell (1);
              ASSERT_EQ (plain ("osc1Wave"), 0.0f);
              tabTo (page, square);
              tapSpace();
              EXPECT_EQ (plain ("osc1Wave"), 1.0f);
          } },
        { "the filter's power switch", [&]
          {
              auto& page = pageComponent (MainPage::Sound);
              const auto before = plain ("filterEnabled");
              tabTo (page, findDescendant<veskand::ui::widgets::VoiceFilterPanel> (page)->getEnableChip());
              tapSpace();
              EXPECT_NE (plain ("filterEnabled"), before);
          } },
        { "a Pattern page tab", [&]
          {
              auto& tie = patternTab ("TIE");
              ASSERT_FALSE (tie.getToggleState());
              tabTo (pageComponent (MainPage::Pattern), tie);
              tapSpace();
              EXPECT_TRUE (tie.getToggleState());
          } },
        { "a Pattern page toggle", [&]
          {
              auto& pattern = dynamic_cast<veskand::ui::widgets::PlayOverlay&> (pageComponent (MainPage::Pattern));
              const auto before = pattern.isHoldOn();
              tabTo (pattern, patternTab ("HOLD"));
              tapSpace();
              EXPECT_NE (pattern.isHoldOn(), before);
          } },
        { "a Pattern page dropdown", [&]
          {
              auto& pattern = dynamic_cast<veskand::ui::widgets::PlayOverlay&> (pageComponent (MainPage::Pattern));
              tabTo (pattern, pattern.getLoopLengthBox());
              tapSpace();
              EXPECT_TRUE (waitFor ([] { return isMenuOpen(); })) << "the dropdown's list did not open";
          } },
        { "a footer source chip", [&]
          {
              auto& chip = editor->getFooter().getSourceChip (0);
              int activations = 0;
              chip.setAssignMenuOverride ([&] { ++activations; });
              tabTo (pageComponent (MainPage::Sound), chip);
              tapSpace();
              EXPECT_EQ (activations, 1);
          } },
        { "the browser's CLOSE", [&]
          {
              auto& browser = openBrowser();
              tabTo (*browser.getChildComponent (0), browser.getDetail().getCloseButton());
              tapSpace();
              EXPECT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));
          } },
        { "Import theme", [&]
          {
              auto& panel = openSettings();
              int imports = 0;
              panel.onImportTheme = [&] { ++imports; }; // a real file chooser would wait for a person
              tabTo (panel, panel.getImportButton());
              tapSpace();
              EXPECT_EQ (imports, 1);
              editor->closeOverlays();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.pressAndCheck();
        EXPECT_FALSE (processor.isPatternPlaying()) << "Space on " << c.what << " ran the pattern";
        processor.setPatternPlaying (false);
        juce::PopupMenu::dismissAllActiveMenus();
        input.settle (60);
    }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// Held Space arrives as a run of presses; only the first one acts, and none reaches the page.
TEST_F (SpaceKeyWindow, HeldSpacePressesOnce)
{
    auto& legato = editor->getHeader().getLegatoChip();
    tabTo (pageComponent (MainPage::Pattern), legato);
    withEveryKeyRepeat ([&]
                        {
                            SpacePresses heard;
                            legato.addKeyListener (&heard);
                            const auto before = plain ("legato");
                            holdSpace();
                            legato.removeKeyListener (&heard);

                            ASSERT_GT (heard.count, 2) << "the held key did not arrive as a run of presses";
                            EXPECT_NE (plain ("legato"), before) << "LEGATO was switched an even number of times";
                            EXPECT_FALSE (processor.isPatternPlaying()) << "the repeated presses ran the pattern";

                            tapSpace();
                            EXPECT_EQ (plain ("legato"), before) << "the next press after the release did nothing";
                        });
}

// A held Space's repeat whose release and press come apart, something else between them, is a
// repeat still: the control is pressed once.
TEST_F (SpaceKeyWindow, ARepeatWhoseReleaseComesApartFromItsPressIsARepeatStill)
{
    auto& legato = editor->getHeader().getLegatoChip();
    tabTo (pageComponent (MainPage::Pattern), legato);
    const auto before = plain ("legato");
    input.keyDown (FakeInput::space);
    ASSERT_TRUE (waitFor ([&] { return plain ("legato") != before; })) << "the press did nothing";
    for (int i = 0; i < 3; ++i)
        input.repeatWithMoveBetween (FakeInput::space, editor->getScreenBounds().getCentre() + juce::Point<int> (4 * i, 0));
    input.keyUp (FakeInput::space);
    input.settle (150);
    EXPECT_NE (plain ("legato"), before) << "a repeat pressed LEGATO again";
}

// Space goes down on a control, another program's window takes the keys and hears its release;
// back in the editor, the next press of Space is a press of its own, however soon it comes.
TEST_F (SpaceKeyWindow, APressAfterAReleaseElsewhereCounts)
{
    auto& legato = editor->getHeader().getLegatoChip();
    tabTo (pageComponent (MainPage::Pattern), legato);
    const auto before = plain ("legato");
    input.keyDown (FakeInput::space);
    ASSERT_TRUE (waitFor ([&] { return plain ("legato") != before; })) << "the press did nothing";

    ASSERT_TRUE (host_window::create (1400, 100, 200, 100) && host_window::map()) << "no window of another program";
    auto& peer = *editor->getPeer();
    host_window::setFocus (host_window::window(), 1);
    ASSERT_TRUE (waitFor ([&] { return ! peer.isFocused(); }));
    input.keyUp (FakeInput::space);
    host_window::setFocus ((unsigned long) peer.getNativeHandle(), 1);
    ASSERT_TRUE (waitFor ([&] { return peer.isFocused() && legato.hasKeyboardFocus (false); }));
    host_window::destroy();

    tapSpace();
    EXPECT_EQ (plain ("legato"), before) << "the press was taken for a repeat of the one whose release went elsewhere";
}

// On the Pattern page, held Space starts the pattern once, however many presses its holding
// repeats, and the next press stops it.
TEST_F (SpaceKeyWindow, HeldSpaceOnThePatternPageStartsThePatternOnce)
{
    auto& page = pageComponent (MainPage::Pattern);
    auto* grid = findDescendant<varrin::widgets::StepPhraseGrid> (page);
    ASSERT_NE (grid, nullptr);
    input.click (*grid, { grid->getWidth() / 3, grid->getHeight() / 2 });
    input.settle (80);
    withEveryKeyRepeat ([&]
                        {
                            SpacePresses heard;
                            page.addKeyListener (&heard);
                            holdSpace();
                            page.removeKeyListener (&heard);

                            ASSERT_GT (heard.count, 2) << "the held key did not arrive as a run of presses";
                            EXPECT_TRUE (processor.isPatternPlaying()) << "the pattern was started and stopped an even number of times";
                            tapSpace();
                            EXPECT_FALSE (processor.isPatternPlaying()) << "the next press after the release did not stop it";
                        });
}

// A text field types Space; in the macro's name too, where the name is typed in place.
TEST_F (SpaceKeyWindow, SpaceInATextFieldTypesASpace)
{
    auto& browser = openBrowser();
    auto& search = browser.getSearchField();
    input.click (search, search.getLocalBounds().getCentre());
    ASSERT_TRUE (waitFor ([&] { return search.hasKeyboardFocus (false); }));
    input.type ("a b");
    EXPECT_EQ (search.getText(), "a b");
    input.tap (FakeInput::escape);
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));

    auto& macros = pageComponent (MainPage::Macros);
    auto& name = findDescendant<veskand::ui::widgets::MacroRow> (macros)->getNameLabel();
    input.click (name, name.getLocalBounds().getCentre());
    ASSERT_TRUE (waitFor ([&] { return name.getCurrentTextEditor() != nullptr && name.getCurrentTextEditor()->hasKeyboardFocus (false); }));
    auto& field = *name.getCurrentTextEditor();
    field.selectAll();
    input.type ("x y");
    EXPECT_EQ (field.getText(), "x y");
    EXPECT_FALSE (processor.isPatternPlaying());
}

// Held on a page button reached with Tab, Space switches the page once. The keys go to the page
// with it, and the Pattern page takes Space for the pattern: the held key's repeats must not start
// it there, and the next press after the release does.
TEST_P (SpaceKeyOnDesktop, HeldSpaceOnAPageButtonSwitchesThePageAndNothingMore)
{
    tabTo (pageComponent (MainPage::Sound), editor->getFooter().getPageButton (MainPage::Pattern));
    pressSpace();
    ASSERT_TRUE (waitFor ([&] { return editor->getCurrentPage() == MainPage::Pattern && pageHasFocus(); }))
        << "Space did not switch to the Pattern page and give it the keys";
    auto& page = *editor->getWorkspace()->getPageComponent (MainPage::Pattern);
    SpacePresses heard;
    page.addKeyListener (&heard);
    keepHolding (1500);
    releaseSpace();
    page.removeKeyListener (&heard);

    ASSERT_GT (heard.count, 2) << "the held key's repeats did not reach the page";
    EXPECT_FALSE (processor.isPatternPlaying()) << "the held key's repeats started the pattern";
    EXPECT_EQ (editor->getCurrentPage(), MainPage::Pattern);
    tapSpace();
    EXPECT_TRUE (processor.isPatternPlaying()) << "the next press after the release did not start the pattern";
    processor.setPatternPlaying (false);
}

// Held on a dropdown reached with Tab, Space opens its list, which then has the keys and takes
// Space as Return: the held key's repeats must not pick from it. Let go, the list is still open,
// and Space or Return picks from it as usual.
TEST_P (SpaceKeyOnDesktop, HeldSpaceOnADropdownOpensItsListUntilAKeyPicksFromIt)
{
    const struct
    {
        const char* what;
        FakeInput::Key key;
    } picks[] = { { "Space", FakeInput::space }, { "Return", FakeInput::returnKey } };

    auto& pattern = dynamic_cast<veskand::ui::widgets::PlayOverlay&> (pageComponent (MainPage::Pattern));
    for (const auto& pick : picks)
    {
        SCOPED_TRACE (pick.what);
        pattern.setLoopBars (8);
        tabTo (pattern, pattern.getLoopLengthBox());
        pressSpace();
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "the list did not open";
        const juce::Component::SafePointer<juce::Component> list (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        SpacePresses heard;
        list->addKeyListener (&heard);
        keepHolding (1500);
        EXPECT_TRUE (list != nullptr && list->isShowing()) << "the held key's repeats closed the list";
        if (list != nullptr)
            list->removeKeyListener (&heard);
        releaseSpace();
        EXPECT_GT (heard.count, 1) << "the held key's repeats did not reach the list";
        ASSERT_TRUE (isMenuOpen()) << "the list closed";

        // the list opens with the loop's length (8 bars) marked; the item above it is 4 bars
        input.tap (FakeInput::up);
        input.tap (pick.key);
        EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << "the key did not pick from the list";
        EXPECT_EQ (pattern.getBars(), 4);
        EXPECT_FALSE (processor.isPatternPlaying());
        juce::PopupMenu::dismissAllActiveMenus();
        input.settle (60);
    }
}

// A press that follows a release is a press of its own, however soon it comes and wherever the
// release went. Space on a page button hands the keys to the page, which hears the release;
// Shift+Tab goes back to LEGATO, and Space presses it. A quick hand's keys overlap (Space goes
// down before Tab is up), so no other key's release comes between the two presses of Space, which
// are far less apart than the window system's repeat delay.
TEST_P (SpaceKeyOnDesktop, SpaceTabAndSpaceAgainAtOncePressesBothControls)
{
    auto& legato = editor->getHeader().getLegatoChip();
    const auto before = plain ("legato");
    tabTo (pageComponent (MainPage::Sound), editor->getFooter().getPageButton (MainPage::Fx));

    constexpr int quickly = 10; // ms for JUCE to handle each key event before the next one
    const auto start = juce::Time::getMillisecondCounter();
    input.keyDown (FakeInput::space, 100); // a hand's tap is down for about a tenth of a second
    input.keyUp (FakeInput::space, quickly);
    ASSERT_EQ (editor->getCurrentPage(), MainPage::Fx) << "Space did not switch to the FX page";
    ASSERT_TRUE (pageHasFocus()) << "the keys did not go to the page";
    input.keyDown (FakeInput::shift, quickly);
    for (int i = 0; i < 10 && ! legato.hasKeyboardFocus (false); ++i)
    {
        input.keyDown (FakeInput::tab, quickly);
        if (! legato.hasKeyboardFocus (false))
            input.keyUp (FakeInput::tab, quickly);
    }
    ASSERT_TRUE (legato.hasKeyboardFocus (false)) << "Shift+Tab from the FX page did not reach LEGATO";
    input.keyUp (FakeInput::shift, quickly);
    input.keyDown (FakeInput::space, quickly);
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    input.keyUp (FakeInput::tab, quickly);
    input.keyUp (FakeInput::space, quickly);
    input.settle (150);

    EXPECT_NE (plain ("legato"), before) << "the second press, " << elapsed << " ms after the first, was taken for a repeat";
    EXPECT_FALSE (processor.isPatternPlaying());
}

// Another program's window takes the focus while Space is down on LEGATO and hears its release,
// which this program never hears. When the editor's window gets the focus back, LEGATO has the
// keys again, and the next press of Space presses it: the key must not stay held for good.
TEST_P (SpaceKeyOnDesktop, AfterItsReleaseWentToAnotherProgramSpacePressesAgain)
{
    auto& legato = editor->getHeader().getLegatoChip();
    const auto before = plain ("legato");
    tabTo (pageComponent (MainPage::Sound), legato);
    pressSpace();
    ASSERT_NE (plain ("legato"), before) << "Space did not press LEGATO";

    constexpr int revertToPointerRoot = 1;
    ASSERT_TRUE (host_window::create (1700, 1000, 100, 100));
    ASSERT_TRUE (host_window::map());
    host_window::setFocus (host_window::window(), revertToPointerRoot);
    ASSERT_TRUE (waitFor ([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }))
        << "the other window did not take the keys";
    releaseSpace();
    host_window::setFocus ((unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle(), revertToPointerRoot);
    host_window::destroy();
    ASSERT_TRUE (waitFor ([&] { return legato.hasKeyboardFocus (false); })) << "LEGATO did not get the keys back";

    tapSpace();
    EXPECT_EQ (plain ("legato"), before) << "the first press after the keys came back was taken for a repeat";
}

INSTANTIATE_TEST_SUITE_P (Desktops, SpaceKeyOnDesktop, veskand::test::onEveryDesktop, varrin::test::desktopName);
