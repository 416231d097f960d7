// The editor window without a display: what opening and closing it may touch, its keys, overlays
// and pages, how it answers sizes a host sets, what its timer pushes into the header and footer,
// and the preset identity it shows.

#include "support/EditorFixture.h"
#include "support/GestureLog.h"
#include "ui/matrix/RoutingMode.h"
#include "ui/views/BrowseView.h"
#include "ui/views/WorkspaceHost.h"
#include "varrin/widgets/BipolarBar.h"
#include "varrin/widgets/InlineChips.h"
#include "varrin/widgets/Knob.h"
#include "varrin/widgets/PerformanceControls.h"
#include "varrin/widgets/PianoKeyboard.h"
#include "varrin/widgets/ScrubField.h"
#include "varrin/widgets/SourceChip.h"
#include "varrin/widgets/StepPhraseGrid.h"

namespace editor_tests
{

using namespace veskand;
using namespace veskand::test;
using ui::MainPage;
using ui::OverlayMode;

namespace
{
// Builds the key press a platform sends with its command key held, which is Ctrl outside macOS and
// Cmd on it. The text character keeps the case it was given, while the key code is folded to upper
// case, so ctrl ('g', true) carries code 71 ('G') and text 'g'.
juce::KeyPress ctrl (juce::juce_wchar character, bool shift = false)
{
    auto mods = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    if (shift)
        mods = mods.withFlags (juce::ModifierKeys::shiftModifier);
    // Letters are identified by their upper-case code, so 'g' becomes 103 - 97 + 65 = 71. Digits
    // and signs such as '=' or '-' lie outside 'a' to 'z' and pass through unchanged.
    const auto code = character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
    return juce::KeyPress ((int) code, mods, character);
}

// Takes the value in the parameter's own units and goes through the host-notifying path, so
// listeners see it as they would any other change. It opens no gesture. The ASSERT leaves only
// this helper on an unknown id: the failure is recorded and the calling test runs on.
void setPlain (VeskandAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Everything of the sound that a window must leave alone.
struct SoundSnapshot
{
    std::vector<float> values;
    std::vector<int> steps;
    int length = 0;
    bool dirty = false;
    juce::String name, source;

    // Copies everything at the moment of construction, so a snapshot taken before an action can be
    // compared with a temporary one taken after it. Later changes to the processor do not reach
    // it.
    explicit SoundSnapshot (VeskandAudioProcessor& p)
    {
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        // All 128 steps are read whatever the pattern's length, so a change to a step beyond the
        // part that plays is noticed as well.
        for (int i = 0; i < 128; ++i)
        {
            steps.push_back (p.getPatternStepNote (i));
            steps.push_back (p.getPatternStepFlags (i));
            // Velocity is kept in thousandths so that it fits the same int list as the note and
            // flags: 0.5 is stored as 500. Each step therefore adds three entries, and a velocity
            // change too small to move the rounded number does not count as a difference.
            steps.push_back (juce::roundToInt (p.getPatternStepVelocity (i) * 1000.0f));
        }
        length = p.getPatternLength();
        dirty = p.presetDirty.load();
        name = p.getPresetName();
        source = p.getPresetSource();
    }

    // Parameter values are compared exactly, without a tolerance: even a write that only moves a
    // value by a rounding error makes two snapshots differ.
    bool operator== (const SoundSnapshot& o) const
    {
        return values == o.values && steps == o.steps && length == o.length && dirty == o.dirty && name == o.name
               && source == o.source;
    }
};

// A knob and a value field that show whether a drop highlight is on.
struct ProbeKnob : varrin::widgets::Knob
{
    bool highlighted() const { return dropHighlight; }
};
struct ProbeField : varrin::widgets::ScrubField
{
    bool highlighted() const { return dropHighlight; }
};
} // namespace

using Editor = EditorFixture;

// Compares the processor before and after, and also logs what happens in between, since a value
// that is written and put back would leave equal snapshots but still show as an event in the log.
TEST_F (Editor, OpeningAndClosingLeavesTheSoundAlone)
{
    // Something other than the defaults has to be there to lose. The step and the preset identity
    // are set before the snapshot and the log are made, so this preparation is in the first and
    // not in the second.
    processor.setPatternStep (5, 40, false, true, 0.5f);
    processor.setPresetInfo ("Held", "factory:init_clean.xml");
    const SoundSnapshot before (processor);
    GestureLog log (processor);

    // The second round opens a window on a processor that has already had one closed on it. Ticks
    // are called by hand, and the pump then lets queued messages run while the window is still
    // open.
    for (int round = 0; round < 2; ++round)
    {
        open();
        for (int tick = 0; tick < 5; ++tick)
            editor->tick();
        pumpMessages (50);
        close();
    }

    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE (log.events.empty()) << "first event on " << log.events.front().id;
    EXPECT_TRUE (SoundSnapshot (processor) == before);
}

TEST_F (Editor, OpensOnTheDesignCanvasWithItsChildrenInPlace)
{
    open();
    EXPECT_EQ (editor->getWidth(), 1332);
    EXPECT_EQ (editor->getHeight(), 878);
    EXPECT_EQ (editor->getCanvas().getBounds(), juce::Rectangle<int> (0, 0, 1332, 878));
    struct Place
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // The places add up to the canvas: 24 + 1284 + 24 = 1332 across, and down the page 24 + 82 =
    // 106, a gap of 8 to 114, 114 + 636 = 750, another 8 to 758, then 758 + 96 + 24 = 878. The
    // settings panel ends at 888 + 420 = 1308, the same right edge as the workspace. A change to
    // one height has to be carried through the rows below it.
    const Place places[] = {
        { &editor->getHeader(), { 24, 24, 1284, 82 }, true },
        { editor->getWorkspace(), { 24, 114, 1284, 636 }, true },
        { editor->getBrowser(), { 24, 114, 1284, 636 }, false },
        { &editor->getSettingsPanel(), { 888, 114, 420, 636 }, false },
        { &editor->getFooter(), { 24, 758, 1284, 96 }, true },
    };
    for (const auto& p : places)
    {
        ASSERT_NE (p.child, nullptr);
        EXPECT_EQ (p.child->getParentComponent(), &editor->getCanvas());
        EXPECT_EQ (p.child->getBounds(), p.bounds);
        EXPECT_EQ (p.child->isVisible(), p.visible);
    }
    // Later children are drawn over earlier ones, so the last index is the front. The panel covers
    // the same rows as the workspace and the browser, and would be hidden behind them if it were
    // added earlier.
    EXPECT_EQ (editor->getCanvas().getIndexOfChildComponent (&editor->getSettingsPanel()),
               editor->getCanvas().getNumChildComponents() - 1)
        << "the settings panel lies on top";
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (Editor, TheOutputMeterSitsInsideTheHeaderAtEveryScale)
{
    open();
    auto& header = editor->getHeader();
    auto& meter = header.getMeter();
    for (const auto scale : veskand::ui::Editor::scaleSteps)
    {
        editor->setDisplayScale (scale);
        // in the window's pixels, as the user sees them
        const auto bar = editor->getLocalArea (&header, header.getLocalBounds().toFloat());
        const auto shown = editor->getLocalArea (&meter, meter.getLocalBounds().toFloat());
        EXPECT_TRUE (bar.contains (shown)) << "scale " << scale << ": " << shown.toString() << " in " << bar.toString();
        // The inset is 16 canvas units, so it grows with the scale: at 1.5 the gap must be at
        // least 24 - 0.5 = 23.5 window pixels, at 0.75 at least 11.5. The half pixel allows for
        // rounding of the bounds.
        EXPECT_GE (bar.getRight() - shown.getRight(), 16.0f * scale - 0.5f)
            << "scale " << scale << ": the meter keeps the logo's inset from the bar's right edge";
        EXPECT_NEAR (shown.getCentreY(), bar.getCentreY(), 0.5f) << "scale " << scale;
    }
}

// The README tells a musician where each preset action is: the menus it names must hold them.
TEST_F (Editor, TheReadmeSaysWhichMenuHoldsSaving)
{
    const auto sourceDir = juce::SystemStats::getEnvironmentVariable ("VESKAND_SOURCE_DIR", {});
    if (sourceDir.isEmpty())
        GTEST_SKIP() << "VESKAND_SOURCE_DIR is not set (run through ctest)";
    // Line breaks become spaces so that a phrase the README wraps over two lines is still found by
    // the searches below.
    const auto readme = juce::File (sourceDir).getChildFile ("README.md").loadFileAsString().replace ("\n", " ");
    // Without this, a reworded README would make the cut below come back empty, and the check that
    // it does not mention saving would pass with nothing to look at.
    ASSERT_TRUE (readme.contains ("workflow menu ("));

    open();
    const auto texts = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        // The iterator is told to go into submenus, so an action counts as held by a menu however
        // deep it lies.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            items.add (it.getItem().text);
        return items;
    };
    const auto workflow = texts (editor->buildWorkflowMenu());
    const auto preset = texts (editor->buildPresetMenu());

    // what the README lists in the workflow menu, and what it says the preset menu holds
    const auto workflowList = readme.fromFirstOccurrenceOf ("workflow menu (", false, false).upToFirstOccurrenceOf (")", false, false);
    // There is no closing mark to cut at here, so the text is limited to the 200 characters after
    // the first mention of the preset menu. The save actions have to be named within that
    // distance.
    const auto presetMenu = readme.fromFirstOccurrenceOf ("preset menu", false, false).substring (0, 200);
    for (const auto* action : { "Save preset", "Save preset as..." })
    {
        // A list of strings compares whole items, so "Save preset" is not satisfied by the longer
        // "Save preset as..."; each must be an entry of its own.
        EXPECT_FALSE (workflow.contains (action)) << action;
        EXPECT_TRUE (preset.contains (action)) << action;
        EXPECT_TRUE (presetMenu.contains (action)) << action << ": the README names it with the preset menu";
    }
    EXPECT_FALSE (workflowList.containsIgnoreCase ("save")) << "the README lists saving in the workflow menu: " << workflowList;
}

// Every control of every page and overlay, as the editor builds them: a button, toggle, dropdown
// or chip acts on its click and leaves the keys where they were, yet Tab still reaches it; a knob
// or value field takes the keys on a click, for its arrows.
TEST_F (Editor, ButtonsLeaveTheKeysOnAClickAndValueControlsTakeThem)
{
    // Faults are gathered in a list instead of failing one by one, so a single run names every
    // control that breaks the rule.
    auto& e = open();
    int buttons = 0, values = 0;
    juce::StringArray faults;
    const auto name = [] (juce::Component& c) { return juce::String (typeid (c).name()) + " \"" + c.getTitle() + c.getName() + "\""; };
    // A std::function, because the walk calls itself and a plain auto lambda cannot name itself.
    // It captures the counters and the fault list by reference and must not outlive this test.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        // The casts accept derived classes too, so a new kind of button or knob is covered as long
        // as it inherits from one of these. A control built on none of them is passed over
        // silently and has to be added here.
        const auto isButton = dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
                              || dynamic_cast<varrin::widgets::SourceChip*> (&c) != nullptr;
        const auto isValue = dynamic_cast<varrin::widgets::Knob*> (&c) != nullptr || dynamic_cast<varrin::widgets::ScrubField*> (&c) != nullptr
                             || dynamic_cast<varrin::widgets::InlineChipSlider*> (&c) != nullptr
                             || dynamic_cast<varrin::widgets::PerformanceControl*> (&c) != nullptr
                             || dynamic_cast<varrin::widgets::PianoKeyboard*> (&c) != nullptr
                             || dynamic_cast<varrin::widgets::StepPhraseGrid*> (&c) != nullptr;
        if (isButton)
        {
            ++buttons;
            if (c.getMouseClickGrabsKeyboardFocus())
                faults.add (name (c) + " takes the keys when clicked");
            if (c.isEnabled() && ! c.getWantsKeyboardFocus()) // disabled ones are skipped by Tab until enabled
                faults.add (name (c) + " cannot be reached with Tab");
            // A dropdown shows its text in a child component, and a click on the text lands on
            // that child. The child's own flag decides then, so checking the dropdown alone would
            // not be enough.
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                for (auto* part : box->getChildren())
                    if (part->getMouseClickGrabsKeyboardFocus())
                        faults.add (name (c) + "'s text takes the keys when clicked");
        }
        if (isValue)
        {
            ++values;
            if (! c.getMouseClickGrabsKeyboardFocus() || (c.isEnabled() && ! c.getWantsKeyboardFocus()))
                faults.add (name (c) + " does not take the keys when clicked");
        }
        // The list of children includes hidden ones, which is how the pages and overlays not on
        // show are reached without opening them.
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (e);
    // Floors, not exact counts: they catch a walk that finds hardly any controls and would
    // otherwise pass with an empty fault list. They need lowering only if the editor really
    // shrinks below them.
    EXPECT_GT (buttons, 100);
    EXPECT_GT (values, 50);
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
}

TEST_F (Editor, KeysStepTheScaleAndToggleTheGrid)
{
    // One key press at a given scale: the scale it must lead to, and whether the editor claims the
    // key. A key can be claimed without changing anything, as at either end of the scale steps.
    struct Case
    {
        float from;
        juce::KeyPress key;
        float to;
        bool used;
    };
    // Ctrl with '=' or '+' goes one step up and with '-' or '_' one step down; the shifted signs
    // are what some keyboards deliver. At 1.5 a further step up stays at 1.5 and is still claimed,
    // so it does not fall through to the host. The last three rows lack Ctrl or use an unassigned
    // letter and must be left unclaimed.
    const Case cases[] = {
        { 1.0f, ctrl ('='), 1.25f, true },  { 0.75f, ctrl ('='), 1.0f, true },   { 1.25f, ctrl ('+', true), 1.5f, true },
        { 1.5f, ctrl ('='), 1.5f, true },   { 1.5f, ctrl ('-'), 1.25f, true },   { 1.0f, ctrl ('_', true), 0.75f, true },
        { 0.75f, ctrl ('-'), 0.75f, true }, { 1.5f, ctrl ('0'), 1.0f, true },    { 0.75f, ctrl ('0'), 1.0f, true },
        { 1.0f, juce::KeyPress ('=', {}, '='), 1.0f, false },                    { 1.0f, ctrl ('x'), 1.0f, false },
        { 1.0f, juce::KeyPress ('0', juce::ModifierKeys::altModifier, '0'), 1.0f, false },
    };
    open();
    for (const auto& c : cases)
    {
        // Each row sets its own starting scale, so the rows do not depend on one another and can
        // be reordered.
        editor->setDisplayScale (c.from);
        EXPECT_EQ (editor->keyPressed (c.key), c.used) << c.key.getTextDescription() << " at " << c.from;
        // Exact comparison of floats is sound here because 0.75, 1.0, 1.25 and 1.5 are all exact
        // in binary.
        EXPECT_EQ (editor->getDisplayScale(), c.to) << c.key.getTextDescription() << " at " << c.from;
        const auto size = ui::Editor::windowSizeFor (c.to);
        // The bottom right corner equals the size only while the top left is at 0, 0, so this also
        // notices a window that has moved.
        EXPECT_EQ (editor->getBounds().getBottomRight(), size) << c.key.getTextDescription() << " at " << c.from;
        EXPECT_EQ (editor->getSettingsPanel().getScale(), c.to);
    }

    EXPECT_FALSE (editor->isDebugGridVisible());
    // The two presses share the key code and differ only in the case of the text character, so the
    // shortcut has to work with either. The first turns the grid on and the second turns it off
    // again.
    EXPECT_TRUE (editor->keyPressed (ctrl ('G', true)));
    EXPECT_TRUE (editor->isDebugGridVisible());
    EXPECT_TRUE (editor->keyPressed (ctrl ('g', true)));
    EXPECT_FALSE (editor->isDebugGridVisible());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('G', juce::ModifierKeys::shiftModifier, 'G'))) << "needs Ctrl";
}

TEST_F (Editor, TheGridVariableShowsTheGridFromTheStart)
{
    // The accepted word is recognised despite its capital and the spaces around it, while a number
    // other than the expected switch values, such as 2, does not count as on.
    for (const auto& [value, on] : { std::pair { " Yes ", true }, { "2", false }, { "", false } })
    {
        // The variable has to be in place before the window opens, since the grid is expected from
        // the start and no key is pressed here.
        setenv ("VESKAND_DEBUG_GRID", value, 1);
        open();
        EXPECT_EQ (editor->isDebugGridVisible(), on) << "'" << value << "'";
        close();
    }
    // The environment belongs to the whole process, so a value left behind would reach the editors
    // of tests that run later.
    unsetenv ("VESKAND_DEBUG_GRID");
}

// Both states are on at once, and three presses peel them off in order: routing mode, then the
// overlay, then nothing left to do.
TEST_F (Editor, EscapeLeavesRoutingModeFirstThenTheOverlay)
{
    open();
    auto& registry = editor->getTargetRegistry();
    editor->setOverlay (OverlayMode::Settings);
    ui::matrix::enterRoutingMode (processor, 5, registry);
    // A fatal check, because with routing mode not entered the first Escape would close the
    // overlay and the failures below would point at the wrong thing.
    ASSERT_EQ (registry.routingSource, 5);

    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (registry.routingSource, 0);
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::Settings) << "the first Escape only leaves routing mode";
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
    EXPECT_FALSE (editor->getSettingsPanel().isVisible());
    // A key that is not claimed goes on to the parent component and from there to the host, which
    // may have its own use for Escape.
    EXPECT_FALSE (editor->keyPressed (escape)) << "with neither, Escape is not the editor's";
}

// Goes through the ways of switching overlays: the header's button, the editor's own call and each
// panel's close callback. The callbacks are called directly, which tests what the editor attached
// to them without needing a mouse or a display.
TEST_F (Editor, OverlaysAreNeverOpenTogether)
{
    open();
    auto& browser = *editor->getBrowser();
    auto& settingsPanel = editor->getSettingsPanel();

    editor->getHeader().onBrowse();
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::Browser);
    EXPECT_TRUE (browser.isVisible());

    editor->setOverlay (OverlayMode::Settings);
    EXPECT_FALSE (browser.isVisible()) << "opening the settings hides the browser";
    EXPECT_TRUE (settingsPanel.isVisible());
    EXPECT_EQ (settingsPanel.getBounds(), juce::Rectangle<int> (888, 114, 420, 636));

    editor->getHeader().onBrowse();
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (settingsPanel.isVisible());
    editor->getHeader().onBrowse();
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None) << "BROWSE again closes the browser";
    EXPECT_FALSE (browser.isVisible());

    editor->setOverlay (OverlayMode::Settings);
    settingsPanel.onClose();
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
    editor->setOverlay (OverlayMode::Browser);
    browser.onClose();
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (Editor, PageRequestsCloseTheOverlaysAndShowExactlyThatPage)
{
    open();
    auto& workspace = *editor->getWorkspace();
    // Lists the pages in enum order by their own visibility flag. That flag does not depend on the
    // window being on screen, so it works without a display. A page with no component is skipped.
    const auto visiblePages = [&]
    {
        juce::Array<MainPage> visible;
        for (int i = 0; i < ui::mainPageCount; ++i)
            if (auto* page = workspace.getPageComponent (static_cast<MainPage> (i)); page != nullptr && page->isVisible())
                visible.add (static_cast<MainPage> (i));
        return visible;
    };
    EXPECT_EQ (visiblePages(), juce::Array<MainPage> { MainPage::Sound });

    // The browser is reopened before each request, so every page has to close it by itself. Each
    // page also differs from the one before it, so each request is a real change.
    for (const auto page : { MainPage::Pattern, MainPage::Fx, MainPage::Sound, MainPage::Macros })
    {
        editor->setOverlay (OverlayMode::Browser);
        editor->getFooter().onPageSelected (page);
        EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
        EXPECT_EQ (visiblePages(), juce::Array<MainPage> { page });
        EXPECT_EQ (editor->getFooter().getActivePage(), page);
        // The processor holds the page as a plain number, which must keep matching the enum's
        // values.
        EXPECT_EQ (processor.activeView.load(), static_cast<int> (page));
    }

    editor->setOverlay (OverlayMode::Settings);
    // The matrix is requested through the registry, not the footer, and must close the overlay
    // just the same.
    editor->getTargetRegistry().onOpenMatrix (1);
    EXPECT_EQ (editor->getOverlayMode(), OverlayMode::None);
    EXPECT_EQ (editor->getCurrentPage(), MainPage::Matrix);
    EXPECT_EQ (visiblePages(), juce::Array<MainPage> { MainPage::Matrix });
}

TEST_F (Editor, AFreeHostSizeSnapsAndIsCorrectedOnce)
{
    struct Case
    {
        const char* what;
        juce::Point<int> hostSize;
        float scale;
        juce::Point<int> settled;
    };
    // The scale is the largest step whose window fits in both directions: 1800 x 1200 holds 1665 x
    // 1098 but not 1998 x 1317, so it gives 1.25. Half pixels in the settled sizes go to the even
    // number: 878 * 0.75 = 658.5 gives 658, and 878 * 1.25 = 1097.5 gives 1098.
    const Case cases[] = {
        { "too small for 1.0", { 1100, 700 }, 0.75f, { 999, 658 } },
        { "between 1.25 and 1.5", { 1800, 1200 }, 1.25f, { 1665, 1098 } },
        { "exactly a step", { 1998, 1317 }, 1.5f, { 1998, 1317 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open();
        editor->setSize (c.hostSize.x, c.hostSize.y);
        EXPECT_EQ (editor->getDisplayScale(), c.scale) << "the scale follows at once";
        EXPECT_EQ (stored ("displayScale").value_or ("").getFloatValue(), c.scale);
        // No messages have run yet, so the window must still have the host's size. Correcting it
        // inside the host's own resize call would show here.
        EXPECT_EQ (editor->getBounds().getBottomRight(), c.hostSize) << "the exact size comes asynchronously";
        pumpMessages (100);
        EXPECT_EQ (editor->getBounds().getBottomRight(), c.settled);
        close();
    }
}

namespace
{
// A host that answers every size the editor asks for with its own, at once or a little later.
struct RefusingHost : juce::ComponentListener
{
    // Starts listening at once and stops in the destructor, which uses the editor again. The
    // editor must therefore outlive this object.
    RefusingHost (juce::Component& c, juce::Point<int> size, bool answerLater) : editor (c), hostSize (size), later (answerLater)
    {
        editor.addComponentListener (this);
    }
    ~RefusingHost() override { editor.removeComponentListener (this); }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Moves arrive through the same callback and must not be counted as size changes.
        if (! wasResized)
            return;
        // Counts every size change, the host's own included, so the limits in the tests cover both
        // sides of the exchange.
        ++resizes;
        // This is where the exchange ends. In the immediate mode setSize below calls straight back
        // into this method, and without the check for its own size it would answer itself.
        if (editor.getBounds().getBottomRight() == hostSize)
            return;
        // The answer runs from the message queue, when the host or the editor may already be gone.
        // It therefore carries a copy of the size and a pointer that turns null with the editor,
        // and does not touch this object. The size is the one in force when the editor asked, even
        // if hostSize has changed since.
        if (later)
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&editor), size = hostSize]
                                             {
                                                 if (safe != nullptr)
                                                     safe->setSize (size.x, size.y);
                                             });
        else
            editor.setSize (hostSize.x, hostSize.y);
    }

    juce::Component& editor;
    juce::Point<int> hostSize;
    bool later;
    int resizes = 0;
};
} // namespace

TEST_F (Editor, AHostThatRefusesTheExactSizeIsNotAskedAgainAndAgain)
{
    for (const auto later : { true, false })
    {
        SCOPED_TRACE (later ? "the host answers later" : "the host answers at once");
        open();
        {
            // the host lets go of the editor before the editor goes
            RefusingHost host (*editor, { 1100, 700 }, later);
            editor->setSize (1100, 700);
            // Long enough for a repeated exchange to run up a count. A shorter wait could end
            // before a second round had begun.
            pumpMessages (400);
            // Three changes are expected: the host sets 1100 x 700, the editor asks for 999 x 658,
            // and the host puts its own size back. The limit leaves room for one more, but not for
            // a second round.
            EXPECT_LE (host.resizes, 4) << "size changes went back and forth";
            EXPECT_EQ (editor->getBounds().getBottomRight(), juce::Point<int> (1100, 700));
            EXPECT_EQ (editor->getDisplayScale(), 0.75f);
            EXPECT_EQ (editor->getCanvas().getTransform(), juce::AffineTransform::scale (0.75f));

            // a later, different size from the host is corrected again, once
            host.hostSize = { 1400, 920 };
            // The host's size is changed first, since otherwise it would answer this resize with
            // 1100 x 700. The new size holds 1332 x 878 but not 1665 x 1098, which gives scale
            // 1.0.
            editor->setSize (1400, 920);
            pumpMessages (400);
            EXPECT_EQ (editor->getDisplayScale(), 1.0f);
            // The counter is not reset, so this is the total of both exchanges, at most four each.
            EXPECT_LE (host.resizes, 8);
        }
        close();
    }
}

// A host whose window never gets smaller than the size it opened at answers a smaller scale with
// its own, larger size, at once or a little later: the scale stays as chosen (by key or in the
// settings), drawn in the window's corner. A size the host sets afterwards is the musician's.
TEST_F (Editor, AHostThatKeepsItsWindowLargerKeepsTheChosenScale)
{
    // longer than a host takes to answer a size the editor asks for
    constexpr int hostAnswerMs = 300;
    for (const auto later : { true, false })
    {
        SCOPED_TRACE (later ? "the host answers later" : "the host answers at once");
        open();
        // The first round ends at 1.5, so both rounds are brought to the same start here. The wait
        // that follows keeps this request's answering time from running into the next one.
        editor->setDisplayScale (1.0f);
        pumpMessages (hostAnswerMs);
        {
            RefusingHost host (*editor, { 1332, 878 }, later);
            // The editor asks for 999 x 658 and gets 1332 x 878 back. Read as a free size, that
            // would fit scale 1.0 and undo the key press, so it has to be recognised as the answer
            // to the editor's own request.
            EXPECT_TRUE (editor->keyPressed (ctrl ('-')));
            pumpMessages (100);
            EXPECT_EQ (editor->getBounds().getBottomRight(), juce::Point<int> (1332, 878));
            EXPECT_EQ (editor->getDisplayScale(), 0.75f);
            EXPECT_EQ (stored ("displayScale").value_or ("").getFloatValue(), 0.75f);
            EXPECT_EQ (editor->getCanvas().getTransform(), juce::AffineTransform::scale (0.75f));
            // a host may answer in two steps (its socket, then its window)
            host.hostSize = { 1340, 886 };
            // Comes about 100 ms after the key press, well within the time for an answer. This
            // size too would fit scale 1.0, so only its timing tells it from a resize by the
            // musician.
            editor->setSize (1340, 886);
            pumpMessages (10);
            EXPECT_EQ (editor->getDisplayScale(), 0.75f) << "the second step of the host's answer";

            host.hostSize = { 1665, 1098 };
            // The host's size was set to 1665 x 1098 just before, exactly the window of scale
            // 1.25, so this time it agrees and there is nothing to push back.
            editor->setDisplayScale (1.25f); // from the settings panel
            pumpMessages (100);
            EXPECT_EQ (editor->getDisplayScale(), 1.25f);
            // Lets the answering time run out. Without this wait the next size could be taken for
            // a late answer to the 1.25 request and the scale would not follow it to 1.5.
            pumpMessages (hostAnswerMs);
            host.hostSize = { 1998, 1317 };
            editor->setSize (1998, 1317); // later, the musician makes the host's window larger
            pumpMessages (100);
            EXPECT_EQ (editor->getDisplayScale(), 1.5f);
        }
        close();
    }
}

// The counterpart of the test above: a smaller scale can be drawn in a window that stays too
// large, but a larger one would be cut off, so here the refused choice is given up and the stored
// value goes back too.
TEST_F (Editor, AHostThatRefusesAKeyedScaleKeepsTheScaleItsSizeShows)
{
    open();
    // The host answers within the resize call, so the whole exchange is over when keyPressed
    // returns and no messages need to be pumped. Being a local, it is destroyed before the
    // fixture's editor.
    RefusingHost host (*editor, { 1332, 878 }, false);
    EXPECT_TRUE (editor->keyPressed (ctrl ('=')));
    EXPECT_EQ (editor->getBounds().getBottomRight(), juce::Point<int> (1332, 878));
    EXPECT_EQ (editor->getDisplayScale(), 1.0f) << "the canvas must not be drawn larger than the window";
    EXPECT_EQ (editor->getCanvas().getTransform(), juce::AffineTransform::scale (1.0f));
    EXPECT_EQ (stored ("displayScale").value_or ("").getFloatValue(), 1.0f);
}

TEST_F (Editor, TheTimerFeedsHeaderAndFooter)
{
    open();
    auto& footer = editor->getFooter();
    processor.cpuLoadPercent = 12.5f;
    processor.setMacroName (1, {});
    processor.setMacroName (2, "WIDTH");
    processor.setMacroValue (3, 0.4f, 3);
    // Called directly, so the test does not wait for the real timer. The values above are set
    // while the editor is open and are expected to arrive with this one call.
    editor->tick();

    EXPECT_EQ (footer.getCpuLoad(), 12.5f);
    EXPECT_EQ (footer.getSampleRate(), processor.getSampleRate());
    EXPECT_EQ (editor->getHeader().getMeterLevel(), processor.engine.getOutputLevelDb());
    EXPECT_EQ (footer.getMacroLabel (0), processor.getMacroName (0));
    // Macros are counted from 0 in the code and from 1 on screen, so index 1 is shown as M2.
    EXPECT_EQ (footer.getMacroLabel (1), "M2") << "an unnamed macro is shown by its number";
    EXPECT_EQ (footer.getMacroLabel (2), "WIDTH");
    EXPECT_FLOAT_EQ (footer.getMacroValue (3), 0.4f);
}

TEST_F (Editor, PageDotsShowWhereSomethingIsSet)
{
    const char* fxSwitches[] = { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable" };
    // Switches off every source of a dot that the cases use, so that what lights up afterwards
    // comes from the one thing a case sets.
    const auto quiet = [&]
    {
        for (const auto* id : fxSwitches)
            setPlain (processor, id, 0.0f);
        setPlain (processor, "performMode", 0.0f);
        processor.clearPattern();
        for (int k = 0; k < 4; ++k)
            processor.setMacroValue (k, 0.0f, 3);
    };
    // The change is kept as a function because it must run after quiet() and a tick, not while the
    // table is being built.
    struct Case
    {
        const char* what;
        std::function<void()> set;
        MainPage lit;
    };
    const Case cases[] = {
        { "a step of the pattern holds a note", [&] { processor.setPatternStep (127, 48, false, false, 0.7f); }, MainPage::Pattern },
        { "a perform mode is on", [&] { setPlain (processor, "performMode", 1.0f); }, MainPage::Pattern },
        { "the delay is on", [&] { setPlain (processor, "delayEnable", 1.0f); }, MainPage::Fx },
        { "the bit crusher is on", [&] { setPlain (processor, "crushEnable", 1.0f); }, MainPage::Fx },
        { "a macro is turned up", [&] { processor.setMacroValue (2, 0.2f, 3); }, MainPage::Macros },
    };
    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        quiet();
        editor->tick();
        // Macros is not in this list: with the init sound its dot is lit even when all four values
        // are 0, as the end of this test shows.
        for (const auto page : { MainPage::Sound, MainPage::Pattern, MainPage::Fx })
            EXPECT_FALSE (editor->getFooter().getPageActivity (page));
        c.set();
        editor->tick();
        EXPECT_TRUE (editor->getFooter().getPageActivity (c.lit));
        EXPECT_FALSE (editor->getFooter().getPageActivity (MainPage::Sound));
    }
    // the init sound's macros move something, which lights the dot at value 0 too; a macro slot
    // that only names a destination moves nothing and lights nothing
    quiet();
    editor->tick();
    EXPECT_TRUE (editor->getFooter().getPageActivity (MainPage::Macros));
    // Parameter ids count from 1, so this clears the 32 depths from macro1Target1Depth to
    // macro4Target8Depth.
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            setPlain (processor, "macro" + juce::String (k) + "Target" + juce::String (j) + "Depth", 0.0f);
    editor->tick();
    // Makes sure that a destination is still named, so the dark dot below is due to the depths of
    // 0 and not to empty slots.
    ASSERT_TRUE (processor.getMacroDestination (0).isNotEmpty());
    EXPECT_FALSE (editor->getFooter().getPageActivity (MainPage::Macros));
}

// Follows one drag of a dial: a start, two values, an end. The host must see a single gesture
// around both values, since it records or undoes a gesture as one move. The footer's index 1 is
// the parameter macro2Value.
TEST_F (Editor, TheFooterMacroDialsWriteInsideOneGesture)
{
    open();
    GestureLog log (processor);
    auto& footer = editor->getFooter();
    footer.onMacroGestureStart (1);
    footer.onMacroValueChanged (1, 0.3f);
    footer.onMacroValueChanged (1, 0.6f);
    footer.onMacroGestureEnd (1);
    EXPECT_TRUE (log.pairingFaults().empty()) << log.pairingFaults().front();
    EXPECT_EQ (log.count ("macro2Value", GestureLog::Kind::begin), 1);
    EXPECT_EQ (log.count ("macro2Value", GestureLog::Kind::end), 1);
    EXPECT_FLOAT_EQ (processor.getMacroValue (1), 0.6f);
}

TEST_F (Editor, TheHeaderShowsTheFactoryPresetAndItsDirtyMark)
{
    // The editor's catalogue positions count from 1, so entries[2] is expected at position 3.
    const auto catalogue = presets::Catalogue::loadEmbedded();
    const auto entries = catalogue.getAllEntries();
    ASSERT_GT (entries.size(), 3u);
    const auto& third = *entries[2];
    ASSERT_TRUE (third.available);
    processor.applyPresetTree (*presets::loadResourceXml (third.xml));
    // The source text, "factory:" and the resource name, ties the processor's sound to a catalogue
    // entry. It is set before the window opens, so the editor has to work the position out for
    // itself.
    processor.setPresetInfo (third.displayName, "factory:" + third.xml);

    open();
    auto& navigator = editor->getHeader().getNavigator();
    EXPECT_EQ (editor->getCatalogueIndex(), 3) << "the editor finds the processor's factory preset";
    EXPECT_EQ (navigator.getPresetIndex(), 3);
    EXPECT_EQ (navigator.getPresetCount(), (int) entries.size());
    EXPECT_EQ (navigator.getPresetName(), third.displayName);

    setPlain (processor, "drive", 6.0f);
    // Checked before the tick, so that a missing mark in the header can be told from a processor
    // that never noticed the edit.
    ASSERT_TRUE (processor.presetDirty.load());
    editor->tick();
    EXPECT_EQ (navigator.getPresetName(), third.displayName + " *");

    // Renaming changes the name only: the sound is still edited, so the mark stays. The mark
    // belongs to the display and never enters the processor's name.
    navigator.onNameCommitted ("My bass");
    EXPECT_EQ (processor.getPresetName(), "My bass");
    EXPECT_EQ (navigator.getPresetName(), "My bass *");

    // renamed in place, the name is typed without the edited mark, which stays the header's
    navigator.beginPresetNameEdit();
    ASSERT_NE (navigator.getNameEditor(), nullptr);
    EXPECT_EQ (navigator.getNameEditor()->getText(), "My bass");
    // The text is replaced without a change message, so it is the commit on the next line that
    // carries the name through.
    navigator.getNameEditor()->setText ("My bass 2", false);
    navigator.commitPresetNameEdit();
    EXPECT_EQ (processor.getPresetName(), "My bass 2");
    EXPECT_EQ (navigator.getPresetName(), "My bass 2 *");
}

TEST_F (Editor, HeaderArrowsStepThroughTheCatalogueAndStopAtItsEnds)
{
    const auto catalogue = presets::Catalogue::loadEmbedded();
    const auto entries = catalogue.getAllEntries();
    const auto count = (int) entries.size();
    open();
    auto& header = editor->getHeader();
    struct Step
    {
        std::function<void()> press;
        int position;
    };
    // The steps run in this order and each starts where the last one ended. A position beyond the
    // end, count + 5, is held at count, and one more press of the next arrow stays there.
    const Step steps[] = {
        { [&] { header.onPrevPreset(); }, 1 }, // already first: reloads it
        { [&] { header.onNextPreset(); }, 2 },
        { [&] { header.onNextPreset(); }, 3 },
        { [&] { header.onPrevPreset(); }, 2 },
        { [&] { editor->selectFactoryPreset (count + 5); }, count },
        { [&] { header.onNextPreset(); }, count },
    };
    for (const auto& s : steps)
    {
        s.press();
        const auto& entry = *entries[(size_t) s.position - 1];
        EXPECT_EQ (editor->getCatalogueIndex(), s.position);
        // Catalogue entries that are not available can still be stepped onto. The position moves,
        // but no factory source is claimed for them.
        EXPECT_EQ (processor.getPresetSource(), entry.available ? "factory:" + entry.xml : juce::String());
        EXPECT_EQ (header.getNavigator().getPresetIndex(), s.position);
        EXPECT_FALSE (processor.presetDirty.load());
    }
}

// A host picks programs from its own list and restores sessions without the editor: the open
// editor's header names what plays, with a factory preset's place in the catalogue. A user preset
// keeps the place the arrows step from, as the browser leaves it.
TEST_F (Editor, TheHeaderFollowsThePresetTheHostChose)
{
    const auto catalogue = presets::Catalogue::loadEmbedded();
    const auto entries = catalogue.getAllEntries();
    // Finds a program's place, counted from 1, by its resource name, because the host's program
    // list and the catalogue need not be in the same order. A name that is not found gives 0,
    // which the loop below rejects.
    const auto placeOf = [&] (const juce::String& xml)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i]->xml == xml)
                return (int) i + 1;
        return 0;
    };
    const auto programs = VeskandAudioProcessor::getFactoryPrograms();
    ASSERT_GT (programs.size(), 40u);

    // Makes a choice and returns the state the processor saves with it, as a host would store it
    // in a session.
    const auto savedWith = [&] (std::function<void()> choose)
    {
        choose();
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };
    const auto factoryState = savedWith ([&] { processor.setCurrentProgram (40); });
    // Saved straight after program 40 and changing only the preset's name and source, so the two
    // states differ in identity and not through another loaded program.
    const auto userState = savedWith ([&] { processor.setPresetInfo ("Night bass", "user:/home/someone/Night Bass.xml"); });
    const auto restore = [&] (const juce::MemoryBlock& state) { processor.setStateInformation (state.getData(), (int) state.getSize()); };

    // Goes back to the first program before the window opens, so that each restore below is a
    // visible change.
    processor.setCurrentProgram (0);
    open();
    auto& navigator = editor->getHeader().getNavigator();
    ASSERT_EQ (navigator.getPresetName(), programs[0].displayName);

    struct Case
    {
        const char* what;
        std::function<void()> choose;
        juce::String name;
        int place;
    };
    // The order matters. The user preset has no place of its own and is expected at the place of
    // program 40, which the case before it left behind; moving that row changes its expected
    // place.
    const Case cases[] = {
        { "a program", [&] { processor.setCurrentProgram (5); }, programs[5].displayName, placeOf (programs[5].xml) },
        { "the next program", [&] { processor.setCurrentProgram (20); }, programs[20].displayName, placeOf (programs[20].xml) },
        { "a state saved with another program", [&] { restore (factoryState); }, programs[40].displayName, placeOf (programs[40].xml) },
        { "a state saved with a user preset", [&] { restore (userState); }, "Night bass", placeOf (programs[40].xml) },
        { "a program after the user preset", [&] { processor.setCurrentProgram (3); }, programs[3].displayName, placeOf (programs[3].xml) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_GT (c.place, 0);
        c.choose();
        // The choice is made on the processor alone, and one tick is all the editor gets to notice
        // it.
        editor->tick();
        EXPECT_EQ (navigator.getPresetName(), c.name);
        EXPECT_EQ (navigator.getPresetIndex(), c.place);
        EXPECT_EQ (editor->getCatalogueIndex(), c.place) << "the arrows step from elsewhere";
    }
}

TEST_F (Editor, TheBrowserNamesWhatItLoaded)
{
    const auto catalogue = presets::Catalogue::loadEmbedded();
    const auto entries = catalogue.getAllEntries();
    const auto& fifth = *entries[4];
    // user presets are files of the user preset folder, which lies under HOME
    home.set ("HOME", home.homeFolder().getFullPathName());
    // Asked for only after HOME points to the test's folder, so the files written below do not end
    // up in the real user's presets.
    const auto userFolder = ui::EditorActions::userPresetFolder();
    ASSERT_TRUE (userFolder.createDirectory().wasOk());
    const auto userFile = userFolder.getChildFile ("Night Bass.xml");
    ASSERT_TRUE (userFile.replaceWithText (R"(<PARAMS displayName="Night bass"/>)"));
    const auto unnamedFile = userFolder.getChildFile ("Plain.xml");
    // Has no displayName, so the name shown must come from the file: "Plain.xml" gives "Plain".
    ASSERT_TRUE (unnamedFile.replaceWithText ("<PARAMS/>"));

    open();
    struct Case
    {
        juce::String id, name, source;
        int catalogueIndex;
    };
    // The factory preset comes first because it sets position 5, which both user presets must then
    // leave alone.
    const Case cases[] = {
        { fifth.xml, fifth.displayName, "factory:" + fifth.xml, 5 },
        { userFile.getFullPathName(), "Night bass", "user:" + userFile.getFullPathName(), 5 },
        { unnamedFile.getFullPathName(), "Plain", "user:" + unnamedFile.getFullPathName(), 5 },
    };
    for (const auto& c : cases)
    {
        // The browser hands over one kind of id for both: a resource name for a factory preset, a
        // full path for a user preset. The editor has to tell them apart and put the right prefix
        // on the source.
        editor->getBrowser()->onPresetLoaded (c.id);
        EXPECT_EQ (processor.getPresetName(), c.name);
        EXPECT_EQ (processor.getPresetSource(), c.source);
        EXPECT_EQ (editor->getCatalogueIndex(), c.catalogueIndex) << "a user preset leaves the factory position";
    }
}

TEST_F (Editor, EachEditorKeepsItsOwnRegistryWhateverOrderTheyClose)
{
    for (const auto firstClosed : { 0, 1 })
    {
        SCOPED_TRACE (firstClosed == 0 ? "first opened closes first" : "last opened closes first");
        // Declared before the editors, so it is destroyed after them even when a failed ASSERT
        // leaves the test early.
        VeskandAudioProcessor otherProcessor;
        std::unique_ptr<ui::Editor> editors[2] = { std::make_unique<ui::Editor> (processor),
                                                   std::make_unique<ui::Editor> (otherProcessor) };
        auto* registries0 = &editors[0]->getTargetRegistry();
        auto* registries1 = &editors[1]->getTargetRegistry();
        ASSERT_NE (registries0, registries1);
        // The lookup starts from a component inside each window, so it must lead to that window's
        // registry even though another one was opened later.
        EXPECT_EQ (&ui::matrix::TargetRegistry::forComponent (*editors[0]->getWorkspace()), registries0);
        EXPECT_EQ (&ui::matrix::TargetRegistry::forComponent (*editors[1]->getWorkspace()), registries1);

        const auto survivor = 1 - firstClosed;
        auto* survivingRegistry = &editors[survivor]->getTargetRegistry();
        editors[firstClosed].reset();
        // Both orders are needed: closing the window opened first must not disturb the current
        // registry, and closing the one opened last must hand that role back to the other, never
        // to a registry that has just been destroyed.
        EXPECT_EQ (&ui::matrix::TargetRegistry::current(), survivingRegistry) << "the open editor is left on the fallback";

        // the survivor's matrix request still reaches its own window
        editors[survivor]->setOverlay (OverlayMode::Browser);
        survivingRegistry->onOpenMatrix (1);
        EXPECT_EQ (editors[survivor]->getCurrentPage(), MainPage::Matrix);
        EXPECT_EQ (editors[survivor]->getOverlayMode(), OverlayMode::None);
        editors[survivor].reset();
        // With the last editor closed there is no window's registry left to point to, so the
        // shared fallback takes over.
        EXPECT_EQ (&ui::matrix::TargetRegistry::current(), &ui::matrix::TargetRegistry::fallback());
    }
}

TEST_F (Editor, TheEndOfADragClearsEveryDropHighlight)
{
    open();
    ProbeKnob knob;
    ProbeField field;
    auto& registry = editor->getTargetRegistry();
    registry.knobs.push_back ({ &knob, 1 });
    registry.scrubFields.push_back ({ &field, 2 });
    {
        // The registry is left with an entry whose knob no longer exists, as happens when a page
        // is rebuilt during a drag. Clearing the highlights has to step over it and still reach
        // the others.
        auto lost = std::make_unique<ProbeKnob>();
        registry.knobs.push_back ({ lost.get(), 3 }); // destroyed before the drag ends
    }
    knob.setDropHighlight (true, juce::Colours::red);
    field.setDropHighlight (true, juce::Colours::red);
    // The details carry no source component, so the clearing must not depend on where the drag
    // came from.
    editor->dragOperationEnded ({ "lfo1", nullptr, {} });
    EXPECT_FALSE (knob.highlighted());
    EXPECT_FALSE (field.highlighted());
}

} // namespace editor_tests
