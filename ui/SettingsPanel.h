#pragma once

// The editor's settings overlay: display scale, tooltips, colour theme, the user folders and the
// about block. It stores nothing itself: choices go out through callbacks the editor installs,
// and the editor tells it what to show through three setters. Not filled yet: the callbacks and
// setters are in place, the panel itself is an empty place. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veskand::ui::widgets
{
class SettingsPanel : public juce::Component
{
public:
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

    void setScale (float scale);
    void setTooltipsShown (bool shown);
    void setThemeName (const juce::String& name);

    float getScale() const noexcept { return scale; }
    bool getTooltipsShown() const noexcept { return tooltipsShown; }
    const juce::String& getThemeName() const noexcept { return themeName; }

    void paint (juce::Graphics& g) override;

private:
    float scale = 1.0f;
    bool tooltipsShown = true;
    juce::String themeName { "dark" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace veskand::ui::widgets
