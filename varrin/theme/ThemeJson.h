#pragma once

// Reading themes from JSON ("varrin.theme.v3", "varrin.theme.v2") with clamped recipes and a
// contrast check, and converting the older flat form. Pure functions; they never touch the
// current theme. Message thread (or any one thread at a time).

#include "varrin/theme/BoundedJson.h"
#include "varrin/theme/Theme.h"

#include <optional>

namespace varrin
{
// A theme is three levels deep with a few hundred member names at most; every reader here refuses
// a text beyond these limits without handing it to JUCE's JSON reader.
constexpr JsonLimits themeJsonLimits { 32, 1024 };

struct ThemeParseResult
{
    Theme theme;
    // Empty when the text was read and every contrast pair passed; otherwise a structural error or
    // the description of the first failing pair.
    juce::String message;
};

// Always filled; success and failure are told by the message.
std::optional<ThemeParseResult> parseTheme (const juce::String& json);
std::optional<ThemeParseResult> parseThemeV2 (const juce::String& json);
std::optional<ThemeParseResult> parseThemeV3 (const juce::String& json);

SurfaceRecipe parseSurfaceRecipe (const juce::var& value, const SurfaceRecipe& base);

// Where an eight-digit colour text keeps its alpha: theme files of this library write RRGGBBAA,
// other colour files (the editor's own tokens) AARRGGBB.
enum class AlphaPosition
{
    last,
    first
};

// "#RRGGBB" or "#RRGGBBAA" (the hash is optional, surrounding white space ignored). Anything else,
// including a text of the right length with a character that is no hexadecimal digit, is nothing.
std::optional<juce::Colour> parseColourText (const juce::String& text, AlphaPosition alpha = AlphaPosition::last);

bool isLegacyTheme (const juce::String& json);
// The equivalent "varrin.theme.v2" text, or an empty text with the reason in error (when given):
// a text that is no JSON object, or whose flat colours are all missing or unreadable.
juce::String migrateLegacyTheme (const juce::String& json, juce::String* error);
} // namespace varrin
