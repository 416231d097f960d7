// Where the keys go after ordinary clicks, in the whole editor in a real window with real pointer
// and key events, a click before every key: a button, toggle, dropdown or chip acts once and leaves
// the keys where they were; a value chip keeps its value and takes the arrows; a click on
// something that takes no keys (a row's background, a footer dial, empty space) hands them to no
// button; Return in the browser loads whatever was clicked before it; the editor's scale keys
// work from text fields; Space runs the pattern after a click on the Pattern page.

#include "processor/VeskandAudioProcessor.h"
#include "support/GestureLog.h"
#include "ui/Editor.h"
#include "ui/support/EditorWindow.h"
#include "ui/views/BrowseView.h"
#include "ui/views/WorkspaceHost.h"
#include "ui/widgets/MacroAssignment.h"
#include "ui/widgets/MatrixPage.h"
#include "ui/widgets/PlayOverlay.h"
#include "ui/widgets/PresetCategoryRail.h"
#include "ui/widgets/PresetDetailPanel.h"
#include "ui/widgets/PresetResultsList.h"
#include "ui/widgets/RoutingRow.h"
#include "ui/widgets/VoiceFilterPanel.h"
#include "varrin/widgets/Tab.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

#include <map>

namespace keys_window_tests
{

using veskand::ui::MainPage;
using veskand::ui::OverlayMode;
using varrin::test::FakeInput;
using varrin::test::findDescendant;

namespace
{
// What a stray Return could change: the overlay, the page, the scale, the preset, a menu or alert
// opened, the pattern started, and every parameter's value.
struct Snapshot
{
    OverlayMode overlay;
    MainPage page;
    float scale;
    juce::String presetSource, presetName;
    bool modal, playing;
    std::map<juce::String, float> parameters;

    bool operator== (const Snapshot& o) const
    {
        return overlay == o.overlay && page == o.page && scale == o.scale && presetSource == o.presetSource
               && presetName == o.presetName && modal == o.modal && playing == o.playing && parameters == o.parameters;
    }

    juce::String differencesFrom (const Snapshot& o) const
    {
        juce::StringArray d;
        if (overlay != o.overlay)
            d.add ("overlay " + juce::String ((int) o.overlay) + " -> " + juce::String ((int) overlay));
        if (page != o.page)
            d.add ("page " + juce::String ((int) o.page) + " -> " + juce::String ((int) page));
        if (scale != o.scale)
            d.add ("scale " + juce::String (o.scale) + " -> " + juce::String (scale));
        if (presetSource != o.presetSource || presetName != o.presetName)
            d.add ("preset " + o.presetName + " -> " + presetName);
        if (modal != o.modal)
            d.add (modal ? "a menu or alert opened" : "a menu or alert closed");
        if (playing != o.playing)
            d.add (playing ? "the pattern started" : "the pattern stopped");
        for (const auto& [id, value] : parameters)
            if (o.parameters.count (id) != 0 && o.parameters.at (id) != value)
                d.add (id + " " + juce::String (o.parameters.at (id)) + " -> " + juce::String (value));
        return d.joinIntoString (", ");
    }
};

class KeysWindow : public veskand::test::EditorWindowOnDesktop
{
protected:
    Snapshot snapshot()
    {
        Snapshot s { editor->getOverlayMode(), editor->getCurrentPage(), editor->getDisplayScale(), processor.getPresetSource(),
                     processor.getPresetName(), isMenuOpen(), processor.isPatternPlaying(), {} };
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                s.parameters[withId->paramID] = p->getValue();
        return s;
    }

    // Presses Return and says what it changed, with what had the keys.
    juce::String whatReturnChanged()
    {
        const auto* holder = juce::Component::getCurrentlyFocusedComponent();
        const auto holderName = holder == nullptr ? juce::String ("nothing") : describe (*holder);
        const auto before = snapshot();
        input.tap (FakeInput::returnKey);
        input.settle (150);
        const auto after = snapshot();
        juce::PopupMenu::dismissAllActiveMenus();
        input.settle();
        return after == before ? juce::String() : after.differencesFrom (before) + " (the keys were with " + holderName + ")";
    }

    static juce::String describe (const juce::Component& c)
    {
        const auto name = c.getTitle().isNotEmpty() ? c.getTitle() : c.getName();
        return juce::String (typeid (c).name()) + (name.isNotEmpty() ? " \"" + name + "\"" : juce::String());
    }

    // A point of c where the click lands on c itself, none of its children, and passes the test.
    static juce::Point<int> bareSpotOf (juce::Component& c, std::function<bool (juce::Point<int>)> accept = nullptr)
    {
        for (int y = 4; y < c.getHeight() - 4; y += 6)
            for (int x = 4; x < c.getWidth() - 4; x += 6)
                if (const juce::Point<int> p { x, y }; c.getComponentAt (p) == &c && (accept == nullptr || accept (p)))
                    return p;
        ADD_FAILURE() << "no bare spot on " << describe (c);
        return {};
    }

    void clickOn (juce::Component& c, juce::Point<int> local)
    {
        input.click (c, local);
        input.settle (80);
    }
    void clickOn (juce::Component& c) { clickOn (c, c.getLocalBounds().getCentre()); }

    template <typename Page>
    Page& page (MainPage which)
    {
        auto& p = showPage<Page> (which);
        EXPECT_TRUE (waitFor ([&] { return p.hasKeyboardFocus (true); }));
        return p;
    }

    juce::Component& pageComponent (MainPage which)
    {
        editor->setPage (which);
        input.settle (60);
        return *editor->getWorkspace()->getPageComponent (which);
    }

    veskand::ui::views::BrowseView& openBrowser()
    {
        auto& button = editor->getHeader().getNavigator().getBrowseButton();
        clickOn (button);
        auto& browser = *editor->getBrowser();
        EXPECT_TRUE (waitFor ([&] { return browser.isShowing() && browser.hasKeyboardFocus (true) && ! browser.isScanning(); }));
        return browser;
    }
};
} // namespace

// Each click, then Return: Return was nobody's, so nothing happens.
TEST_P (KeysWindow, AfterAClickOnAControlOrOnNothingReturnChangesNothing)
{
    ASSERT_TRUE (waitFor ([&] { return pageHasFocus(); }));

    struct Case
    {
        const char* what;
        std::function<void()> click;
    };
    auto& header = editor->getHeader();
    auto& footer = editor->getFooter();
    const std::vector<Case> cases {
        { "empty space in the header", [&] { clickOn (header, bareSpotOf (header)); } },
        { "the next-preset arrow", [&] { clickOn (header.getNavigator().getNextButton()); } },
        { "a footer macro dial", [&]
          {
              pageComponent (MainPage::Macros);
              clickOn (footer, footer.macroDialBounds (1).getCentre());
          } },
        { "the filter's power switch", [&]
          {
              auto& filter = *findDescendant<veskand::ui::widgets::VoiceFilterPanel> (pageComponent (MainPage::Sound));
              clickOn (filter.getEnableChip());
          } },
        { "a Pattern page toggle", [&]
          {
              auto& pattern = page<veskand::ui::widgets::PlayOverlay> (MainPage::Pattern);
              clickOn (*findDescendant<varrin::widgets::Tab> (pattern, [] (auto& t) { return t.getButtonText() == "RETRIG"; }));
          } },
        { "a dropdown closed with Escape", [&]
          {
              auto& pattern = page<veskand::ui::widgets::PlayOverlay> (MainPage::Pattern);
              clickOn (pattern.getLoopLengthBox());
              ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
              input.tap (FakeInput::escape);
              ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
          } },
        { "a Matrix row's background", [&]
          {
              auto& row = page<veskand::ui::widgets::MatrixPage> (MainPage::Matrix).getRow (2);
              clickOn (row, bareSpotOf (row));
          } },
        { "a footer page button", [&] { clickOn (footer.getPageButton (MainPage::Fx)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.click();
        EXPECT_EQ (whatReturnChanged(), juce::String()) << "after a click on " << c.what;
        EXPECT_TRUE (pageHasFocus()) << "after a click on " << c.what << " the page lost the keys";
    }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// A click on a value chip is no drag: wherever it lands on the chip, the value stays, and the chip
// has the keys for its arrows. OCT, with its five steps, once took the octave from the click's
// height.
TEST_P (KeysWindow, AClickOnAValueChipLeavesItsValueAndGivesItTheArrows)
{
    auto& octave = editor->getHeader().getOctaveChip();
    struct Case
    {
        const char* where;
        int y;
    };
    const Case cases[] { { "top", 2 }, { "middle", octave.getHeight() / 2 }, { "bottom", octave.getHeight() - 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        setPlain ("octave", 0.0f); // -2
        // the last case's click is long past: this one is no double-click
        input.settle (juce::MouseEvent::getDoubleClickTimeout() + 100);
        clickOn (octave, { octave.getWidth() / 2, c.y });
        EXPECT_EQ (plain ("octave"), 0.0f) << "a click at its " << c.where << " moved the octave to " << octave.getValueText();
        EXPECT_TRUE (waitFor ([&] { return octave.hasKeyboardFocus (false); })) << "the chip has no keys";
        input.tap (FakeInput::up);
        input.settle (100);
        EXPECT_EQ (plain ("octave"), 1.0f) << "Up after a click at its " << c.where << " left " << octave.getValueText();
    }

    // a drag moves it by its travel, a step for every 16 pixels, as one gesture
    setPlain ("octave", 4.0f); // +2
    input.settle (juce::MouseEvent::getDoubleClickTimeout() + 100);
    veskand::test::GestureLog log (processor);
    const juce::Point<int> middle { octave.getWidth() / 2, octave.getHeight() / 2 };
    input.drag (octave, middle, middle.translated (0, 36), 9);
    input.settle (60);
    EXPECT_EQ (plain ("octave"), 2.0f) << "36 pixels down from +2 left " << octave.getValueText();
    EXPECT_EQ (log.count ("octave", veskand::test::GestureLog::Kind::begin), 1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// Before the first click the keys may be nowhere in the window (it came up without the focus, or
// the window got it back with nothing to return it to): the click, wherever it lands, hands them
// to the page, not to the first button inside what was clicked.
TEST_P (KeysWindow, WithTheKeysNowhereAClickOnEmptySpaceGivesThemToThePage)
{
    auto& canvas = editor->getCanvas();
    auto& header = editor->getHeader();
    for (auto* place : { &canvas, static_cast<juce::Component*> (&header) })
    {
        juce::Component::unfocusAllComponents();
        ASSERT_FALSE (editor->hasKeyboardFocus (true));
        clickOn (*place, bareSpotOf (*place));
        EXPECT_TRUE (pageHasFocus());
        EXPECT_EQ (whatReturnChanged(), juce::String());
    }

    juce::Component::unfocusAllComponents();
    editor->getPeer()->handleFocusLoss();
    editor->getPeer()->handleFocusGain();
    EXPECT_TRUE (pageHasFocus()) << "the window got the focus back with nothing to return it to";
}

TEST_P (KeysWindow, OpeningTheSettingsFromTheMenuOrClickingItsEmptyAreaGivesReturnToNothing)
{
    pickMenuItem (editor->getHeader().getMenuButton(), { 22, 22 }, editor->buildWorkflowMenu(), juce::String::fromUTF8 ("Settings\xe2\x80\xa6"));
    auto& panel = editor->getSettingsPanel();
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::Settings && panel.hasKeyboardFocus (true); }));
    EXPECT_EQ (whatReturnChanged(), juce::String()) << "after opening the settings from the menu";

    clickOn (panel, bareSpotOf (panel));
    EXPECT_EQ (whatReturnChanged(), juce::String()) << "after a click on the panel's empty area";
    EXPECT_TRUE (panel.hasKeyboardFocus (true));

    clickOn (panel.getScaleTab (3));
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.5f) << "the click works the tab";
    EXPECT_EQ (whatReturnChanged(), juce::String()) << "after a click on a scale tab";

    input.tap (FakeInput::tab);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &panel.getCloseButton()) << "Tab still reaches the panel's first control";
    input.tap (FakeInput::escape);
    EXPECT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None && pageHasFocus(); }));
}

// The name prompt of "Save preset as..." closes by Escape or by saving; the keys were with the page
// before it, or nowhere in the window (it had just come up): after it, Return opens no menu.
TEST_P (KeysWindow, AfterSaveAsClosesReturnOpensNoMenu)
{
    auto& navigator = editor->getHeader().getNavigator();
    for (const auto keysNowhere : { false, true })
        for (const auto key : { FakeInput::escape, FakeInput::returnKey })
        {
            SCOPED_TRACE (juce::String (key == FakeInput::escape ? "cancelled" : "saved") + (keysNowhere ? ", keys nowhere before" : ""));
            processor.setPresetName (keysNowhere ? "Keys nowhere" : "Keys with the page"); // a name no file has yet
            if (keysNowhere)
                juce::Component::unfocusAllComponents();
            input.click (navigator, navigator.nameArea().getCentre(), 3);
            ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
            input.tap (FakeInput::down);
            input.tap (FakeInput::down);
            input.tap (FakeInput::returnKey);
            ASSERT_TRUE (waitFor ([] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; }));
            input.tap (key);
            ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
            input.settle (200);
            EXPECT_EQ (whatReturnChanged(), juce::String());
            EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); })) << "the keys are the page's again";
        }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// Return in the browser loads the selected entry whatever was clicked before Down.
TEST_P (KeysWindow, InTheBrowserDownThenReturnLoadsAfterAnyClick)
{
    struct Case
    {
        const char* what;
        std::function<void (veskand::ui::views::BrowseView&)> click;
    };
    const std::vector<Case> cases {
        { "a category", [&] (auto& browser)
          {
              auto& rail = browser.getRail();
              const auto& items = rail.getItems();
              const auto init = std::find_if (items.begin(), items.end(), [] (auto& item) { return item.name.equalsIgnoreCase ("init"); });
              ASSERT_NE (init, items.end());
              const auto row = (int) std::distance (items.begin(), init);
              clickOn (rail, { rail.getWidth() / 2, 84 + 44 * row + 22 - rail.getScrollOffset() });
              ASSERT_EQ (rail.getSelectedIndex(), row);
          } },
        { "a tag chip", [&] (auto& browser)
          {
              auto& detail = browser.getDetail();
              ASSERT_FALSE (detail.getTagAreas().empty());
              const auto tag = detail.getTagAreas().front();
              clickOn (detail, tag.area.getCentre());
              ASSERT_EQ (browser.getTagFilter(), tag.tag);
          } },
        { "the detail panel's background", [&] (auto& browser)
          {
              auto& detail = browser.getDetail();
              clickOn (detail, bareSpotOf (detail, [&] (juce::Point<int> p)
                                           {
                                               for (const auto& t : detail.getTagAreas())
                                                   if (t.area.contains (p))
                                                       return false;
                                               return true;
                                           }));
          } },
        { "the star", [&] (auto& browser) { clickOn (browser.getDetail().getFavouriteButton()); } },
        { "empty space between the rail and the results", [&] (auto& browser)
          {
              auto& body = *browser.getChildComponent (0);
              clickOn (body, bareSpotOf (body));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& browser = openBrowser();
        c.click (browser);
        auto& list = browser.getResults();
        ASSERT_GE (list.getEntries().size(), 2u);
        const auto before = list.getSelectedIndex();
        input.tap (FakeInput::down);
        ASSERT_TRUE (waitFor ([&] { return list.getSelectedIndex() == before + 1; })) << "Down did not move the selection";
        const auto chosen = *list.getEntries()[(size_t) list.getSelectedIndex()];
        const auto favourite = browser.getDetail().getFavouriteButton().getToggleState();
        input.tap (FakeInput::returnKey);
        ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; })) << "Return did not close the browser";
        EXPECT_EQ (processor.getPresetSource(), "factory:" + chosen.xml) << "Return loaded nothing";
        EXPECT_EQ (browser.getDetail().getFavouriteButton().getToggleState(), favourite) << "Return worked the star";
        EXPECT_TRUE (waitFor ([&] { return pageHasFocus(); }));
    }
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

// A text field types text; the editor's scale and grid keys are never text.
TEST_P (KeysWindow, TheScaleKeysWorkFromTextFieldsAndTypeNothing)
{
    const auto ctrl = [&] (FakeInput::Key k)
    {
        input.keyDown (FakeInput::control);
        input.tap (k);
        input.keyUp (FakeInput::control);
        input.settle (100);
    };

    auto& browser = openBrowser();
    auto& search = browser.getSearchField();
    clickOn (search);
    ASSERT_TRUE (search.hasKeyboardFocus (false));
    input.type ("bass");
    ctrl (FakeInput::equals);
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.25f; })) << "Ctrl+= in the search field";
    ctrl (FakeInput::zero);
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.0f; })) << "Ctrl+0 in the search field";
    EXPECT_EQ (search.getText(), "bass");
    EXPECT_TRUE (search.hasKeyboardFocus (false)) << "the field keeps the keys";
    input.tap (FakeInput::escape);
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == OverlayMode::None; }));

    // the macro's name, typed in place on the Macros page
    editor->setPage (MainPage::Macros);
    input.settle (60);
    auto* assignment = findDescendant<veskand::ui::widgets::MacroRow> (*editor->getWorkspace()->getPageComponent (MainPage::Macros));
    ASSERT_NE (assignment, nullptr);
    auto& name = assignment->getNameLabel();
    input.click (name, name.getLocalBounds().getCentre());
    ASSERT_TRUE (waitFor ([&] { return name.getCurrentTextEditor() != nullptr && name.getCurrentTextEditor()->hasKeyboardFocus (false); }));
    auto& field = *name.getCurrentTextEditor();
    const auto text = field.getText();
    ctrl (FakeInput::equals);
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.25f; })) << "Ctrl+= in the macro name";
    ctrl (FakeInput::zero);
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.0f; }));
    ASSERT_NE (name.getCurrentTextEditor(), nullptr) << "the name is still being typed";
    EXPECT_EQ (name.getCurrentTextEditor()->getText(), text);
}

// Space runs and stops the pattern from anywhere on the Pattern page, after a click on a step, a
// toggle or a key.
TEST_P (KeysWindow, SpaceStartsAndStopsThePatternAfterAClickOnThePage)
{
    auto& pattern = page<veskand::ui::widgets::PlayOverlay> (MainPage::Pattern);
    struct Case
    {
        const char* what;
        std::function<void()> click;
    };
    const std::vector<Case> cases {
        { "a step", [&] { clickOn (pattern.getGrid(), { pattern.getGrid().getWidth() / 3, pattern.getGrid().getHeight() / 2 }); } },
        { "an edit toggle", [&] { clickOn (*findDescendant<varrin::widgets::Tab> (pattern, [] (auto& t) { return t.getButtonText() == "TIE"; })); } },
        { "a key", [&] { clickOn (pattern.getKeyboard(), { 10, pattern.getKeyboard().getHeight() - 10 }); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.click();
        ASSERT_FALSE (processor.isPatternPlaying());
        input.tap (FakeInput::space);
        EXPECT_TRUE (waitFor ([&] { return processor.isPatternPlaying(); })) << "Space after a click on " << c.what;
        input.tap (FakeInput::space);
        EXPECT_TRUE (waitFor ([&] { return ! processor.isPatternPlaying(); })) << "the second Space after a click on " << c.what;
    }
}
INSTANTIATE_TEST_SUITE_P (Desktops, KeysWindow, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace keys_window_tests
