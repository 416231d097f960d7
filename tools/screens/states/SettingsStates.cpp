// The settings panel over a custom theme imported from a file of the editor's token form: the
// theme box then names no built-in theme and says "Custom".

#include "Screens.h"

namespace
{
using veskand::ui::Editor;
using veskand::ui::OverlayMode;

// A warm theme unlike every built-in one, so a screenshot shows at a glance which parts follow
// the palette.
constexpr const char* customTheme = R"({"name": "Custom",
  "bg": {"ground": "#14100c", "surface": "#241c14", "surface2": "#33281c", "panel": "#0c0906"},
  "border": {"hair": "#8a7460", "focus": "#ffd08a"},
  "text": {"primary": "#fff4e6", "secondary": "#e0cdb8", "tertiary": "#bba58e", "disabled": "#6e6052"},
  "accent": {"primary": "#ff9f40", "display": "#d98a3a", "primaryText": "#ffe9cf", "brand": "#ff9f40",
             "hero": "#ffd08a", "selection": "#3a2410", "modRing": "#5fc4d9"}})";

const screens::StateRegistration settingsStates ({
    { "settings-custom-theme", [] (Editor& e)
      {
          e.importThemeJson (customTheme);
          e.setOverlay (OverlayMode::Settings);
      } },
});
} // namespace
