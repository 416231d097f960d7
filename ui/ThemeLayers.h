#pragma once

// A theme lives in two layers that move together: the editor's palette, read by the editor's own
// painters, and the widget library's current theme, read by the library's widgets. These carry a
// theme from one layer to the other. Message thread only.

#include "varrin/theme/Theme.h"

namespace veskand::ui
{
// Fills the palette's base, source and control colours (sub-roles included) from a library theme.
void derivePaletteFromTheme (const varrin::Theme& theme);

// The palette from the theme, then the theme itself as the library's current theme.
void installVarrinTheme (varrin::Theme theme);

// The library theme the palette stands for: the library's defaults with its 20 colours taken
// from the palette.
varrin::Theme themeFromPalette();

// Makes themeFromPalette the library's current theme.
void syncVarrinThemeFromPalette();
} // namespace veskand::ui
