#pragma once

// The editor's settings overlay: display scale, tooltips, colour theme (a built-in one, a JSON
// file chosen or dropped on the panel, the themes folder), the user preset folder and the about
// block. It stores nothing itself: choices go out through callbacks the editor installs, and the
// editor tells it what to show through three setters. Tab and Shift+Tab stay inside the panel
// while it is open. Message thread only.

#include "ui/CanonicalButtons.h"
#include "varrin/widgets/SectionHeader.h"
#include "varrin/widgets/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace veskand::ui::widgets
{
// A label of the panel: its text, font and colour, with the colour's palette role recorded so a
// theme change recolours it; it lets clicks through to the panel.
void styleSettingsLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour);

class SettingsPanel : public juce::Component,
                      public juce::FileDragAndDropTarget
{
public:
    // ---- layout of the 420 x 636 panel, in its own units
    static constexpr int inset = 16;
    static constexpr int headerRowHeight = 44;
    static constexpr int closeButtonSize = 44;
    static constexpr int subtitleHeight = 22;
    static constexpr int subtitleGap = 16;
    static constexpr int headingHeight = 22;
    static constexpr int headingGap = 8;
    static constexpr int sectionGap = 16;
    static constexpr int dividerAbove = 8;
    static constexpr int maxDividers = 5;
    static constexpr int displayContentHeight = 148;
    static constexpr int appearanceContentHeight = 118;
    static constexpr int presetsContentHeight = 66;
    static constexpr int labelHeight = 22;
    static constexpr int rowHeight = 44;
    static constexpr int rowGap = 8;
    static constexpr int tabGap = 4;
    static constexpr int aboutGap = 8;
    static constexpr int iconSize = 16;

    // ---- its painting
    static constexpr float cornerRadius = 8.0f;
    static constexpr float shadowOffset = 6.0f;
    static constexpr float shadowSpread = 4.0f;
    static constexpr float shadowAlpha = 0.3f;
    static constexpr float topLineLift = 0.06f;
    static constexpr int accentBarWidth = 2;
    static constexpr float dividerAlpha = 0.55f;

    static constexpr int scaleRadioGroup = 7331;
    static constexpr int tooltipRadioGroup = 7332;
    static constexpr std::array<float, 4> scaleChoices { 0.75f, 1.0f, 1.25f, 1.5f };

    SettingsPanel();
    ~SettingsPanel() override;

    std::function<void()> onClose;
    std::function<void (float scale)> onScaleChosen;
    std::function<void (bool shown)> onTooltipsChosen;
    std::function<void()> onRevealUserPresets;
    std::function<void (const juce::String& themeKey)> onThemeChosen;
    std::function<void()> onImportTheme;
    std::function<void()> onRevealThemes;
    std::function<void (const juce::File& file)> onThemeFileDropped;

    // What the panel shows; none of them calls a callback.
    void setScale (float scale);
    void setTooltipsShown (bool shown);
    void setThemeName (const juce::String& name);

    float getScale() const noexcept { return scale; }
    bool getTooltipsShown() const noexcept { return tooltipsShown; }
    const juce::String& getThemeName() const noexcept { return themeName; }

    // ---- its parts, for the editor's tests and tools
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getScaleTab (int index) { return *scaleTabs[(size_t) index]; }
    juce::Button& getTooltipsOnTab() noexcept { return tooltipsOn; }
    juce::Button& getTooltipsOffTab() noexcept { return tooltipsOff; }
    juce::ComboBox& getThemeBox() noexcept { return themeBox; }
    juce::Button& getImportButton() noexcept { return importButton; }
    juce::Button& getThemesFolderButton() noexcept { return themesFolderButton; }
    juce::Button& getUserPresetsButton() noexcept { return userPresetsButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getFrameworkLabel() noexcept { return frameworkLabel; }
    // Where the last layout drew the section dividers, top to bottom.
    const juce::Array<int>& getDividers() const noexcept { return dividers; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void layoutDisplay (juce::Rectangle<int> area);
    void layoutAppearance (juce::Rectangle<int> area);
    void layoutPresets (juce::Rectangle<int> area);
    void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    varrin::widgets::SectionHeader title;
    juce::Label subtitle;
    primitives::canonical::IconButton closeButton;
    varrin::widgets::SectionHeader displayHeading;
    juce::Label scaleLabel;
    std::array<std::unique_ptr<varrin::widgets::Tab>, 4> scaleTabs;
    juce::Label tooltipsLabel;
    varrin::widgets::Tab tooltipsOn { "ON" };
    varrin::widgets::Tab tooltipsOff { "OFF" };
    varrin::widgets::SectionHeader appearanceHeading;
    juce::Label themeLabel;
    juce::ComboBox themeBox;
    primitives::canonical::LabeledChipButton importButton;
    primitives::canonical::LabeledChipButton themesFolderButton;
    varrin::widgets::SectionHeader presetsHeading;
    juce::Label userPresetsLabel;
    primitives::canonical::LabeledChipButton userPresetsButton;
    varrin::widgets::SectionHeader aboutHeading;
    juce::Label versionLabel;
    juce::Label frameworkLabel;

    juce::Array<int> dividers;
    float scale = 1.0f;
    bool tooltipsShown = true;
    juce::String themeName { "dark" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace veskand::ui::widgets
