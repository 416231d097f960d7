/*
 * Turns JSON text into a Theme by laying the values it finds over the built-in theme, and turns
 * the older flat form into v2 text. Both schema versions run through readTheme(), which reads the
 * text within limits, then identity, colours and surfaces, and checks contrast last. Structural
 * errors and contrast failures travel in the result's message. A migrated text gets its contrast
 * check only when it is parsed as a theme afterwards.
 */
#include "varrin/theme/ThemeJson.h"

#include <array>
#include <cmath>

namespace varrin
{
namespace
{
// The versions differ in whether the colors object is required and in the wording of errors. In
// both, a single missing colour ends up with its default.
enum class SchemaVersion
{
    v2,
    v3
};

juce::String hexRgb (juce::Colour colour)
{
    // Drops the alpha and keeps six digits with leading zeros: 0xff030d0a becomes "#030D0A".
    return "#" + colour.toDisplayString (false).toUpperCase();
}

// The text of a colour after the white space and one leading hash are gone.
juce::String colourDigits (const juce::String& text)
{
    // Trimming comes first so that a hash behind leading spaces is found. Only one hash is
    // removed; a second one stays and fails the digit check later.
    auto digits = text.trim();
    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);
    return digits;
}

bool allHexDigits (const juce::String& text)
{
    // An empty text passes this test, so callers check the length as well.
    return text.containsOnly ("0123456789abcdefABCDEF");
}

std::optional<ColourRole> colourRoleForKey (const juce::String& key)
{
    // The comparison is exact, including case. No role has an empty key, so the empty text of an
    // absent property matches nothing.
    for (int i = 0; i < colourRoleCount; ++i)
        if (colourRoleKey (static_cast<ColourRole> (i)) == key)
            return static_cast<ColourRole> (i);
    return std::nullopt;
}

// juce::var counts arrays as objects too; a theme is only ever a JSON object.
bool isJsonObject (const juce::var& value)
{
    // A void value gives null too, so a missing property and a JSON null are refused along with
    // arrays and plain values.
    return value.getDynamicObject() != nullptr;
}

std::optional<ShadowLevel> shadowLevelForKey (const juce::String& key)
{
    // The levels are listed by hand; a new level has to be added here, or its key is treated as
    // unknown.
    for (const auto level : { ShadowLevel::none, ShadowLevel::sm, ShadowLevel::md, ShadowLevel::lg })
        if (shadowLevelKey (level) == key)
            return level;
    return std::nullopt;
}

void readIdentity (const juce::var& root, Theme& theme)
{
    // The id and name of the built-in theme are always replaced, so a file without them becomes
    // "custom" and "Custom" and does not pass for the default theme.
    theme.id = root.getProperty ("id", {}).toString().trim();
    if (theme.id.isEmpty())
        theme.id = "custom";
    theme.displayName = root.getProperty ("displayName", {}).toString().trim();
    if (theme.displayName.isEmpty())
        theme.displayName = "Custom";
    const auto variant = root.getProperty ("variant", {});
    // Only the exact string "light" clears the flag; "Light", a number or no variant at all means
    // dark. The flag does not choose other defaults, so a light theme with missing colours still
    // gets those of the dark theme.
    theme.dark = ! (variant.isString() && variant.toString() == "light");
}

void readSurfaces (const juce::var& root, Theme& theme)
{
    const auto surfaces = root.getProperty ("surfaces", {});
    if (! isJsonObject (surfaces))
        return;
    // Walks the known roles and not the members of the file, so unknown surface names are ignored.
    for (int i = 0; i < surfaceRoleCount; ++i)
    {
        const auto role = static_cast<SurfaceRole> (i);
        const auto value = surfaces.getProperty (juce::Identifier (surfaceRoleKey (role)), {});
        if (value.isVoid() || value.isUndefined())
            continue;
        // The base is the recipe the theme already holds, so a file may give just a radius and
        // keep the other values.
        theme.surfaces[role] = parseSurfaceRecipe (value, theme.surface (role));
    }
}

ThemeParseResult readTheme (const juce::String& json, SchemaVersion version)
{
    const juce::String subject (version == SchemaVersion::v3 ? "Theme v3" : "Theme v2");
    const auto reading = readBoundedJson (json, subject, themeJsonLimits);
    // The Theme() returned on these failures has empty maps. Its colour() and surface() still
    // answer through the fallback, but its shadow() answers an empty recipe.
    if (! reading.wasRead())
        return { Theme(), reading.error };
    const auto& root = reading.value;
    if (! isJsonObject (root))
        return { Theme(), subject + " must be a JSON object." };

    // Starting from the default theme is what supplies every value the file leaves out, and all
    // the shadow levels, which are not read from the file.
    ThemeParseResult result { defaultTheme(), {} };
    auto& theme = result.theme;
    readIdentity (root, theme);

    const auto colours = root.getProperty ("colors", {});
    if (! isJsonObject (colours) && version == SchemaVersion::v2)
    {
        result.message = "Theme v2 requires a colors object.";
        return result;
    }

    if (isJsonObject (colours))
    {
        for (int i = 0; i < colourRoleCount; ++i)
        {
            const auto role = static_cast<ColourRole> (i);
            const auto key = colourRoleKey (role);
            // toString() also takes a bare JSON number, so 112233 without quotes is read as the
            // colour "#112233".
            auto text = colours.getProperty (juce::Identifier (key), {}).toString();
            if (text.isEmpty())
            {
                // An empty string or a null counts as missing, not as an error.
                if (version == SchemaVersion::v3)
                    continue;
                // Goes out as text and is parsed again below, which yields the same opaque
                // default.
                text = hexRgb (theme.colour (role));
            }

            const auto colour = parseColourText (text);
            if (! colour)
            {
                // The first bad colour ends the reading: roles before it are already set, later
                // ones keep their defaults, and surfaces and contrast are not looked at.
                result.message = (version == SchemaVersion::v3 ? "Invalid colour role: " : "Missing or invalid colour role: ") + key;
                return result;
            }
            theme.colours[role] = *colour;
        }
    }

    // Surfaces must be read before the contrast check, because the check covers the fill of each
    // surface. Its return value is not needed: a failure leaves its text in message, and the theme
    // is returned complete either way.
    readSurfaces (root, theme);
    theme.validateThemeContrast (result.message);
    return result;
}

// A present numeric key replaces the value; a value that is no finite number keeps the old one.
void readNumber (const juce::var& object, const char* key, float& value)
{
    if (! object.hasProperty (key))
        return;
    const auto number = static_cast<double> (object.getProperty (key, {}));
    // NaN has to be stopped here, since the later jlimit compares with < and would let it through.
    if (std::isfinite (number))
        value = static_cast<float> (number);
}
} // namespace

std::optional<juce::Colour> parseColourText (const juce::String& text, AlphaPosition alpha)
{
    const auto digits = colourDigits (text);
    // The digits are checked because getHexValue64() skips characters it does not know, so
    // "12345g" would otherwise be read as 12345.
    if ((digits.length() != 6 && digits.length() != 8) || ! allHexDigits (digits))
        return std::nullopt;

    const auto value = static_cast<juce::uint32> (digits.getHexValue64());
    // Six digits leave the top byte zero, so the OR makes the colour opaque: "030D0A" becomes
    // 0xff030d0a.
    if (digits.length() == 6)
        return juce::Colour (0xff000000u | value);
    // The same text means different colours in the two layouts. "C8F50080" is red C8, green F5,
    // blue 00 and alpha 80 with the alpha last, but alpha C8, red F5, green 00 and blue 80 with it
    // first.
    if (alpha == AlphaPosition::first)
        return juce::Colour (value);
    // RRGGBBAA
    return juce::Colour (static_cast<juce::uint8> (value >> 24), static_cast<juce::uint8> (value >> 16),
                         static_cast<juce::uint8> (value >> 8), static_cast<juce::uint8> (value));
}

SurfaceRecipe parseSurfaceRecipe (const juce::var& value, const SurfaceRecipe& base)
{
    if (! isJsonObject (value))
        return base;

    // Names that match no role or level keep the base value and raise no error, unlike a bad
    // colour in readTheme().
    auto recipe = base;
    if (const auto fill = colourRoleForKey (value.getProperty ("fill", {}).toString()))
        recipe.fill = *fill;
    if (const auto border = colourRoleForKey (value.getProperty ("border", {}).toString()))
        recipe.border = *border;
    if (const auto shadow = shadowLevelForKey (value.getProperty ("shadow", {}).toString()))
        recipe.shadow = *shadow;

    readNumber (value, "radius", recipe.radius);
    readNumber (value, "stroke", recipe.stroke);
    readNumber (value, "topLift", recipe.topLift);
    readNumber (value, "bottomShade", recipe.bottomShade);
    readNumber (value, "midPoint", recipe.midPoint);
    readNumber (value, "highlightAlpha", recipe.highlightAlpha);
    // The key must be present, because a void value converts to false and would clear the recessed
    // flag of surfaceDisplayWell.
    if (value.hasProperty ("recessed"))
        recipe.recessed = static_cast<bool> (value.getProperty ("recessed", {}));

    // Clamping runs after the merge, so base values are limited too: a radius of 40 becomes 32 and
    // a midPoint of 0 becomes 0.05. The early return above hands the base back without it.
    recipe.radius = juce::jlimit (0.0f, 32.0f, recipe.radius);
    recipe.stroke = juce::jlimit (0.0f, 4.0f, recipe.stroke);
    recipe.topLift = juce::jlimit (0.0f, 0.2f, recipe.topLift);
    recipe.bottomShade = juce::jlimit (0.0f, 0.4f, recipe.bottomShade);
    recipe.midPoint = juce::jlimit (0.05f, 0.95f, recipe.midPoint);
    recipe.highlightAlpha = juce::jlimit (0.0f, 0.6f, recipe.highlightAlpha);
    return recipe;
}

std::optional<ThemeParseResult> parseTheme (const juce::String& json)
{
    // This first reading only finds the schema. The chosen parser reads the text again, so that
    // its errors name its own version.
    const auto reading = readBoundedJson (json, "Theme", themeJsonLimits);
    if (! reading.wasRead())
        return ThemeParseResult { Theme(), reading.error };
    const auto& root = reading.value;
    if (! isJsonObject (root))
        return ThemeParseResult { Theme(), "Theme must be a JSON object." };

    // Any other schema, or none, is treated as v2.
    if (root.getProperty ("schema", {}).toString() == "varrin.theme.v3")
        return parseThemeV3 (json);
    return parseThemeV2 (json);
}

std::optional<ThemeParseResult> parseThemeV2 (const juce::String& json)
{
    return readTheme (json, SchemaVersion::v2);
}

std::optional<ThemeParseResult> parseThemeV3 (const juce::String& json)
{
    return readTheme (json, SchemaVersion::v3);
}

bool isLegacyTheme (const juce::String& json)
{
    const auto root = readBoundedJson (json, "Theme v1", themeJsonLimits).value;
    // One of these top-level keys is enough, whatever its value, so migrateLegacyTheme() may still
    // refuse the text. The newer forms keep their colours inside "colors" under dotted keys such
    // as "accent.primary".
    return isJsonObject (root)
           && (root.hasProperty ("bgGround") || root.hasProperty ("bgSurface") || root.hasProperty ("accentPrimary"));
}

juce::String migrateLegacyTheme (const juce::String& json, juce::String* error)
{
    // Lets each failure set the reason and return the empty text in one statement; error may be
    // null.
    const auto fail = [error] (const juce::String& why)
    {
        if (error != nullptr)
            *error = why;
        return juce::String();
    };

    const auto reading = readBoundedJson (json, "Theme v1", themeJsonLimits);
    if (! reading.wasRead())
        return fail (reading.error);
    const auto& root = reading.value;
    if (! isJsonObject (root))
        return fail ("Theme v1 must be a JSON object.");

    // clang-format off
    static const std::array<std::pair<const char*, ColourRole>, 20> legacyKeys { {
        { "bgGround",          ColourRole::surfaceBase },
        { "bgSurface",         ColourRole::surfaceRaised },
        { "bgSurface2",        ColourRole::surfaceOverlay },
        { "bgPanel",           ColourRole::surfacePanel },
        { "borderHair",        ColourRole::borderSubtle },
        { "borderFocus",       ColourRole::borderFocus },
        { "textPrimary",       ColourRole::textPrimary },
        { "textTertiary",      ColourRole::textMuted },
        { "textDisabled",      ColourRole::textDisabled },
        { "accentPrimary",     ColourRole::accentPrimary },
        { "accentDisplay",     ColourRole::accentDisplay },
        { "accentPrimaryText", ColourRole::accentPrimaryText },
        { "accentBrand",       ColourRole::accentBrand },
        { "accentModRing",     ColourRole::accentSecondary },
        { "accentSelection",   ColourRole::accentSelection },
        { "accentModRing",     ColourRole::accentModRing },
        { "accentEmber",       ColourRole::accentEmber },
        { "accentLive",        ColourRole::accentLive },
        { "semanticWarn",      ColourRole::semanticWarn },
        { "semanticError",     ColourRole::semanticError },
    } };
    // clang-format on

    auto theme = defaultTheme();
    auto anyRead = false;
    // The table covers each colour role once. The old accentModRing feeds two of them,
    // accentSecondary and accentModRing.
    for (const auto& [legacyKey, role] : legacyKeys)
    {
        if (! root.hasProperty (legacyKey))
            continue;
        // The flat form only ever held RGB; longer or malformed values keep the default.
        const auto digits = colourDigits (root.getProperty (legacyKey, {}).toString());
        if (digits.length() == 6 && allHexDigits (digits))
        {
            theme.colours[role] = juce::Colour (0xff000000u | static_cast<juce::uint32> (digits.getHexValue32()));
            anyRead = true;
        }
    }
    // a text of which not one colour could be read would pass for the default theme
    if (! anyRead)
        return fail ("Theme v1 holds no colour that could be read: each is \"#\" and 6 hexadecimal digits.");

    const auto textOr = [&root] (const char* key, const char* fallback)
    {
        const auto value = root.getProperty (key, {});
        // Returns the value as it was stored; absent, null and empty all take the fallback.
        return value.toString().isNotEmpty() ? value : juce::var (fallback);
    };

    // A DynamicObject is reference counted and is owned once a juce::var wraps it. No return may
    // be added between the two raw allocations and their wrapping below, or they would leak.
    auto* colours = new juce::DynamicObject();
    for (int i = 0; i < colourRoleCount; ++i)
    {
        const auto role = static_cast<ColourRole> (i);
        // All the roles are written, including those the old text lacked, so the result does not
        // depend on later defaults.
        colours->setProperty (juce::Identifier (colourRoleKey (role)), hexRgb (theme.colour (role)));
    }

    auto* migrated = new juce::DynamicObject();
    migrated->setProperty ("schema", "varrin.theme.v2");
    migrated->setProperty ("id", textOr ("id", "migrated"));
    migrated->setProperty ("displayName", textOr ("displayName", "Migrated Theme"));
    migrated->setProperty ("variant", "dark");
    migrated->setProperty ("colors", juce::var (colours));

    // Clears a reason left over from an earlier call, so an empty error goes with success.
    if (error != nullptr)
        error->clear();
    return juce::JSON::toString (juce::var (migrated), true, 15);
}
} // namespace varrin
