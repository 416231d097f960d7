// The editor inside a host's window, as a host on Linux shows a plug-in (see HostWindow.h): JUCE's
// window made inside the host's, the keys on the host's side until the first click, and the host's
// window taking the focus at the start of every click, which JUCE's window takes back for the click
// and hears of only afterwards. Without the editor keeping its window's memory in step, JUCE hands
// the keys back to what the window held before each click: the page, or the control clicked
// before. On the bare X server the test moves the focus to the host's window before each press; under
// openbox, its click-to-focus does.

#include "HostWindow.h"
#include "support/GestureLog.h"
#include "ui/support/EditorWindow.h"
#include "varrin/widgets/Knob.h"
#include "varrin/window/ValueControlWindow.h"

#include <gtest/gtest.h>

namespace host_keys_window_tests
{
using varrin::test::Desktop;
using varrin::test::FakeInput;
using varrin::widgets::Knob;

namespace
{
constexpr int revertToParent = 2, revertToPointerRoot = 1;

// What the plug-in's wrapper puts on the desktop: a plain component holding the editor, brought to
// the front on a click (which asks for the keys for it, and so for the editor, on every click).
class PluginContent : public juce::Component
{
public:
    explicit PluginContent (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setOpaque (true);
        setBroughtToFrontOnMouseClick (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

juce::String describe (const juce::Component* c)
{
    if (c == nullptr)
        return "nothing";
    const auto name = c->getTitle().isNotEmpty() ? c->getTitle() : c->getName();
    return juce::String (typeid (*c).name()) + (name.isNotEmpty() ? " \"" + name + "\"" : juce::String());
}

class HostKeys : public veskand::test::EditorFixture,
                 protected veskand::test::WindowInput,
                 public ::testing::WithParamInterface<Desktop>
{
protected:
    HostKeys() : EditorFixture (true) {}

    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << varrin::test::needsDisplay;
        useDesktop (GetParam());
        if (HasFatalFailure())
            return;
        auto& e = open();
        e.showProblem = [] (const juce::String&, const juce::String&) {};
        content = std::make_unique<PluginContent> (e);
        ASSERT_TRUE (host_window::create (0, 0, content->getWidth(), content->getHeight()));
        // the editor is attached while the host's window is not on the screen yet: its first
        // grab of the keys is refused, and its window has never had the focus before a click
        content->addToDesktop (0, (void*) host_window::window());
        content->setVisible (true);
        ASSERT_TRUE (waitFor ([this] { return content->getPeer() != nullptr; }));
        input.settle (100);
        ASSERT_TRUE (host_window::map());
        host_window::greetEmbeddedWindow();
        host_window::setFocus (host_window::focusChild(), revertToParent);
        input.settle (300);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        input.settle();
        content.reset();
        close();
        host_window::destroy();
        input.settle();
    }

    Knob& knob (const juce::String& caption)
    {
        auto* k = veskand::test::findLabelled<Knob> (*editor, caption);
        EXPECT_NE (k, nullptr) << caption;
        return *k;
    }

    // On the bare server the test is the host's window manager.
    bool hostTakesFocus() const { return GetParam() == Desktop::bare; }

    // A hand's click: the press is handled before the release is sent.
    void handClick (juce::Component& c, juce::Point<int> at, int button = 1)
    {
        input.moveTo (c, at);
        if (hostTakesFocus())
            host_window::setFocus (host_window::window(), revertToPointerRoot);
        input.press (button);
        input.release (button);
        input.settle (100);
    }

    // Press and release reach the editor together, `count` times, as a quick tap or a tool clicks.
    void quickClicks (juce::Component& c, juce::Point<int> at, int count)
    {
        input.moveTo (c, at);
        host_window::clickNow (1, count, hostTakesFocus());
        input.settle (150);
    }

    void click (bool quick, juce::Component& c, juce::Point<int> at)
    {
        if (quick)
            quickClicks (c, at, 1);
        else
            handClick (c, at);
    }

    bool upMoves (juce::Slider& s)
    {
        const auto before = s.getValue();
        input.tap (FakeInput::up);
        return waitFor ([&] { return s.getValue() > before; }, 3000);
    }

    juce::TextEditor* focusedField() { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); }

    // The field open over the knob has the keys: it takes typing, and Return sets the value.
    void typeIntoFieldOf (Knob& k)
    {
        ASSERT_NE (k.getInlineEditor(), nullptr) << "no field opened";
        EXPECT_TRUE (waitFor ([&] { return focusedField() == k.getInlineEditor(); }, 3000))
            << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());
        input.type ("1k");
        input.tap (FakeInput::returnKey);
        EXPECT_TRUE (waitFor ([&] { return std::abs (k.getValue() - 1000.0) < 0.5; }, 3000)) << "the value is " << k.getValue();
    }

    std::unique_ptr<PluginContent> content;
};
} // namespace

// A clicked knob takes the arrow keys; so does the next one clicked, which they then leave alone.
TEST_P (HostKeys, AClickedKnobTakesTheArrowKeys)
{
    for (const auto quick : { false, true })
    {
        SCOPED_TRACE (quick ? "quick clicks" : "a hand's clicks");
        auto& reso = knob ("RESO");
        auto& cutoff = knob ("CUTOFF");
        veskand::test::hostSetPlain (processor.apvts, "filterCutoff", 1000.0f); // room to go up
        click (quick, reso, reso.getFaceCentre().roundToInt());
        EXPECT_TRUE (reso.hasKeyboardFocus (false)) << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());
        EXPECT_TRUE (upMoves (reso)) << "Up after a click on RESO";

        click (quick, cutoff, cutoff.getFaceCentre().roundToInt());
        const auto reso1 = reso.getValue();
        EXPECT_TRUE (upMoves (cutoff)) << "Up after a click on CUTOFF";
        EXPECT_EQ (reso.getValue(), reso1) << "RESO moved instead";
    }
}

// A double-click on the value text opens a field that takes typing, quick or not.
TEST_P (HostKeys, ADoubleClickOnTheValueOpensAFieldThatTakesTheTyping)
{
    for (const auto quick : { false, true })
    {
        SCOPED_TRACE (quick ? "quick clicks" : "a hand's clicks");
        auto& cutoff = knob ("CUTOFF");
        veskand::test::hostSetPlain (processor.apvts, "filterCutoff", 20000.0f);
        input.settle (60);
        const auto at = cutoff.getValueTextArea().getCentre();
        if (quick)
        {
            quickClicks (cutoff, at, 2);
        }
        else
        {
            input.moveTo (cutoff, at);
            for (int i = 0; i < 2; ++i)
            {
                if (hostTakesFocus())
                    host_window::setFocus (host_window::window(), revertToPointerRoot);
                input.press();
                input.release();
            }
            input.settle (150);
        }
        typeIntoFieldOf (cutoff);
    }
}

// "Enter value..." picked from the knob's menu opens a field that takes typing.
TEST_P (HostKeys, EnterValueFromTheKnobsMenuOpensAFieldThatTakesTheTyping)
{
    auto& cutoff = knob ("CUTOFF");
    veskand::test::hostSetPlain (processor.apvts, "filterCutoff", 20000.0f);
    handClick (cutoff, cutoff.getFaceCentre().roundToInt(), 3);
    pickOpenMenuRow (veskand::test::menuRowOf (cutoff.buildContextMenu(), "Enter value..."));
    input.settle (200);
    typeIntoFieldOf (cutoff);
}

// The host hiding its window around the editor (the plug-in window's close button) while the
// field holds typed text ends the field at once, as a click elsewhere does: what was typed is
// written then, once, and nothing more when the host shows the window again and it is clicked.
TEST_P (HostKeys, HidingTheHostsWindowEndsAnOpenFieldAtOnce)
{
    auto& reso = knob ("RESO");
    veskand::test::hostSetPlain (processor.apvts, "filterReso", 0.0f);
    input.settle (60);
    quickClicks (reso, reso.getValueTextArea().getCentre(), 2);
    ASSERT_NE (reso.getInlineEditor(), nullptr) << "no field opened";
    ASSERT_TRUE (waitFor ([&] { return focusedField() == reso.getInlineEditor(); }, 3000));
    input.type ("41");
    veskand::test::GestureLog log (processor);

    ASSERT_TRUE (host_window::unmap());
    input.settle (300);
    EXPECT_EQ (reso.getInlineEditor(), nullptr) << "the field stayed open in the hidden window";
    EXPECT_NEAR (veskand::test::plainValue (processor.apvts, "filterReso"), 0.41f, 1.0e-4f);
    EXPECT_EQ (log.events.size(), 3u) << "not one begin, write and end";

    ASSERT_TRUE (host_window::map());
    input.settle (300);
    auto& header = editor->getHeader();
    handClick (header, { header.getWidth() / 2, 4 });
    input.settle (300);
    EXPECT_EQ (log.events.size(), 3u) << "written again after the window came back";
    EXPECT_TRUE (log.pairingFaults().empty());
}

// The editor's own keys and the name field of the preset, after a click.
TEST_P (HostKeys, TheScaleKeysAndThePresetNameTakeTheKeysAfterAClick)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    input.keyDown (FakeInput::control);
    input.tap (FakeInput::equals);
    input.keyUp (FakeInput::control);
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.25f; }, 3000)) << "Ctrl+= after a click on RESO";
    editor->setDisplayScale (1.0f);
    input.settle (100);

    auto& navigator = editor->getHeader().getNavigator();
    handClick (navigator, navigator.nameArea().getCentre());
    ASSERT_TRUE (waitFor ([&] { return focusedField() != nullptr && navigator.isParentOf (focusedField()); }, 3000))
        << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());
    auto& field = *focusedField();
    field.selectAll();
    input.type ("host");
    input.tap (FakeInput::returnKey);
    EXPECT_TRUE (waitFor ([&] { return processor.getPresetName() == "host"; }, 3000)) << "the name is " << processor.getPresetName();
}

// A right-click on the preset's name (something that takes no keys) leaves the keys with the knob
// clicked before, whether its menu is dismissed or "Save preset as..." is picked and its prompt
// closed.
TEST_P (HostKeys, TheKnobClickedBeforeKeepsTheKeysAcrossThePresetMenu)
{
    auto& reso = knob ("RESO");
    auto& navigator = editor->getHeader().getNavigator();
    for (const auto pick : { false, true })
    {
        SCOPED_TRACE (pick ? "Save preset as..., then Escape" : "the menu dismissed with Escape");
        handClick (reso, reso.getFaceCentre().roundToInt());
        ASSERT_TRUE (upMoves (reso));
        handClick (navigator, navigator.nameArea().getCentre(), 3);
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        if (pick)
        {
            pickOpenMenuRow (veskand::test::menuRowOf (editor->buildPresetMenu(), "Save preset as..."));
            ASSERT_TRUE (waitFor ([&] { return focusedField() != nullptr; }, 3000)) << "the prompt's field has no keys";
        }
        host_window::pressKey (0xff1b); // Escape
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
        input.settle (200);
        EXPECT_TRUE (reso.hasKeyboardFocus (false)) << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());
        EXPECT_TRUE (upMoves (reso));
    }
}

// After "Open matrix" picked from the workflow menu the host's window takes the focus back, as
// a window manager gives it to the window it manages once a menu has gone, and forwards the keys
// it does not use: they reach the Matrix page, and the editor's own keys work.
TEST_P (HostKeys, AfterOpenMatrixTheHostsForwardedKeysReachTheMatrixPage)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    const auto row = veskand::test::menuRowOf (editor->buildWorkflowMenu(), "Open matrix");
    handClick (editor->getHeader().getMenuButton(), { 22, 22 });
    pickOpenMenuRow (row);
    ASSERT_TRUE (waitFor ([&] { return editor->getCurrentPage() == veskand::ui::MainPage::Matrix; }));
    input.settle (200);
    if (hostTakesFocus())
        host_window::setFocus (host_window::window(), revertToPointerRoot);
    input.settle (200);

    host_window::pressKey ('=', true);
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.25f; }, 3000)) << "Ctrl+= after Open matrix";
    EXPECT_TRUE (veskand::test::pageHasFocus (*editor)) << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());
}

INSTANTIATE_TEST_SUITE_P (Desktops, HostKeys, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace host_keys_window_tests
