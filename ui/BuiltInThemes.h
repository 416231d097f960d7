#pragma once

// The six colour themes the editor ships with. A theme writes the palette's base, source and main
// control colours, and the control sub-roles follow the main control colours; the layout grid and
// the state overlays keep theirs. Message thread only.

#include <juce_core/juce_core.h>

#include <array>

namespace veskand::ui
{
struct BuiltInTheme
{
    static constexpr int colourCount = 34; // palette entries 0-20 and 25-37

    const char* key;          // what the settings file stores
    const char* displayName;  // what the settings panel lists
    int column;               // the theme's column of the colour table

    // Writes the theme's colours, opaque, into their palette entries, then the sub-roles.
    void apply() const;
    // The theme's colour for palette entry 0-20 or 25-37, opaque; 0 for any other entry.
    juce::uint32 argbForEntry (int paletteIndex) const;
};

constexpr int builtInThemeCount = 6;

// In the order the settings panel lists them.
const std::array<BuiltInTheme, builtInThemeCount>& builtInThemes();

// The theme whose key equals the text exactly; null for anything else.
const BuiltInTheme* findBuiltInTheme (const juce::String& key);

// Applies the theme with that key and says so; any other text (also "custom") changes nothing.
bool applyBuiltInTheme (const juce::String& key);

// Makes the value, toggle, dropdown and button colours of the palette's current fill, active fill,
// border, text, value and accent colours, as the palette makes them at start-up, so that no
// control keeps the colours of a theme that is gone.
void deriveControlSubRoles();
} // namespace veskand::ui
