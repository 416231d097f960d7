// A new user's first session in the standalone program, with real pointer and key events only: a
// factory preset from the browser, oscillator 1's wave, LFO 1 dragged onto the cutoff, a macro, a
// four-step phrase written and played, the sound saved under a typed name, another theme and
// scale; then the window is closed and opened again, and all of it is back.

#include "tests/ui/support/PatternPageRig.h"
#include "tests/ui/window/StandaloneWindow.h"
#include "ui/EditorActions.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/views/BrowseView.h"
#include "ui/widgets/MacrosSlideOut.h"
#include "ui/widgets/OscCard.h"
#include "ui/widgets/PlayOverlay.h"
#include "ui/widgets/VoiceFilterPanel.h"

#include <map>
#include <set>

using namespace veskand;
using veskand::test::menuRowOf;
using varrin::test::findDescendant;
using varrin::test::FakeInput;
using ui::MainPage;
using ui::OverlayMode;
namespace m = veskand::ui::matrix;
namespace w = veskand::ui::widgets;

namespace
{
// The modulation matrix's numbers for LFO 1 and the cutoff, passed to every route lookup below;
// the source number must stay in step with the chip whose drag key is "lfo1".
constexpr int lfo1Source = 5, cutoffDestination = 1;
constexpr int presetRow = 3; // a factory preset that does not route LFO 1 to the cutoff yet
const juce::String userPresetName ("night walk"); // lower case: typed without Shift
// The scale and its tab are one choice written twice: the settings step clicks tab 2 and then
// expects 1.25, so change both together.
constexpr float chosenScale = 1.25f;
constexpr int chosenScaleTab = 2;
// The first is what the editor reports as its theme name, the second the text of the row in the
// theme box's menu.
const juce::String chosenTheme ("blueCurrent"), chosenThemeName ("Blue Current");
// the phrase: four steps on the beats, a note each
constexpr std::array<std::pair<int, int>, 4> phrase { { { 0, 4 }, { 4, 7 }, { 8, 2 }, { 12, 9 } } }; // step, grid row

// What has to come back: the sound (every parameter), its name, the phrase, and the editor's looks.
struct Session
{
    juce::String presetName, presetSource;
    // Keyed by parameter ID, each value in JUCE's normalised 0 to 1 form, so one tolerance suits
    // them all.
    std::map<juce::String, float> parameters;
    // One entry per step up to the pattern length; a negative note marks an empty step.
    std::vector<int> stepNotes;
    int patternLength = 0;
    juce::String theme;
    float scale = 0.0f;
};

// The steps of the session are methods that hand the open window on to each other: each leaves
// overlays and menus closed, because the next one clicks on what lies beneath. An ASSERT inside a
// method ends only that method, so the test body looks for fatal failures after each step.
class FirstSession : public veskand::test::StandaloneWindow
{
protected:
    void clickOn (juce::Component& c) { clickAt (c, c.getLocalBounds().getCentre()); }
    void clickAt (juce::Component& c, juce::Point<int> local)
    {
        input.click (c, local);
        input.settle();
    }

    void showPage (MainPage page)
    {
        clickOn (editor().getFooter().getPageButton (page));
        ASSERT_TRUE (waitFor ([&] { return editor().getCurrentPage() == page; })) << "page " << (int) page;
    }
    // Finds the one widget of a type on a page. The page component is tried first, since it may
    // itself be of that type; otherwise its descendants are searched. Pass accept when a page
    // holds several of the type, as with the oscillator cards.
    template <typename Type>
    Type& onPage (MainPage page, std::function<bool (Type&)> accept = nullptr)
    {
        auto* pageComponent = editor().getWorkspace()->getPageComponent (page);
        auto* found = dynamic_cast<Type*> (pageComponent);
        if (found == nullptr || (accept != nullptr && ! accept (*found)))
            found = findDescendant<Type> (*pageComponent, accept);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    float plain (const juce::String& id) { return m::parameterValue (processor(), id); }

    // ---- the steps, in the order a user takes them

    void loadAFactoryPresetFromTheBrowser()
    {
        auto& browse = editor().getHeader().getNavigator().getBrowseButton();
        clickOn (browse);
        auto& browser = *editor().getBrowser();
        ASSERT_TRUE (waitFor ([&] { return editor().getOverlayMode() == OverlayMode::Browser && browser.isShowing(); }));
        auto& list = browser.getResults();
        ASSERT_GT ((int) list.getEntries().size(), presetRow);
        // A copy, not a reference into the list, so the comparisons after the browser has closed
        // do not depend on what the list holds by then.
        const auto chosen = *list.getEntries()[(size_t) presetRow];
        // The click only selects the row; it is Return, sent once the selection has arrived, that
        // loads the preset.
        clickAt (list, list.rowBounds (presetRow).getCentre());
        ASSERT_TRUE (waitFor ([&] { return list.getSelectedIndex() == presetRow; }));
        input.tap (FakeInput::returnKey);
        ASSERT_TRUE (waitFor ([&] { return editor().getOverlayMode() == OverlayMode::None; }));
        EXPECT_EQ (processor().getPresetSource(), "factory:" + chosen.xml);
        EXPECT_EQ (processor().getPresetName(), chosen.displayName);
        // Slot 0 means no route. Were the route already in the preset, the wait after the LFO drag
        // would pass at once, even if the drop had done nothing.
        ASSERT_EQ (m::findModSlot (processor(), lfo1Source, cutoffDestination), 0)
            << chosen.xml << " already routes LFO 1 to the cutoff: pick another row";
    }

    void chooseOscillatorOnesWave()
    {
        showPage (MainPage::Sound);
        auto& card = onPage<w::OscCard> (MainPage::Sound, [] (w::OscCard& c) { return c.getOscillator() == 1; });
        // Three places on from the present wave, wrapping within ten, is never the present one: 8
        // gives 11 % 10 = 1. A click on the wave already chosen would prove nothing.
        const auto wave = (m::choiceIndex (processor().apvts, "osc1Wave") + 3) % 10;
        clickOn (card.waveCell (wave));
        EXPECT_EQ (m::choiceIndex (processor().apvts, "osc1Wave"), wave);
        EXPECT_TRUE (card.waveCell (wave).getToggleState());
    }

    void dragLfoOneOntoTheCutoff()
    {
        auto& chip = editor().getFooter().getSourceChip (0);
        ASSERT_EQ (chip.getDragKey(), "lfo1");
        auto& knob = onPage<w::VoiceFilterPanel> (MainPage::Sound).getCutoffKnob();
        const auto from = chip.getLocalBounds().getCentre();
        // Both ends of the drag are given in the chip's coordinates, so the knob's centre is
        // converted into them; the result lies outside the chip's own bounds.
        const auto to = chip.getLocalPoint (&knob, knob.getFaceCentre()).roundToInt();
        input.drag (chip, from, to, 12);
        ASSERT_TRUE (waitFor ([&] { return m::findModSlot (processor(), lfo1Source, cutoffDestination) != 0; }))
            << "the drop made no route";
        // the knob asks for the depth at once; the route keeps the depth it was made with
        ASSERT_TRUE (waitFor ([] { return isMenuOpen(); }));
        // The menu must be gone before the next step, or it would take that step's clicks. The
        // route is then looked up again, to show that Escape closed the menu without removing it.
        input.tap (FakeInput::escape);
        ASSERT_TRUE (waitFor ([] { return ! isMenuOpen(); }));
        EXPECT_NE (m::findModSlot (processor(), lfo1Source, cutoffDestination), 0) << "dismissing the depth undid the route";
        EXPECT_TRUE (knob.isModulated());
    }

    void turnTheFirstMacro()
    {
        showPage (MainPage::Macros);
        auto& card = onPage<w::MacrosSlideOut> (MainPage::Macros).getCard (0);
        const auto before = processor().getMacroValue (0);
        const auto centre = card.getLocalBounds().getCentre();
        // The drag goes towards the farther end of the range, so the change of 84 / 210 = 0.4 is
        // never cut short by a limit: from 0.7 it goes down to 0.3, from 0.5 up to 0.9. Hence the
        // check on the size of the change and not its sign.
        input.drag (card, centre, centre + juce::Point<int> (0, before > 0.5f ? 84 : -84), 7);
        EXPECT_NEAR (std::abs (processor().getMacroValue (0) - before), 0.4f, 0.011f) << "84 px of a 210 px sweep";
        EXPECT_NEAR (plain ("macro1Value"), processor().getMacroValue (0), 1.0e-6f);
    }

    void writeAndPlayAFourStepPhrase()
    {
        showPage (MainPage::Pattern);
        auto& page = onPage<w::PlayOverlay> (MainPage::Pattern);
        clickOn (veskand::test::tabNamed (page, "CLEAR"));
        // Steps 0 and 12 are the first and last of the phrase; both must be empty, so that notes
        // of the loaded preset cannot pass for ones placed here.
        ASSERT_TRUE (waitFor ([&] { return processor().getPatternStepNote (0) < 0 && processor().getPatternStepNote (12) < 0; }));
        ASSERT_TRUE (veskand::test::tabNamed (page, "NOTE").getToggleState()) << "the grid places notes";

        auto& grid = page.getGrid();
        const auto area = grid.computeLayout().grid;
        // The cell size comes from the grid's present layout and counts, so the clicks still land
        // if the page is laid out differently.
        const auto stepWidth = area.getWidth() / (float) grid.getStepCount(), rowHeight = area.getHeight() / (float) grid.getRowCount();
        for (const auto& [step, row] : phrase)
        {
            // The added half aims at the middle of the cell, so rounding to whole pixels cannot
            // slip into a neighbour: step 4 is clicked 4.5 step widths from the left edge.
            const juce::Point<float> cell (area.getX() + ((float) step + 0.5f) * stepWidth, area.getY() + ((float) row + 0.5f) * rowHeight);
            const auto at = cell.roundToInt();
            ASSERT_EQ (grid.stepAt (at.x), step);
            // The grid is asked which note lies at this height before the click, so the test needs
            // no pitch table of its own and checks that the placed note is the one the grid shows
            // there.
            const auto note = grid.noteAtY (at.y);
            clickAt (grid, at);
            EXPECT_EQ (processor().getPatternStepNote (step), note) << "step " << step;
        }

        // PLAY is a toggle: this click starts the pattern and the same click below stops it, so
        // the session is saved and compared with the pattern at rest.
        clickOn (veskand::test::tabNamed (page, "PLAY"));
        ASSERT_TRUE (processor().isPatternPlaying());
        expectThePhraseToPlay();
        clickOn (veskand::test::tabNamed (page, "PLAY"));
        EXPECT_FALSE (processor().isPatternPlaying());
    }

    // The sequencer's step moves on and the phrase sounds. Without an audio device (a machine with
    // no sound card) this thread stands in for the device and renders the audio itself.
    void expectThePhraseToPlay()
    {
        // With a device open, its callback already drives the processor, so it is enough to see
        // the step change; the sound itself is measured only in the branch without a device.
        if (window->pluginHolder->deviceManager.getCurrentAudioDevice() != nullptr)
        {
            const auto first = processor().getCurrentStep();
            EXPECT_TRUE (waitFor ([&] { return processor().getCurrentStep() != first; })) << "the step never moved";
            return;
        }
        veskand::test::Renderer renderer (processor());
        // A set, so a step seen in many blocks counts once and the size tells how far the
        // sequencer has moved.
        std::set<int> stepsPlayed;
        veskand::test::Samples audio;
        for (int block = 0; block < 100; ++block) // about a second: several sixteenths at any usual tempo
        {
            const auto part = renderer.render (veskand::test::renderBlock);
            audio.insert (audio.end(), part.begin(), part.end());
            stepsPlayed.insert (processor().getCurrentStep());
        }
        EXPECT_GE (stepsPlayed.size(), 3u) << "the step does not move on";
        EXPECT_GT (veskand::test::toDb (veskand::test::rms (audio)), -50.0f) << "the phrase is silent";
    }

    void saveUnderATypedName()
    {
        auto& navigator = editor().getHeader().getNavigator();
        input.click (navigator, navigator.nameArea().getCentre(), 3);
        // The row is looked up by its text in a newly built copy of the menu, so added or moved
        // items do not break the step, but a changed label does.
        pickOpenMenuRow (menuRowOf (editor().buildPresetMenu(), "Save preset as..."));
        const auto fieldHasTheKeys = [] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; };
        // The prompt opens some time after the menu pick; keys typed before its field has the
        // focus would go elsewhere.
        ASSERT_TRUE (waitFor (fieldHasTheKeys)) << "the name prompt's field does not have the keys";
        input.type (userPresetName);
        input.tap (FakeInput::returnKey);
        const auto file = ui::EditorActions::userPresetFileFor (userPresetName);
        ASSERT_TRUE (waitFor ([&] { return file.existsAsFile(); })) << file.getFullPathName();
        EXPECT_TRUE (file.isAChildOf (home.homeFolder()));
        EXPECT_EQ (processor().getPresetName(), userPresetName);
        // The source of a saved preset is "user:" and the full path, where a factory one is
        // "factory:" and its file name.
        EXPECT_EQ (processor().getPresetSource(), "user:" + file.getFullPathName());
        EXPECT_TRUE (waitFor ([&] { return navigator.getPresetName() == userPresetName; })) << navigator.getPresetName();
    }

    void chooseThemeAndScaleInTheSettings()
    {
        auto& menuButton = editor().getHeader().getMenuButton();
        // The label ends in a single ellipsis character, written as its three UTF-8 bytes, and
        // must match the menu's text exactly; three full stops would not be found.
        pickMenuItem (menuButton, menuButton.getLocalBounds().getCentre(), editor().buildWorkflowMenu(),
                      juce::String::fromUTF8 ("Settings\xe2\x80\xa6"));
        ASSERT_TRUE (waitFor ([&] { return editor().getOverlayMode() == OverlayMode::Settings; }));
        auto& panel = editor().getSettingsPanel();

        auto& box = panel.getThemeBox();
        clickOn (box);
        pickOpenMenuRow (menuRowOf (*box.getRootMenu(), chosenThemeName));
        EXPECT_EQ (editor().getThemeName(), chosenTheme);

        clickOn (panel.getScaleTab (chosenScaleTab));
        // The window takes its new size some time after the click, so the size is waited for
        // before the scale is read and the close button clicked.
        EXPECT_TRUE (waitFor ([&] { return editorSize() == ui::Editor::windowSizeFor (chosenScale); })) << editorSize().toString();
        EXPECT_EQ (editor().getDisplayScale(), chosenScale);

        clickOn (panel.getCloseButton());
        EXPECT_EQ (editor().getOverlayMode(), OverlayMode::None);
    }

    // Reads everything from the running processor and editor into plain values, so the result
    // taken before closing outlives the window and can be compared with a second one after
    // reopening.
    Session session()
    {
        Session s;
        s.presetName = processor().getPresetName();
        s.presetSource = processor().getPresetSource();
        for (auto* p : processor().getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                s.parameters[ranged->getParameterID()] = ranged->getValue();
        s.patternLength = processor().getPatternLength();
        for (int i = 0; i < s.patternLength; ++i)
            s.stepNotes.push_back (processor().getPatternStepNote (i));
        s.theme = editor().getThemeName();
        s.scale = editor().getDisplayScale();
        return s;
    }
};
} // namespace

TEST_F (FirstSession, EverythingMadeInTheWindowIsBackAfterClosingAndOpeningIt)
{
    openWindow();
    // The order matters: the preset comes first, as loading it later would replace the edits, and
    // the save comes after every change to the sound, so that the file holds them all. Theme and
    // scale belong to the editor and can follow the save.
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "load a factory preset from the browser", [this] { loadAFactoryPresetFromTheBrowser(); } },
        { "choose oscillator 1's wave", [this] { chooseOscillatorOnesWave(); } },
        { "drag LFO 1 onto the cutoff", [this] { dragLfoOneOntoTheCutoff(); } },
        { "turn the first macro", [this] { turnTheFirstMacro(); } },
        { "write and play a four-step phrase", [this] { writeAndPlayAFourStepPhrase(); } },
        { "save under a typed name", [this] { saveUnderATypedName(); } },
        { "choose theme and scale in the settings", [this] { chooseThemeAndScaleInTheSettings(); } },
    };
    for (const auto& [what, step] : steps)
    {
        SCOPED_TRACE (what);
        step();
        ASSERT_FALSE (HasFatalFailure()) << what;
    }

    // Everything to be compared is copied out before the window closes; afterwards processor() and
    // editor() are asked afresh.
    const auto before = session();
    const auto routeSlot = m::findModSlot (processor(), lfo1Source, cutoffDestination);
    const auto depth = m::depthOf (*m::routeDepthParameter (processor(), lfo1Source, cutoffDestination));
    const auto wave = m::choiceIndex (processor().apvts, "osc1Wave");
    const auto macro = processor().getMacroValue (0);
    closeWindow();

    openWindow();
    const auto after = session();
    EXPECT_EQ (after.presetName, userPresetName);
    EXPECT_EQ (after.presetSource, before.presetSource);
    EXPECT_EQ (editor().getHeader().getNavigator().getPresetName(), userPresetName);
    EXPECT_EQ (m::choiceIndex (processor().apvts, "osc1Wave"), wave);
    EXPECT_EQ (m::findModSlot (processor(), lfo1Source, cutoffDestination), routeSlot);
    // A missing route has already been reported by the slot comparison above, so the depth is
    // compared only if there is one.
    if (auto* depthParameter = m::routeDepthParameter (processor(), lfo1Source, cutoffDestination))
        EXPECT_NEAR (m::depthOf (*depthParameter), depth, 1.0e-5f);
    EXPECT_NEAR (processor().getMacroValue (0), macro, 1.0e-5f);
    // Checked besides the before-and-after comparison, which would also pass if the phrase had
    // been lost before the first snapshot.
    for (const auto& [step, row] : phrase)
        EXPECT_GE (processor().getPatternStepNote (step), 0) << "step " << step;
    EXPECT_EQ (after.patternLength, before.patternLength);
    EXPECT_EQ (after.stepNotes, before.stepNotes);
    // Fatal, because the loop below looks up each ID with at(), which throws if the ID is missing.
    ASSERT_EQ (after.parameters.size(), before.parameters.size());
    for (const auto& [id, value] : before.parameters)
        EXPECT_NEAR (after.parameters.at (id), value, 1.0e-5f) << id;
    EXPECT_EQ (after.theme, chosenTheme);
    // An exact comparison is sound here: 1.25 has an exact binary form, so storing and reading it
    // back need not round.
    EXPECT_EQ (after.scale, chosenScale);
    EXPECT_EQ (editorSize(), ui::Editor::windowSizeFor (chosenScale));
    EXPECT_FALSE (processor().presetDirty.load()) << "reopening marked the saved sound as edited";

    // the saved file holds the same sound: opened into a fresh instrument, every parameter agrees
    // but the macros' positions (a preset opens with its macros at rest; the session keeps them)
    VeskandAudioProcessor fresh;
    juce::String savedName;
    ASSERT_TRUE (ui::EditorActions::applyPresetFile (fresh, ui::EditorActions::userPresetFileFor (userPresetName), &savedName).wasOk());
    EXPECT_EQ (savedName, userPresetName);
    // Only IDs such as "macro1Value" are left out; any other macro parameter must still agree.
    for (const auto& [id, value] : before.parameters)
        if (! (id.startsWith ("macro") && id.endsWith ("Value")))
            EXPECT_NEAR (fresh.apvts.getParameter (id)->getValue(), value, 1.0e-5f) << id << " in the saved file";
    // One step stands for the phrase in the file: phrase[1] is step 4.
    EXPECT_EQ (fresh.getPatternStepNote (phrase[1].first), before.stepNotes[(size_t) phrase[1].first]);
}
