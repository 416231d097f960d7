// The editor inside a host's window, as a host on Linux shows a plug-in (see HostWindow.h): JUCE's
// window made inside the host's, the keys on the host's side until the first click, and the host's
// window taking the focus at the start of every click, which JUCE's window takes back for the click
// and hears of only afterwards. Without the editor keeping its window's memory in step, JUCE hands
// the keys back to what the window held before each click: the page, or the control clicked
// before. On the bare X server the test moves the focus to the host's window before each press; under
// openbox, its click-to-focus does. The host uses Space and Ctrl+S itself and sends every other key
// it gets on to the editor's window, as a host's socket does.

#include "HostWindow.h"
#include "JuceRequests.h"
#include "support/GestureLog.h"
#include "ui/EditorActions.h"
#include "ui/support/EditorWindow.h"
#include "varrin/widgets/HostWindowKeys.h"
#include "varrin/widgets/Knob.h"
#include "varrin/window/ValueControlWindow.h"
#include "varrin/window/WindowSystemEvents.h"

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
// the front on a click (which asks for the keys for it, and so for the editor, on every click). A
// size the host gives its window passes to the editor, and a size the editor takes itself goes to
// the window.
class PluginContent : public juce::Component
{
public:
    explicit PluginContent (juce::Component& e) : editor (e)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setOpaque (true);
        setBroughtToFrontOnMouseClick (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void resized() override
    {
        const juce::ScopedValueSetter<bool> fromHere (sizingEditor, true);
        editor.setBounds (getLocalBounds());
    }
    void childBoundsChanged (juce::Component*) override
    {
        if (! sizingEditor)
            setSize (editor.getWidth(), editor.getHeight());
    }

private:
    juce::Component& editor;
    bool sizingEditor = false;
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
        host_window::endTheProgramOnWindowSystemErrors();
        openInHostWindow();
    }

    void TearDown() override
    {
        closeHostWindow();
        host_window::leaveWindowSystemErrorsToWhomeverHadThem();
    }

    // roomBelow: the host's own window reaches that far below the editor, as a host's bar does
    void openInHostWindow (int roomBelow = 0)
    {
        auto& e = open();
        e.showProblem = [] (const juce::String&, const juce::String&) {};
        content = std::make_unique<PluginContent> (e);
        ASSERT_TRUE (host_window::create (0, 0, content->getWidth(), content->getHeight() + roomBelow));
        // the host's events are handled by the same loop as the editor's, as a host's are
        juce::LinuxEventLoop::registerFdCallback (host_window::connectionNumber(), [] (int) { host_window::handleEvents(); });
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

    void closeHostWindow()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        input.settle();
        content.reset();
        close();
        if (host_window::connectionNumber() >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (host_window::connectionNumber());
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
        host_window::pressKey (0xff52); // Up
        return waitFor ([&] { return s.getValue() > before; });
    }

    juce::TextEditor* focusedField() { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); }

    // The field open over the knob has the keys: it takes typing, and Return sets the value.
    void typeIntoFieldOf (Knob& k)
    {
        ASSERT_NE (k.getInlineEditor(), nullptr) << "no field opened";
        EXPECT_TRUE (waitFor ([&] { return focusedField() == k.getInlineEditor(); }))
            << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());
        input.type ("1k");
        input.tap (FakeInput::returnKey);
        EXPECT_TRUE (waitFor ([&] { return std::abs (k.getValue() - 1000.0) < 0.5; })) << "the value is " << k.getValue();
    }

    std::unique_ptr<PluginContent> content;
};
} // namespace

// The host's socket hands the editor's window the 1 x 1 pixel of its first allocation while it
// makes the window: the editor opens at the scale stored (1.0 with none) and fills its window, and
// the stored scale stays as it was, however often the window is opened.
TEST_P (HostKeys, TheEditorOpensAtTheStoredScaleWhateverSizeTheHostPassesOnTheWay)
{
    for (const auto scale : { 0.0f, 1.25f, 1.0f, 0.75f })
    {
        SCOPED_TRACE (scale == 0.0f ? juce::String ("nothing stored") : "stored " + juce::String (scale));
        if (scale > 0.0f)
        {
            closeHostWindow();
            veskand::test::writeSettings (settingsFile(), { { "displayScale", scale } });
            openInHostWindow();
        }
        const auto expected = scale > 0.0f ? scale : 1.0f;
        const auto size = veskand::ui::Editor::windowSizeFor (expected);
        EXPECT_TRUE (waitFor ([&] { return content->getBounds().getBottomRight() == size && editor->getBounds().getBottomRight() == size; }))
            << "the window is " << content->getBounds().toString() << ", the editor " << editor->getBounds().toString();
        EXPECT_EQ (editor->getDisplayScale(), expected);
        EXPECT_EQ (editor->getCanvas().getTransform(), juce::AffineTransform::scale (expected));
        if (scale > 0.0f)
            EXPECT_EQ (stored ("displayScale").value_or ("").getFloatValue(), scale);
        else
            EXPECT_FALSE (stored ("displayScale").has_value()) << "stored " << *stored ("displayScale");
    }
}

// The host closes its window with the editor in every state a musician leaves it in: a field open
// with typed text, a menu open, a knob holding the keys. Its close button takes the keyboard's focus
// to the host's window and the host tells the editor's window that the focus has left; as JUCE
// walks up the window tree from the focused window to see whether it still has the focus, the
// host's windows go (a window manager destroys its frame, the host its window). The host ends the
// program on any error of the window system handed to it, as a GTK host does: it lives through
// every close, and the editor closes whole.
TEST_P (HostKeys, TheHostLivesThroughClosingItsWindowInEveryState)
{
    enum class State
    {
        fieldOpen,
        menuOpen,
        knobHasTheKeys
    };
    for (int round = 0; round < 4; ++round)
    {
        for (const auto state : { State::fieldOpen, State::menuOpen, State::knobHasTheKeys })
        {
            SCOPED_TRACE ("round " + juce::String (round) + ", state " + juce::String ((int) state));
            if (content == nullptr)
                openInHostWindow();
            auto& reso = knob ("RESO");
            switch (state)
            {
                case State::fieldOpen:
                    quickClicks (reso, reso.getValueTextArea().getCentre(), 2);
                    ASSERT_TRUE (waitFor ([&] { return reso.getInlineEditor() != nullptr && focusedField() == reso.getInlineEditor(); }));
                    input.type ("42");
                    break;
                case State::menuOpen:
                    handClick (reso, reso.getFaceCentre().roundToInt(), 3);
                    ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
                    break;
                case State::knobHasTheKeys:
                    handClick (reso, reso.getFaceCentre().roundToInt());
                    ASSERT_TRUE (upMoves (reso));
                    break;
            }

            juce_requests::betweenTheFocusAndTheNextRequest ([] { host_window::destroyWindow(); });
            host_window::takeTheFocusForTheCloseButton();
            EXPECT_TRUE (waitFor ([] { return juce_requests::hasRun(); })) << "JUCE never asked where the focus went";
            input.settle (200);
            closeHostWindow();
        }
    }
}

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
    ASSERT_TRUE (waitFor ([&] { return focusedField() == reso.getInlineEditor(); }));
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
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.25f; })) << "Ctrl+= after a click on RESO";
    editor->setDisplayScale (1.0f);
    input.settle (100);

    auto& navigator = editor->getHeader().getNavigator();
    handClick (navigator, navigator.nameArea().getCentre());
    ASSERT_TRUE (waitFor ([&] { return focusedField() != nullptr && navigator.isParentOf (focusedField()); }))
        << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());
    auto& field = *focusedField();
    field.selectAll();
    input.type ("host");
    input.tap (FakeInput::returnKey);
    EXPECT_TRUE (waitFor ([&] { return processor.getPresetName() == "host"; })) << "the name is " << processor.getPresetName();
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
            ASSERT_TRUE (waitFor ([&] { return focusedField() != nullptr; })) << "the prompt's field has no keys";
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

    const auto hostsFocus = host_window::focusedWindow();
    host_window::pressKey ('=', true);
    EXPECT_TRUE (waitFor ([&] { return editor->getDisplayScale() == 1.25f; })) << "Ctrl+= after Open matrix";
    input.settle (100);
    EXPECT_EQ (host_window::focusedWindow(), hostsFocus) << "a key the host sent on took the keyboard's focus from it";
}

// After a click on a knob the window system sends every key to the editor's window. The keys the
// editor uses stay there; the others go on to the host, whose own keys then act.
TEST_P (HostKeys, TheHostsOwnKeysReachTheHostAfterAClickOnAKnob)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    ASSERT_TRUE (upMoves (reso)) << "Up after a click on RESO";
    const auto editorsFocus = host_window::focusedWindow();
    host_window::resetKeyCounts();

    struct HostKey
    {
        const char* name;
        unsigned long keysym;
        bool control;
    };
    for (const auto& key : { HostKey { "Space", 0x20, false }, HostKey { "Ctrl+S", 's', true }, HostKey { "Space again", 0x20, false } })
    {
        SCOPED_TRACE (key.name);
        const auto before = host_window::timesHostUsed (key.keysym, key.control);
        const auto value = reso.getValue();
        host_window::pressKey (key.keysym, key.control);
        EXPECT_TRUE (waitFor ([&] { return host_window::timesHostUsed (key.keysym, key.control) == before + 1; }))
            << "the host saw it " << host_window::timesHostUsed (key.keysym, key.control) - before << " times";
        EXPECT_EQ (reso.getValue(), value);
    }
    EXPECT_EQ (host_window::focusedWindow(), editorsFocus);
    EXPECT_TRUE (upMoves (reso)) << "the knob lost its arrows";
    EXPECT_TRUE (reso.hasKeyboardFocus (false)) << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());

    // A key neither uses goes to the host once and back once, and ends there.
    host_window::resetKeyCounts();
    host_window::pressKey (0xff50); // Home
    input.settle (300);
    host_window::handleEvents();
    input.settle (100);
    EXPECT_EQ (host_window::keysSentOn(), 1) << "Home went round between host and editor";
    EXPECT_TRUE (upMoves (reso));
}

// A click into the host's own window shortly after a click on a knob is the musician's, however
// soon it comes: the host keeps the keyboard's focus and its keys act there. Only a focus the host
// takes while the pointer is still on the editor comes back to the editor.
TEST_P (HostKeys, AClickOnTheHostsOwnWindowJustAfterAClickOnAKnobLeavesTheFocusWithTheHost)
{
    constexpr int hostsBar = 60;
    closeHostWindow();
    openInHostWindow (hostsBar);
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    const auto editorsWindow = host_window::focusedWindow();
    ASSERT_TRUE (reso.hasKeyboardFocus (false)) << "the keys are with " << describe (juce::Component::getCurrentlyFocusedComponent());

    // well within the half second after the knob's click in which a host's focusing counts as its
    input.moveTo (*content, { content->getWidth() / 2, content->getHeight() + hostsBar / 2 });
    if (hostTakesFocus())
        host_window::setFocus (host_window::window(), revertToPointerRoot);
    input.press();
    input.release();
    input.settle (400);
    const auto focused = host_window::focusedWindow();
    EXPECT_TRUE (focused == host_window::window() || focused == host_window::focusChild())
        << "the focus is on " << focused << ", the editor's window is " << editorsWindow;

    host_window::resetKeyCounts();
    host_window::pressKey (0x20);
    EXPECT_TRUE (waitFor ([] { return host_window::timesHostUsed (0x20) == 1; })) << "Space never reached the host";
    EXPECT_EQ (host_window::focusedWindow(), focused);
}

// A key held down after a click on a knob reaches the host as its own window hears one: the host
// starts its transport once, not once for every repeat, and hears the key go up when it is let go.
TEST_P (HostKeys, AHeldKeyReachesTheHostAsItsOwnWindowWouldHearIt)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    ASSERT_TRUE (upMoves (reso));
    const auto desktops = input.keyRepeat();
    input.setKeyRepeat ({ 200, 30 });
    host_window::resetKeyCounts();

    input.keyDown (FakeInput::space);
    input.settle (900); // some twenty repeats
    EXPECT_TRUE (host_window::isDownInHost (0x20)) << "the host heard Space go up while it was held";
    input.keyUp (FakeInput::space);
    input.setKeyRepeat (desktops);
    EXPECT_TRUE (waitFor ([] { return ! host_window::isDownInHost (0x20); })) << "the host never heard Space go up";
    EXPECT_EQ (host_window::timesHostUsed (0x20), 1) << "the host's transport started and stopped over and over";

    // and a tap after it is a press of its own
    host_window::pressKey (0x20);
    EXPECT_TRUE (waitFor ([] { return host_window::timesHostUsed (0x20) == 2; }));
    EXPECT_TRUE (upMoves (reso)) << "the knob lost its arrows";
}

// A key let go goes up in the host before the next press of it, however soon that comes: the
// program handles the press, the release and the next press one after the other, with nothing of
// its own (its timers included) running between them, and the host hears two presses.
TEST_P (HostKeys, AKeyLetGoGoesUpInTheHostBeforeItsNextPress)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    ASSERT_TRUE (upMoves (reso));
    host_window::setKeyRepeats (0x20, false);
    host_window::resetKeyCounts();
    for (const auto down : { true, false, true })
    {
        host_window::sendKey (0x20, down);
        varrin::test::handleWindowSystemEvents();
    }
    varrin::test::waitForTheServer();
    host_window::hearWhatCame();
    EXPECT_EQ (host_window::timesHostUsed (0x20), 2) << "the host heard the second press as a repeat of the first";

    host_window::sendKey (0x20, false);
    host_window::setKeyRepeats (0x20, true);
    EXPECT_TRUE (waitFor ([] { return ! host_window::isDownInHost (0x20); })) << "the host never heard Space go up";
}

// A key passed on to the host and still held as the editor goes (a host that destroys the view as
// it closes its window, or the plug-in removed) goes up in the host at once: nothing of the editor
// is left to see it let go, and a key down for ever would stop the host's own keys.
TEST_P (HostKeys, AKeyStillDownInTheHostGoesUpThereWhenTheEditorGoes)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    ASSERT_TRUE (upMoves (reso));
    host_window::setKeyRepeats (0x20, false);
    host_window::sendKey (0x20, true);
    varrin::test::handleWindowSystemEvents();
    varrin::test::waitForTheServer();
    host_window::hearWhatCame();
    ASSERT_TRUE (host_window::isDownInHost (0x20)) << "Space never reached the host";

    content.reset();
    close();
    varrin::test::waitForTheServer();
    host_window::hearWhatCame();
    EXPECT_FALSE (host_window::isDownInHost (0x20)) << "Space stayed down in the host";

    host_window::sendKey (0x20, false);
    host_window::setKeyRepeats (0x20, true);
}

// The host's window has the keyboard's focus around the editor only while every window on the way
// up from the focused one is there. As a host closes its window the window manager destroys the
// frame around it whenever it likes, between two of the program's requests: a window gone on the
// way is no host's focus, or the editor would take the focus back into a window that is going.
TEST_P (HostKeys, AWindowGoneOnTheWayUpFromTheFocusIsNoFocusOfTheHosts)
{
    ASSERT_EQ (host_window::focusedWindow(), host_window::focusChild());
    EXPECT_TRUE (varrin::widgets::host_window_keys::hostHasTheFocusAround (*editor));
    juce_requests::answerAsGone (host_window::window());
    const auto seen = varrin::widgets::host_window_keys::hostHasTheFocusAround (*editor);
    juce_requests::answerAsGone (0);
    EXPECT_FALSE (seen) << "the host's window had gone, and still had the focus";
}

// While the host's window has the focus, a key it sends on reaches the control the editor's window
// last had the keys on, and the focus stays with the host, whose own keys keep working.
TEST_P (HostKeys, AKeyTheHostSendsOnLeavesTheFocusWithTheHost)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    ASSERT_TRUE (upMoves (reso));

    // later than a window manager's focusing of the host's window for the click
    input.settle (700);
    host_window::setFocus (host_window::focusChild(), revertToParent);
    input.settle (200);
    host_window::resetKeyCounts();
    EXPECT_TRUE (upMoves (reso)) << "Up sent on by the host";
    EXPECT_EQ (host_window::keysSentOn(), 1);
    input.settle (100);
    EXPECT_EQ (host_window::focusedWindow(), host_window::focusChild()) << "a key the host sent on took the keyboard's focus from it";

    host_window::pressKey (0x20);
    host_window::pressKey ('s', true);
    EXPECT_TRUE (waitFor ([&] { return host_window::timesHostUsed (0x20) == 1 && host_window::timesHostUsed ('s', true) == 1; }));
    EXPECT_EQ (host_window::focusedWindow(), host_window::focusChild());
}

// A host's window that the window manager focuses for a click into the editor may take the focus
// a few milliseconds after JUCE's window has taken it for the click. The focus comes back: the menu
// the click opened stays open and its pick runs, and a clicked knob keeps its arrows.
TEST_P (HostKeys, TheFocusTheHostTakesJustAfterAClickComesBack)
{
    auto& menuButton = editor->getHeader().getMenuButton();
    const auto settings = veskand::test::menuRowOf (editor->buildWorkflowMenu(), juce::String::fromUTF8 ("Settings\xe2\x80\xa6"));
    ASSERT_GE (settings, 0);
    handClick (menuButton, { 22, 22 });
    host_window::setFocus (host_window::focusChild(), revertToParent);
    input.settle (300);
    ASSERT_TRUE (isMenuOpen()) << "the menu closed as the host took the focus";
    EXPECT_NE (host_window::focusedWindow(), host_window::focusChild());
    pickOpenMenuRow (settings);
    EXPECT_TRUE (waitFor ([&] { return editor->getOverlayMode() == veskand::ui::OverlayMode::Settings; }));
    host_window::pressKey (0xff1b); // Escape
    ASSERT_TRUE (waitFor ([&] { return editor->getOverlayMode() == veskand::ui::OverlayMode::None; }));

    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    host_window::setFocus (host_window::focusChild(), revertToParent);
    input.settle (300);
    EXPECT_NE (host_window::focusedWindow(), host_window::focusChild());
    EXPECT_TRUE (upMoves (reso));
    EXPECT_EQ (host_window::keysSentOn(), 0) << "the arrow went through the host";
}

// The workflow menu's button clicked again while its menu is open, the host's window taking the
// focus at each click: the menu closes, runs nothing (Undo has a change to take back) and does not
// open again; a quick click or a hand's.
TEST_P (HostKeys, AClickAgainOnTheMenuButtonClosesTheMenuAndRunsNothing)
{
    auto& reso = knob ("RESO");
    handClick (reso, reso.getFaceCentre().roundToInt());
    ASSERT_TRUE (upMoves (reso));
    ASSERT_TRUE (editor->getActions().canUndo());
    const auto before = veskand::test::parameterValues (processor);
    auto& menuButton = editor->getHeader().getMenuButton();
    for (const auto quick : { false, true })
    {
        SCOPED_TRACE (quick ? "a quick click" : "a hand's click");
        handClick (menuButton, { 22, 22 });
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); })) << "the menu did not open";
        input.settle (400);
        click (quick, menuButton, { 22, 22 });
        EXPECT_TRUE (waitFor ([] { return ! isMenuOpen(); })) << "the menu stayed open";
        input.settle (400);
        EXPECT_FALSE (isMenuOpen()) << "the menu opened again";
        const auto changed = veskand::test::valueDifferences (veskand::test::parameterValues (processor), before);
        EXPECT_TRUE (changed.isEmpty()) << "something ran: " << changed;
        EXPECT_EQ (editor->getOverlayMode(), veskand::ui::OverlayMode::None);
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
    }
}

INSTANTIATE_TEST_SUITE_P (Desktops, HostKeys, veskand::test::onEveryDesktop, varrin::test::desktopName);
} // namespace host_keys_window_tests
