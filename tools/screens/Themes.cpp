// The built-in themes the editor is shown in, each as the settings a user's earlier choice left.

#include "Screens.h"

namespace
{
screens::Theme builtIn (const char* key) { return { key, { { "themeName", key } } }; }

// A light theme as a user imports it: dark text on pale panels, to see every view on both.
const char* lightThemeJson = R"({
  "bg": { "ground": "#E9ECE6", "surface": "#F6F7F2", "surface2": "#E2E7E0", "panel": "#FFFFFF" },
  "border": { "hair": "#9AA8A2", "focus": "#3F6B00" },
  "text": { "primary": "#15201D", "secondary": "#3A4A45", "tertiary": "#5B6B66", "disabled": "#9AA5A1" },
  "accent": { "primary": "#4F7A00", "display": "#5E8A10", "primaryText": "#2F4A00", "brand": "#4F7A00", "hero": "#3F6B00",
              "selection": "#DCEBB8", "modRing": "#1F6FB8", "ember": "#C2560A", "live": "#C21E4E" },
  "semantic": { "warn": "#A86400", "error": "#B3202E" },
  "control": { "fill": "#EEF1EA", "fillActive": "#DCEBB8", "border": "#9AA8A2", "borderHover": "#5B6B66", "text": "#15201D",
               "value": "#2F4A00" }
})";

const screens::ThemeRegistration themes ({
    builtIn ("dark"),
    builtIn ("velvetReactor"),
    builtIn ("blueCurrent"),
    builtIn ("emberCircuit"),
    builtIn ("violetPhase"),
    builtIn ("untitled"),
    { "light", { { "themeName", "custom" }, { "themeJson", lightThemeJson } } },
});
} // namespace
