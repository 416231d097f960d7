#pragma once

// The instrument's editor window: a fixed 1332 x 878 design canvas shown at one of four display
// scales, holding the header, the workspace pages, the status footer and the browser and settings
// overlays. It remembers scale, tooltips, theme and page in the settings file, feeds its children
// from a 20 Hz timer and is the drag-and-drop container of the modulation source chips.
// Message thread only.

#include "processor/presets/Catalogue.h"
#include "ui/Header.h"
#include "ui/LookAndFeel.h"
#include "ui/MainPage.h"
#include "ui/SettingsPanel.h"
#include "ui/StatusFooter.h"
#include "ui/matrix/TargetRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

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
               private juce::Timer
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
    static constexpr int tooltipDelayMs = 500;

    // The step nearest to a scale; halfway between two steps gives the smaller, anything below or
    // above the steps (or not a number) the first or the last.
    static float snapScale (float scale);
    // The step nearest to the mean of a window's two ratios to the canvas.
    static float snapScale (int width, int height);
    // The window at a scale: the canvas times the scale, halves rounded to the even neighbour.
    static juce::Point<int> windowSizeFor (float scale);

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
    void selectFactoryPreset (int position);
    void selectCatalogueEntry (const juce::String& xmlFileName);
    void onBrowserPresetLoaded (const juce::String& id);
    int getCatalogueIndex() const noexcept { return catalogueIndex; }

    // ---- theme
    void applyTheme();

    // ---- what the editor is made of, for the tools and tests that look at it
    juce::Component& getCanvas() noexcept { return canvas; }
    Header& getHeader() noexcept { return header; }
    widgets::StatusFooter& getFooter() noexcept { return footer; }
    widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    views::WorkspaceHost* getWorkspace() const noexcept { return workspace.get(); }
    views::BrowseView* getBrowser() const noexcept { return browser.get(); }
    matrix::TargetRegistry& getTargetRegistry() noexcept { return registry; }
    const presets::Catalogue& getCatalogue() const noexcept { return catalogue; }
    juce::PropertiesFile* getSettingsFile() const noexcept { return settings.get(); }

    // ---- component overrides
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

    void paintDebugGrid (juce::Graphics& g);
    // One timer tick, also callable directly (tests, benchmarks).
    void timerCallback() override;

private:
    void installChildCallbacks();
    void layoutCanvas();
    void postSizeCorrection();
    void focusOverlayOrPage();
    void updatePageActivity();
    void showWorkflowMenu();
    void showPresetMenu (juce::Component& target);

    VeskandAudioProcessor& processor;
    matrix::TargetRegistry registry;
    LookAndFeel lookAndFeel;
    presets::Catalogue catalogue;
    std::unique_ptr<TooltipLayer> tooltipLayer;
    juce::Component canvas;
    Header header;
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    std::unique_ptr<views::WorkspaceHost> workspace;
    std::unique_ptr<views::BrowseView> browser;
    MainPage currentPage = MainPage::Sound;
    OverlayMode overlayMode = OverlayMode::None;
    int32_t catalogueIndex = 1;
    bool lastDirty = false;
    float displayScale = 1.0f;
    bool tooltipsEnabled = true;
    bool debugGridVisible = false;
    juce::String themeName { "dark" };
    std::shared_ptr<juce::PropertiesFile> settings;
    SnapScaleConstrainer constrainer;

    // A host that refuses the size the editor asks for would otherwise be asked again on every
    // resize it makes: each size the host sets is corrected at most once.
    bool constructed = false;
    bool focusPending = false;
    bool sizeCorrectionPending = false;
    bool resizingItself = false;
    juce::Point<int> lastCorrectedHostSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace veskand::ui
