#pragma once

// Theme files in JSON. The editor's own token form names palette entries by section and key
// ("bg": { "ground": "#030d0a" }); the widget library's form ("schema", "colors", surface recipes,
// or its older flat form) is read by the library. Files come from the user and are not trusted:
// their size, nesting and member count are bounded before JUCE's reader sees them, a text that
// names nothing a theme has is refused, and a colour that cannot be used is refused by name
// instead of being guessed at. Message thread only.

#include "varrin/theme/ThemeJson.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace veskand::ui
{
// Far above any theme: a file (or a stored theme) larger than this is not read at all.
constexpr juce::int64 maxThemeFileBytes = 1024 * 1024;

// One key of the token form and the palette entry it writes.
struct ThemeTokenKey
{
    const char* section;
    const char* key;
    int paletteIndex;
};

// The 50 keys, section by section, each section's keys in palette order.
const std::vector<ThemeTokenKey>& themeTokenKeys();

// A colour the token reader would not take, with the reason in words for the user.
struct RefusedColour
{
    juce::String key;     // "text.primary", "source.lfo1"
    juce::String reason;
};

// Reads one colour of the token form into its palette entry: "#" (optional) and RRGGBB or
// AARRGGBB. A missing root, section or key changes nothing; a present value that is no such
// colour, or that would make a text or ground colour fully transparent, is refused and the entry
// keeps its value.
void parseThemeColour (const juce::var& root, const ThemeTokenKey& token, std::vector<RefusedColour>* refused = nullptr);

// Applies a parsed token-form theme: the dark theme first, then every colour the file names; the
// control sub-roles the file does not name follow its control colours. A value that is no object,
// a token section that is no object, an object without any token section and a file of which not
// one colour can be used are rejected before anything is written, with the reason in error.
bool applyThemeTokens (const juce::var& root, juce::String* error = nullptr, std::vector<RefusedColour>* refused = nullptr);

// The refused colours in words, one a line ("bg.ground: not a colour: ..."), for the user.
juce::String describeRefusedColours (const std::vector<RefusedColour>& refused);

// True for the library's form: a "schema" beginning "varrin.theme.", a "colors" object, or the
// library's older flat form.
bool isLibraryThemeForm (const juce::var& root, const juce::String& text);

// The library's reading of a theme text (older flat texts migrated first): a theme with the
// library's message, or nothing when the migration failed. A non-empty error means the theme
// must not be installed.
std::optional<varrin::ThemeParseResult> parseVarrinThemeJson (const juce::String& text, juce::String& error);

// The current palette in the token form, on one line: six digits per colour, eight (alpha first)
// where the colour is not opaque, so that importing it again gives the same palette.
juce::String exportCustomTheme();

// What installing a theme text came to.
struct ThemeInstall
{
    juce::String error;                 // why nothing was installed; empty when the theme is in use
    std::vector<RefusedColour> refused; // colours left out of a theme that was installed
};

// Reads a theme text of either form (an imported file, or the custom theme stored in the settings)
// and, only when it can be used, makes it the theme of the palette and of the library; restyling
// is the caller's. A text that cannot be used changes nothing: not JSON (said with the place), too
// large, too deep or too many names for a theme, no object, sections of the wrong kind, nothing a
// theme names, or a library theme the library refuses. A text toBeKept (an import, which becomes
// the custom theme in the settings file) is refused too when it could not be kept there.
ThemeInstall installThemeText (const juce::String& text, bool toBeKept = false);

// Why a theme text could not be kept as the custom theme in the settings file, or nothing: larger
// than a theme file may be, or so full of characters the settings file writes escaped (quotes,
// tabs, line breaks, &, < and >, everything beyond ASCII) that the file would take far too long to
// read. Any text of up to 30 KB can be kept.
juce::String whyThemeCannotBeKept (const juce::String& text);

// The text of a theme file a user chose or dropped; a file that is missing, unreadable or larger
// than the limit gives an error in words for the user and is not read (not even in part).
juce::Result readThemeFile (const juce::File& file, juce::String& text);
} // namespace veskand::ui
