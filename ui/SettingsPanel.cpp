#include "ui/SettingsPanel.h"

#include "ui/ThemePalette.h"
#include "ui/widgets/EmptyPlace.h"

namespace veskand::ui::widgets
{
SettingsPanel::SettingsPanel()
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::setScale (float newScale) { scale = newScale; }

void SettingsPanel::setTooltipsShown (bool shown) { tooltipsShown = shown; }

void SettingsPanel::setThemeName (const juce::String& name) { themeName = name; }

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::bgPanel);
    paintEmptyPlace (g, getLocalBounds(), "Settings");
}
} // namespace veskand::ui::widgets
