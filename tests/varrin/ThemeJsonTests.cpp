/*
 * Feeds theme texts to the JSON readers and checks the theme, the message and the colours that
 * come out. A result carries both a theme and a message, so a faulty text still yields a theme
 * that can be used, and most tests check the two together. Texts of the flat legacy form take
 * another path: they are detected, migrated to version 2 text, and that text is read back through
 * the normal reader.
 */
#include "varrin/theme/ThemeJson.h"

#include <gtest/gtest.h>

using namespace varrin;

namespace
{
// Unwraps the optional result. A missing one is recorded as a failure and replaced by an empty
// result, so the caller can go on; ASSERT_TRUE cannot be used in a function that returns a value.
ThemeParseResult parse (const juce::String& json)
{
    const auto result = parseTheme (json);
    EXPECT_TRUE (result.has_value());
    return result.value_or (ThemeParseResult {});
}

// Text that does not parse gives a void var, so callers check isObject before they look inside.
juce::var parseJson (const juce::String& json)
{
    return juce::JSON::parse (json);
}
} // namespace

TEST (ThemeJson, StructuralErrorsGiveTheirMessageAndAUsableTheme)
{
    struct Case
    {
        const char* json;
        const char* message;
        const char* id;
    };
    // The object and its first array are levels 1 and 2, and the repeated brackets start at column
    // 18 with level 3, so level 33 is at column 48, as the message says. The double quote in
    // single quotes must not be taken for the start of a string, which would hide the brackets. A
    // parser that recurses per level could run out of stack on 200000 of them, so the depth has to
    // be checked before parsing.
    const auto deep = "{\"colors\": ['\"', " + juce::String::repeatedString ("[", 200000);
    // Columns count from 1 and may point just past the end: the second text has 12 characters and
    // fails at column 13. Text that yields no object keeps the default theme's id, while an object
    // without usable colours is already named "custom".
    const Case cases[] = {
        { "[1, 2, 3]", "Theme must be a JSON object.", "varrin.dark" },
        { "{ \"schema\": ", "Theme is not valid JSON: at line 1, column 13, expected a value.", "varrin.dark" },
        { "not json at all", "Theme is not valid JSON: at line 1, column 1, expected '{' or '[' at the start.", "varrin.dark" },
        { "42", "Theme is not valid JSON: at line 1, column 1, expected '{' or '[' at the start.", "varrin.dark" },
        { "", "Theme must be a JSON object.", "varrin.dark" },
        { deep.toRawUTF8(), "Theme nests arrays and objects more than 32 levels deep, at line 1, column 48.", "varrin.dark" },
        { R"({ "schema": "varrin.theme.v2" })", "Theme v2 requires a colors object.", "custom" },
        { R"({ "colors": 7 })", "Theme v2 requires a colors object.", "custom" },
    };
    for (const auto& c : cases)
    {
        // Cut to 60 characters so the deeply nested text does not flood the failure output.
        SCOPED_TRACE (juce::String (c.json).substring (0, 60));
        const auto result = parse (c.json);
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (result.theme.id, c.id);
        // whatever went wrong, the theme answers every lookup
        EXPECT_EQ (result.theme.colour (ColourRole::textPrimary).getARGB(), 0xfff7f5ddu);
        // Checked as well as a colour, because surface recipes are a separate table that must be
        // filled on failure too.
        EXPECT_EQ (result.theme.surface (SurfaceRole::surfacePopup).shadow, ShadowLevel::lg);
    }
    EXPECT_EQ (parseThemeV2 ("[]")->message, "Theme v2 must be a JSON object.");
    EXPECT_EQ (parseThemeV3 ("[]")->message, "Theme v3 must be a JSON object.");
    // each reader bounds the text itself, whoever calls it
    EXPECT_TRUE (parseThemeV2 (deep)->message.startsWith ("Theme v2 nests arrays and objects"));
    // Here 'x opens a string that ends at the single quote before the lone double quote. What
    // follows is a syntax error, and the brackets fall inside a string that never closes, so the
    // text is refused as invalid JSON and not for its depth.
    EXPECT_TRUE (parseThemeV3 ("{\"schema\": 'x" + deep)->message.startsWith ("Theme v3 is not valid JSON"));
}

TEST (ThemeJson, SchemaOnlyAndEmptyColoursReadAsTheDefaults)
{
    // Version 3 may leave out the colors object altogether; version 2 needs one, but it may be
    // empty.
    const auto v3 = parse (R"({ "schema": "varrin.theme.v3" })");
    EXPECT_EQ (v3.message, "");
    EXPECT_EQ (v3.theme.id, "custom");
    EXPECT_EQ (v3.theme.displayName, "Custom");
    EXPECT_TRUE (v3.theme.dark);

    const auto v2 = parse (R"({ "colors": {} })");
    EXPECT_EQ (v2.message, "");
    const auto defaults = defaultTheme();
    for (const auto* theme : { &v3.theme, &v2.theme })
    {
        // The tables are complete even though the texts name no role: every colour, surface and
        // shadow level has its own entry.
        EXPECT_EQ (theme->colours.size(), 20u);
        for (int i = 0; i < colourRoleCount; ++i)
            EXPECT_EQ (theme->colour (ColourRole (i)), defaults.colour (ColourRole (i))) << i;
        EXPECT_EQ (theme->surfaces.size(), 14u);
        EXPECT_EQ (theme->shadows.size(), 4u);
    }
}

TEST (ThemeJson, IdentityAndVariant)
{
    struct Case
    {
        const char* json;
        const char* id;
        const char* name;
        bool dark;
    };
    // Id and display name are trimmed, a number is taken as text and a blank id falls back to
    // "custom". The variant is matched exactly: "Light" and " light" both leave the theme dark.
    const Case cases[] = {
        { R"({ "colors": {}, "id": "  sea  ", "displayName": " Deep Sea ", "variant": "light" })", "sea", "Deep Sea", false },
        { R"({ "colors": {}, "id": 12, "variant": "Light" })", "12", "Custom", true },
        { R"({ "colors": {}, "id": "   ", "variant": " light" })", "custom", "Custom", true },
        { R"({ "schema": "varrin.theme.v3", "variant": "light" })", "custom", "Custom", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.json).substring (0, 60));
        const auto result = parse (c.json);
        EXPECT_EQ (result.theme.id, c.id);
        EXPECT_EQ (result.theme.displayName, c.name);
        EXPECT_EQ (result.theme.dark, c.dark);
    }
}

TEST (ThemeJson, ColourTexts)
{
    struct Case
    {
        const char* text;
        bool valid;
        juce::uint32 argb;
    };
    // Spaces around the text and one leading # are optional, then exactly six or eight hex digits
    // must follow. Six digits get alpha ff; with eight, the last pair moves to the front, so
    // 11223380 becomes 0x80112233. A space between the digits is not skipped.
    const Case cases[] = {
        { "#112233", true, 0xff112233 },
        { "112233", true, 0xff112233 },
        { "  #112233 ", true, 0xff112233 },
        { "#11223380", true, 0x80112233 }, // RRGGBBAA, not ARGB
        { "11223380", true, 0x80112233 },
        { "#abcdef", true, 0xffabcdef },
        { "#12345", false, 0 },
        { "#1234567", false, 0 },
        { "##112233", false, 0 },
        { "#11 233", false, 0 },
        { "#gg0000", false, 0 },  // read as black before: non-hex digits were skipped
        { "#zzzzzz", false, 0 },
        { "", false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto colour = parseColourText (c.text);
        // Has to be an ASSERT: the value is read below, and reading an empty optional is
        // undefined.
        ASSERT_EQ (colour.has_value(), c.valid);
        if (c.valid)
            EXPECT_EQ (colour->getARGB(), c.argb);
    }

    // with the alpha in front, eight digits are AARRGGBB and six still opaque RGB
    EXPECT_EQ (parseColourText ("#80112233", AlphaPosition::first)->getARGB(), 0x80112233u);
    EXPECT_EQ (parseColourText ("112233", AlphaPosition::first)->getARGB(), 0xff112233u);
    // One bad digit at the very end is enough to refuse the text.
    EXPECT_FALSE (parseColourText ("#8011223g", AlphaPosition::first).has_value());
}

TEST (ThemeJson, ABadColourStopsTheReaderAtThatRole)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // Text without a schema gets the version 2 wording, "Missing or invalid", and version 3 says
    // "Invalid". A value of spaces only is an error in both, not the same as leaving the role out.
    const Case cases[] = {
        { R"({ "colors": { "text.primary": "#F7F5D" } })", "Missing or invalid colour role: text.primary" },
        { R"({ "colors": { "text.primary": "   " } })", "Missing or invalid colour role: text.primary" },
        { R"({ "colors": { "text.primary": "#F7F5XX" } })", "Missing or invalid colour role: text.primary" },
        { R"({ "schema": "varrin.theme.v3", "colors": { "text.primary": "#F7F5D" } })", "Invalid colour role: text.primary" },
        { R"({ "schema": "varrin.theme.v3", "colors": { "text.primary": "#F7F5XX" } })", "Invalid colour role: text.primary" },
        { R"({ "schema": "varrin.theme.v3", "colors": { "text.primary": "  " } })", "Invalid colour role: text.primary" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.json).substring (0, 60));
        const auto result = parse (c.json);
        EXPECT_EQ (result.message, c.message);
    }

    // earlier roles are set, later ones stay default, surfaces are not read
    const auto partial = parse (R"({ "colors": { "surface.base": "#101010", "text.primary": "bad", "text.muted": "#202020" },
                                     "surfaces": { "surface.card": { "radius": 3 } } })");
    // surface.base comes before the bad role and is kept. text.muted comes after it, so #202020 is
    // not taken over, and the card's radius stays 8 instead of 3.
    EXPECT_EQ (partial.theme.colour (ColourRole::surfaceBase).getARGB(), 0xff101010u);
    EXPECT_EQ (partial.theme.colour (ColourRole::textMuted).getARGB(), 0xff89a9adu);
    EXPECT_FLOAT_EQ (partial.theme.surface (SurfaceRole::surfaceCard).radius, 8.0f);
}

TEST (ThemeJson, AContrastFailureKeepsTheThemeAndNamesThePair)
{
    const auto result = parse (R"({ "schema": "varrin.theme.v3", "colors": { "text.muted": "#555555" } })");
    // The contrast check reports but does not undo: the colour that fails is still in the theme,
    // so callers must look at the message and not only at the theme.
    EXPECT_EQ (result.theme.colour (ColourRole::textMuted).getARGB(), 0xff555555u);
    EXPECT_EQ (result.message, "text.muted on surface.base contrast 2.64 below 4.5");

    // a see-through text colour is refused instead of passing on its RGB alone
    const auto clear = parse (R"({ "schema": "varrin.theme.v3", "colors": { "text.primary": "#FFFFFF00" } })");
    EXPECT_EQ (clear.message, "text.primary on surface.base contrast cannot be checked: text.primary is not opaque (alpha 0)");
    // The text is RRGGBBAA, so #FFFFFF00 is white with alpha 0 and is stored that way despite the
    // message.
    EXPECT_EQ (clear.theme.colour (ColourRole::textPrimary).getARGB(), 0x00ffffffu);

    // the last pair: text on the primary accent
    const auto accentText = parse (R"({ "colors": { "accent.primaryText": "#C0F000" } })");
    // Only the pair's names are compared, not the ratio. #C0F000 is nearly the default accent
    // #C8F500 it sits on, so the contrast is far too low.
    EXPECT_EQ (accentText.message.upToFirstOccurrenceOf (" contrast", false, false), "accent.primaryText on accent.primary");
}

TEST (ThemeJson, SurfaceRecipesAreClampedAndUnknownNamesKeepTheBase)
{
    const auto result = parse (R"({ "colors": {}, "surfaces": {
        "surface.card": { "radius": 40, "midPoint": 0, "fill": "no.such.role", "shadow": "xl" },
        "surface.control": { "fill": "surface.panel", "border": "border.focus", "shadow": "md", "stroke": -2,
                             "topLift": 0.9, "bottomShade": 0.25, "highlightAlpha": 1, "recessed": true, "extra": 1 },
        "surface.popup": null,
        "app.canvas": 5 } })");
    // Out-of-range numbers, unknown names, extra keys and surfaces that are not objects are all
    // tolerated without a message.
    EXPECT_EQ (result.message, "");

    const auto card = result.theme.surface (SurfaceRole::surfaceCard);
    // A radius of 40 is cut to 32 and a mid point of 0 raised to 0.05, while the unknown fill and
    // shadow names leave the card's own values. topLift is not in the text and keeps its default
    // too.
    EXPECT_FLOAT_EQ (card.radius, 32.0f);
    EXPECT_FLOAT_EQ (card.midPoint, 0.05f);
    EXPECT_EQ (card.fill, ColourRole::surfaceRaised);
    EXPECT_EQ (card.shadow, ShadowLevel::none);
    EXPECT_FLOAT_EQ (card.topLift, 0.045f);

    const auto control = result.theme.surface (SurfaceRole::surfaceControl);
    EXPECT_EQ (control.fill, ColourRole::surfacePanel);
    EXPECT_EQ (control.border, ColourRole::borderFocus);
    EXPECT_EQ (control.shadow, ShadowLevel::md);
    // The limits differ by field: stroke -2 becomes 0, topLift 0.9 becomes 0.2 and highlightAlpha
    // 1 becomes 0.6, while a bottomShade of 0.25 is within range and passes unchanged.
    EXPECT_FLOAT_EQ (control.stroke, 0.0f);
    EXPECT_FLOAT_EQ (control.topLift, 0.2f);
    EXPECT_FLOAT_EQ (control.bottomShade, 0.25f);
    EXPECT_FLOAT_EQ (control.highlightAlpha, 0.6f);
    EXPECT_TRUE (control.recessed);

    // null and 5 are not objects, so these two surfaces keep their default recipes.
    EXPECT_FLOAT_EQ (result.theme.surface (SurfaceRole::surfacePopup).highlightAlpha, 0.24f);
    EXPECT_FLOAT_EQ (result.theme.surface (SurfaceRole::appCanvas).midPoint, 0.58f);
}

TEST (ThemeJson, ParseSurfaceRecipeClampsEvenTheBase)
{
    SurfaceRecipe wild;
    wild.radius = 100.0f;
    wild.midPoint = 2.0f;
    // The empty object names no field, so both values come from the base and are still clamped:
    // 100 to 32 and 2 to 0.95.
    const auto clamped = parseSurfaceRecipe (parseJson ("{}"), wild);
    EXPECT_FLOAT_EQ (clamped.radius, 32.0f);
    EXPECT_FLOAT_EQ (clamped.midPoint, 0.95f);
    // not an object: the base as it was
    EXPECT_FLOAT_EQ (parseSurfaceRecipe (juce::var (3), wild).radius, 100.0f);
}

TEST (ThemeJson, LegacyDetection)
{
    // One flat colour key at the top level is enough to recognise the old form.
    EXPECT_TRUE (isLegacyTheme (R"({ "accentPrimary": "#FF0000" })"));
    EXPECT_TRUE (isLegacyTheme (R"({ "bgGround": "#000000" })"));
    // The key's presence counts, not its value, so text can be detected as legacy and still be
    // refused by the migration.
    EXPECT_TRUE (isLegacyTheme (R"({ "bgSurface": "" })"));
    EXPECT_FALSE (isLegacyTheme (R"({ "schema": "varrin.theme.v2" })"));
    EXPECT_FALSE (isLegacyTheme ("[ \"accentPrimary\" ]"));
    EXPECT_FALSE (isLegacyTheme ("no json"));
    // The key is there, but text nested this deeply is not examined further and counts as not
    // legacy.
    EXPECT_FALSE (isLegacyTheme ("{\"bgGround\": \"#000000\", \"x\": " + juce::String::repeatedString ("[", 200000)));
}

TEST (ThemeJson, LegacyMigrationWritesAVersion2Theme)
{
    // Starts with old text in it to show that a successful migration clears the error.
    juce::String error = "stale";
    const auto text = migrateLegacyTheme (R"({ "bgGround": "#112233", "accentModRing": "445566", "textPrimary": "AABBCCDD",
                                               "semanticWarn": "#12G456" })",
                                          &error);
    EXPECT_EQ (error, "");
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto root = parseJson (text);
    ASSERT_TRUE (root.isObject());
    // The object belongs to root, which has to stay alive while object and props are used.
    auto* object = root.getDynamicObject();
    const auto& props = object->getProperties();
    // The keys are checked by index because their order in the written text is fixed; the ASSERT
    // keeps the indices below in range.
    ASSERT_EQ (props.size(), 5);
    EXPECT_EQ (props.getName (0).toString(), "schema");
    EXPECT_EQ (props.getName (1).toString(), "id");
    EXPECT_EQ (props.getName (2).toString(), "displayName");
    EXPECT_EQ (props.getName (3).toString(), "variant");
    EXPECT_EQ (props.getName (4).toString(), "colors");
    EXPECT_EQ (root["schema"].toString(), "varrin.theme.v2");
    EXPECT_EQ (root["id"].toString(), "migrated");
    EXPECT_EQ (root["displayName"].toString(), "Migrated Theme");
    EXPECT_EQ (root["variant"].toString(), "dark");

    const auto colours = root["colors"];
    // The colours are complete and in the order of the role enum, whichever of them the old text
    // named.
    ASSERT_EQ (colours.getDynamicObject()->getProperties().size(), 20);
    for (int i = 0; i < colourRoleCount; ++i)
        EXPECT_EQ (colours.getDynamicObject()->getProperties().getName (i).toString(), colourRoleKey (ColourRole (i)));
    EXPECT_EQ (colours["surface.base"].toString(), "#112233");
    // accentModRing supplies two roles, as the old text gives no secondary accent. The missing #
    // is accepted on reading and added on writing.
    EXPECT_EQ (colours["accent.secondary"].toString(), "#445566");
    EXPECT_EQ (colours["accent.modRing"].toString(), "#445566");
    // Legacy colours have six digits only, so the eight in AABBCCDD are refused and the default is
    // written. The same happens to #12G456 below, and to accent.primary, which the old text does
    // not mention.
    EXPECT_EQ (colours["text.primary"].toString(), "#F7F5DD");
    EXPECT_EQ (colours["semantic.warn"].toString(), "#FFB23E");
    EXPECT_EQ (colours["accent.primary"].toString(), "#C8F500");

    // what the migration writes reads back as the same colours
    const auto reread = parse (text);
    EXPECT_EQ (reread.theme.colour (ColourRole::surfaceBase).getARGB(), 0xff112233u);
    EXPECT_EQ (reread.theme.id, "migrated");
}

TEST (ThemeJson, LegacyMigrationKeepsNamesAndRefusesNonObjects)
{
    const auto root = parseJson (migrateLegacyTheme (R"({ "id": 7, "displayName": "Old Night", "bgSurface": "#000000" })", nullptr));
    // The id is copied with its JSON type, so the number 7 does not turn into a string.
    EXPECT_TRUE (root["id"].isInt());
    EXPECT_EQ (root["id"].toString(), "7");
    EXPECT_EQ (root["displayName"].toString(), "Old Night");

    juce::String error;
    // An empty string is the sign of refusal; the error pointer adds the reason and may be null.
    EXPECT_EQ (migrateLegacyTheme ("[1]", &error), "");
    EXPECT_EQ (error, "Theme v1 must be a JSON object.");
    EXPECT_EQ (migrateLegacyTheme ("oops", nullptr), "");
    // The depth limit holds here as well, with the version named in the message.
    EXPECT_EQ (migrateLegacyTheme ("{\"bgGround\": \"#000000\", \"x\": " + juce::String::repeatedString ("[", 200000), &error), "");
    EXPECT_TRUE (error.startsWith ("Theme v1 nests arrays and objects")) << error;
}

// A flat theme of which not one colour can be read would pass for the default theme.
TEST (ThemeJson, LegacyMigrationRefusesATextWithoutAColourItCanRead)
{
    // Each text has keys that mark it as legacy but no usable value: five digits, eight digits, a
    // number, an empty string and null.
    for (const auto* text : { R"({ "bgGround": "#12345" })", R"({ "accentPrimary": "AABBCCDD", "bgSurface": 7 })",
                              R"({ "bgSurface": "", "textPrimary": null })" })
    {
        juce::String error;
        EXPECT_EQ (migrateLegacyTheme (text, &error), "") << text;
        EXPECT_EQ (error, "Theme v1 holds no colour that could be read: each is \"#\" and 6 hexadecimal digits.") << text;
    }
}
