#pragma once

// The instrument's editor window: a fixed 1332 x 878 design canvas shown at one of four display
// scales, holding the header, the workspace pages, the status footer and the browser and settings
// overlays. It remembers scale, tooltips, theme and page in the settings file, feeds its children
// 20 times a second, owns the frame clock every animated widget in it follows and is the
// drag-and-drop container of the modulation source chips.
// Message thread only.

#include "processor/presets/Catalogue.h"
#include "ui/EditorActions.h"
#include "ui/EditorSettings.h"
#include "ui/Header.h"
#include "ui/LookAndFeel.h"
#include "ui/MainPage.h"
#include "ui/ModulationReadouts.h"
#include "ui/SettingsPanel.h"
#include "ui/StatusFooter.h"
#include "ui/matrix/MacroRoutes.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/FocusRing.h"
#include "varrin/widgets/FrameClock.h"
#include "varrin/widgets/KeyFocus.h"
#include "varrin/widgets/QueuedWindowEvents.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

class VeskandAudioProcessor;

namespace veskand::ui
{
namespace views
{
    class WorkspaceHost;
    class BrowseView;
} // namespace views

enum class OverlayMode : int
{
    None = 0,
    Browser = 1,
    Settings = 2
};

class Editor : public juce::AudioProcessorEditor,
               public juce::DragAndDropContainer,
               private varrin::widgets::FrameClock::Client,
               private juce::FocusChangeListener
{
public:
    // ---- the design canvas and where its children sit on it (canvas units at every scale)
    static constexpr int canvasWidth = 1332;
    static constexpr int canvasHeight = 878;
    static inline const juce::Rectangle<int> headerBounds { 24, 24, 1284, 82 };
    static inline const juce::Rectangle<int> workspaceBounds { 24, 114, 1284, 636 };
    static inline const juce::Rectangle<int> browserBounds { 24, 114, 1284, 636 };
    static inline const juce::Rectangle<int> settingsBounds { 888, 114, 420, 636 };
    static inline const juce::Rectangle<int> footerBounds { 24, 758, 1284, 96 };

    static constexpr std::array<float, 4> scaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };
    static constexpr int timerHz = 20;
    static constexpr int ticksPerCpuReadout = 5; // the load readout changes four times a second
    static constexpr int tooltipDelayMs = 500;

    // The step nearest to a scale; halfway between two steps gives the smaller, anything below or
    // above the steps (or not a number) the first or the last.
    static float snapScale (float scale);
    // The step nearest to the mean of a window's two ratios to the canvas.
    static float snapScale (int width, int height);
    // The window at a scale: the canvas times the scale, halves rounded to the even neighbour.
    static juce::Point<int> windowSizeFor (float scale);
    // A window narrower or lower than the smallest scale's: never a size the musician chose, since a
    // host that lets the window be dragged keeps it within the editor's limits.
    static bool isSmallerThanEveryScale (int width, int height);

    // True when the variable is set to 1, true, yes or on (any case, blanks around it ignored).
    static bool envFlagEnabled (const char* name);

    // A tooltip window that stays over the editor's children without taking the keyboard focus.
    class TooltipLayer : public juce::TooltipWindow
    {
    public:
        explicit TooltipLayer (juce::Component& parent) : juce::TooltipWindow (&parent, tooltipDelayMs) {}
        void visibilityChanged() override;
    };

    // Lets a window edge or the corner resizer move only through the four scale steps, keeping
    // the edge opposite the dragged one where it was.
    class SnapScaleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    explicit Editor (VeskandAudioProcessor& processor);
    ~Editor() override;

    void setDisplayScale (float scale);
    float getDisplayScale() const noexcept { return displayScale; }
    void persistDisplayScale();

    void setPage (MainPage page);
    // The page the musician chose (a page button, "Open matrix", "Reveal in matrix"): the overlays
    // close and the page takes the keys.
    void goToPage (MainPage page);
    MainPage getCurrentPage() const noexcept { return currentPage; }

    void setOverlay (OverlayMode mode);
    void closeOverlays();
    OverlayMode getOverlayMode() const noexcept { return overlayMode; }

    void setTooltipsEnabled (bool on);
    bool areTooltipsEnabled() const noexcept { return tooltipsEnabled; }
    TooltipLayer* getTooltipLayer() const noexcept { return tooltipLayer.get(); }

    bool isDebugGridVisible() const noexcept { return debugGridVisible; }
    const juce::String& getThemeName() const noexcept { return themeName; }

    // ---- preset identity shown in the header
    void refreshPresetName();
    // The current preset's name as it is stored, without the edited mark the header shows.
    juce::String currentPresetName() const;
    void selectFactoryPreset (int position);
    void selectCatalogueEntry (const juce::String& xmlFileName);
    void onBrowserPresetLoaded (const juce::String& id);
    int getCatalogueIndex() const noexcept { return catalogueIndex; }

    // ---- the workflow and preset menus and what they run
    void showWorkflowMenu();
    void showPresetMenu (juce::Component& target);
    juce::PopupMenu buildWorkflowMenu();
    juce::PopupMenu buildPresetMenu();
    void runPresetMenuItem (int itemId);
    void saveCurrentPreset (bool askName);
    void promptPresetName (const juce::String& initialName, std::function<void (const juce::String&)> onCommit);
    void loadPresetFromFile();
    // Loads a chosen preset file and names it; a file that cannot be used is reported.
    void loadChosenPresetFile (const juce::File& file);
    void loadInitPreset();
    EditorActions& getActions() noexcept { return actions; }

    // How the editor tells the user about a failed save or load, and asks before a save replaces
    // another preset. Alert windows by default; tests put their own in.
    std::function<void (const juce::String& title, const juce::String& message)> showProblem;
    // Tells the user of a problem in the editor's alert, over the editor (or through showProblem);
    // the keys go back where they were when it closes.
    void reportProblem (const juce::String& title, const juce::String& message);
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& confirmLabel,
                        std::function<void (bool confirmed)> onAnswer)>
        askToConfirm;
    // What those alert windows hold, for the tools that picture them: a warning with an OK button,
    // and a question whose confirming button Return presses and whose Cancel Escape presses.
    static juce::MessageBoxOptions problemAlert (const juce::String& title, const juce::String& message);
    static juce::MessageBoxOptions confirmAlert (const juce::String& title, const juce::String& message,
                                                 const juce::String& confirmLabel);

    // ---- theme: the built-in themes and a custom theme read from a JSON file; the palette and
    // the widget library's theme move together, and components that copied a colour take it again
    // Applies the stored theme (at construction); a stored theme that cannot be used gives the
    // dark one, in memory only, and a custom one that cannot be used is reported once, after the
    // editor has opened.
    void applyTheme();
    // A built-in theme chosen in the settings panel; an unknown key gives the dark theme.
    void chooseBuiltInTheme (const juce::String& key);
    // Reads a theme from JSON text and makes it the custom theme; a theme that cannot be used
    // changes nothing and says why. Colours it had to refuse are named to the user.
    bool importThemeJson (const juce::String& text);
    // The same from a chosen or dropped file, which is read only when it is a file of sane size.
    bool importThemeFile (const juce::File& file);
    // Opens a file chooser in the themes folder and imports the file chosen.
    void chooseThemeJson();
    // The themes folder, made with a template of the current theme the first time.
    juce::File prepareThemesFolder();
    // Shows the themes folder in the system's file browser.
    void revealThemesFolder();
    // Remembers the theme's name (and the JSON of a custom theme) and shows the name in the panel.
    void storeThemeChoice (const juce::String& name, const juce::String& json);
    // Restyles root and all its descendants, each before its children.
    static void restyleTree (juce::Component& root);

    // How the editor shows a folder in the system's file browser; tests put their own in.
    std::function<void (const juce::File& folder)> revealFolder;

    // ---- what the editor is made of, for the tools and tests that look at it
    juce::Component& getCanvas() noexcept { return canvas; }
    Header& getHeader() noexcept { return header; }
    widgets::StatusFooter& getFooter() noexcept { return footer; }
    widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    views::WorkspaceHost* getWorkspace() const noexcept { return workspace.get(); }
    views::BrowseView* getBrowser() const noexcept { return browser.get(); }
    matrix::TargetRegistry& getTargetRegistry() noexcept { return registry; }
    const presets::Catalogue& getCatalogue() const noexcept { return catalogue; }
    SettingsFile* getSettingsFile() const noexcept { return settings.get(); }

    // ---- component overrides
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void resized() override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

    void paintDebugGrid (juce::Graphics& g);
    // One tick of the editor's own refresh, also callable directly (tests, benchmarks).
    void tick() override;

private:
    void installChildCallbacks();
    // Takes the processor's preset as the header's: a factory preset chosen elsewhere (a host's
    // program, a restored state) moves the number to its place in the catalogue; any other keeps
    // the place the arrows step from.
    void followProcessorPreset();
    void layoutCanvas();
    void postSizeCorrection();
    // Sizes the window and the canvas for the scale the editor has, without storing it.
    void showAtDisplayScale();
    bool hostKeptALargerWindow();
    // How long a host may take to answer a size the editor asked for (Ardour: 1 to 31 ms). A size
    // the host sets later is its own: a drag of its window, or its own choice of a size.
    static constexpr juce::uint32 hostAnswerMs = 250;
    // The settings panel, the browser or the current page, whichever the musician sees.
    juce::Component* overlayOrPage();
    void focusOverlayOrPage();
    void retryPendingFocus();
    bool scaleOrGridKey (const juce::KeyPress& key);
    void globalFocusChanged (juce::Component* focused) override;
    void updatePageActivity();
    void saveUnderName (const juce::String& name, bool inPlace);
    std::function<void()> keyboardFocusRestorer();
    void reportUnusableStoredTheme (const juce::String& stored, const juce::String& reason);
    void restyleAndRepaint();
    void writeUserPreset (const juce::String& name);

    VeskandAudioProcessor& processor;
    matrix::TargetRegistry registry;
    EditorActions actions;
    LookAndFeel lookAndFeel;
    presets::Catalogue catalogue;
    std::unique_ptr<TooltipLayer> tooltipLayer;
    juce::Component canvas;
    Header header;
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    std::unique_ptr<views::WorkspaceHost> workspace;
    std::unique_ptr<views::BrowseView> browser;
    varrin::widgets::FocusRing focusRing { *this };
    MainPage currentPage = MainPage::Sound;
    OverlayMode overlayMode = OverlayMode::None;
    int32_t catalogueIndex = 1;
    bool lastDirty = false;
    uint32_t shownPresetIdentity = 0;
    int cpuReadoutCountdown = 0;
    // what the timer reads every tick, looked up once
    ModulationReadouts modulationReadouts { processor };
    matrix::MacroRouteParameters macroRouteParameters;
    const std::atomic<float>* performMode = nullptr;
    std::array<const std::atomic<float>*, 6> fxSwitches {};
    float displayScale = 1.0f;
    bool tooltipsEnabled = true;
    bool debugGridVisible = false;
    juce::String themeName { "dark" };
    std::shared_ptr<SettingsFile> settings;
    SnapScaleConstrainer constrainer;

    // A host that refuses the size the editor asks for would otherwise be asked again on every
    // resize it makes: each size the host sets is corrected at most once.
    bool constructed = false;
    bool closing = false;
    bool focusPending = false;
    SafePointer<juce::Component> keysWhenFocusPending;
    bool sizeCorrectionPending = false;
    bool resizingItself = false;
    juce::Point<int> lastCorrectedHostSize;
    // A plug-in's window size the editor asked for and the host has not answered yet: a host may
    // keep its window larger than that (one that never shrinks below the size it opened at).
    std::optional<juce::Point<int>> sizeAskedOfHost;
    juce::uint32 sizeAskedAt = 0;

    // The text fields that have had the keys hand the editor its scale and grid keys, which they
    // would otherwise type.
    struct TextFieldKeys : juce::KeyListener
    {
        explicit TextFieldKeys (Editor& e) : editor (e) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return editor.scaleOrGridKey (key); }
        Editor& editor;
    };
    TextFieldKeys textFieldKeys { *this };
    std::vector<SafePointer<juce::TextEditor>> keyedTextFields;
    varrin::widgets::WindowKeys windowKeys { *this };
    // what a closed menu, alert or chooser uncovers is drawn in the next frame, not seconds later
    varrin::widgets::QueuedWindowEvents queuedWindowEvents { *this };

    // last, so it ticks nothing before the rest is built
    varrin::widgets::FrameClock frameClock { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace veskand::ui
