#include "ui/ThemeFiles.h"

#include "ui/BuiltInThemes.h"
#include "ui/ThemePalette.h"

namespace veskand::ui
{
namespace
{
const juce::String nameKey { "name" };
const juce::String exportedName { "Custom" };

// Entries that would leave text unreadable or the window see-through if they were invisible:
// the four grounds and every text colour.
constexpr int mustStayVisible[] = { 0, 1, 2, 3, 6, 7, 8, 9, 12, 36 };

constexpr int firstControlSubRole = 38, lastControlSubRole = 53;
bool isControlSubRole (int paletteIndex) { return paletteIndex >= firstControlSubRole && paletteIndex <= lastControlSubRole; }

bool isObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

bool mustBeVisible (int paletteIndex)
{
    return std::find (std::begin (mustStayVisible), std::end (mustStayVisible), paletteIndex) != std::end (mustStayVisible);
}

juce::String colourText (juce::Colour colour)
{
    if (colour.isOpaque())
        return "#" + juce::String::toHexString ((juce::int64) (colour.getARGB() & 0xffffffu)).paddedLeft ('0', 6);
    return "#" + juce::String::toHexString ((juce::int64) colour.getARGB()).paddedLeft ('0', 8);
}
} // namespace

const std::vector<ThemeTokenKey>& themeTokenKeys()
{
    // clang-format off
    static const std::vector<ThemeTokenKey> keys {
        { "bg", "ground", 0 }, { "bg", "surface", 1 }, { "bg", "surface2", 2 }, { "bg", "panel", 3 },
        { "border", "hair", 4 }, { "border", "focus", 5 },
        { "text", "primary", 6 }, { "text", "secondary", 7 }, { "text", "tertiary", 8 }, { "text", "disabled", 9 },
        { "accent", "primary", 10 }, { "accent", "display", 11 }, { "accent", "primaryText", 12 }, { "accent", "brand", 13 },
        { "accent", "hero", 14 }, { "accent", "selection", 15 }, { "accent", "modRing", 16 }, { "accent", "ember", 17 },
        { "accent", "live", 18 },
        { "semantic", "warn", 19 }, { "semantic", "error", 20 },
        { "source", "velocity", 25 }, { "source", "key", 26 }, { "source", "modwheel", 27 }, { "source", "aftertouch", 28 },
        { "source", "lfo1", 29 }, { "source", "dcw1", 30 }, { "source", "dcw2", 31 },
        { "control", "fill", 32 }, { "control", "fillActive", 33 }, { "control", "border", 34 },
        { "control", "borderHover", 35 }, { "control", "text", 36 }, { "control", "value", 37 },
        { "control", "valueBg", 38 }, { "control", "valueBgActive", 39 }, { "control", "valueBorder", 40 },
        { "control", "valueMark", 41 }, { "control", "toggleBg", 42 }, { "control", "toggleBgActive", 43 },
        { "control", "toggleBorder", 44 }, { "control", "toggleMark", 45 }, { "control", "dropdownBg", 46 },
        { "control", "dropdownBgActive", 47 }, { "control", "dropdownBorder", 48 }, { "control", "dropdownMark", 49 },
        { "control", "buttonBg", 50 }, { "control", "buttonBgActive", 51 }, { "control", "buttonBorder", 52 },
        { "control", "buttonMark", 53 },
    };
    // clang-format on
    return keys;
}

void parseThemeColour (const juce::var& root, const ThemeTokenKey& token, std::vector<RefusedColour>* refused)
{
    const auto section = root.getProperty (token.section, {});
    auto* object = section.getDynamicObject();
    if (! isObject (root) || object == nullptr || ! object->hasProperty (token.key))
        return;

    const auto refuse = [&] (const char* reason)
    {
        if (refused != nullptr)
            refused->push_back ({ juce::String (token.section) + "." + token.key, reason });
    };

    // a JSON number stands for the text of its digits
    const auto colour = varrin::parseColourText (object->getProperty (token.key).toString(), varrin::AlphaPosition::first);
    if (! colour.has_value())
        return refuse ("not a colour: \"#\" and 6 or 8 hexadecimal digits");
    if (colour->getAlpha() == 0 && mustBeVisible (token.paletteIndex))
        return refuse ("fully transparent, and text or a ground must be seen");
    *paletteEntry (token.paletteIndex) = *colour;
}

bool applyThemeTokens (const juce::var& root, juce::String* error, std::vector<RefusedColour>* refused)
{
    const auto fail = [error] (const char* message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    if (! isObject (root))
        return fail ("Theme JSON must be an object.");

    auto anySection = false;
    for (const auto* section : { "bg", "border", "text", "accent", "semantic", "source", "control" })
        anySection = anySection || isObject (root.getProperty (section, {}));
    if (! anySection)
        return fail ("Theme JSON must use Veskand token sections or Varrin theme roles.");

    // the sub-roles follow the file's control colours unless the file names them too
    applyBuiltInTheme ("dark");
    for (const auto& token : themeTokenKeys())
        if (! isControlSubRole (token.paletteIndex))
            parseThemeColour (root, token, refused);
    deriveControlSubRoles();
    for (const auto& token : themeTokenKeys())
        if (isControlSubRole (token.paletteIndex))
            parseThemeColour (root, token, refused);
    return true;
}

bool isLibraryThemeForm (const juce::var& root, const juce::String& text)
{
    if (isObject (root))
    {
        if (root.getProperty ("schema", {}).toString().startsWith ("varrin.theme."))
            return true;
        if (isObject (root.getProperty ("colors", {})))
            return true;
    }
    return varrin::isLegacyTheme (text);
}

std::optional<varrin::ThemeParseResult> parseVarrinThemeJson (const juce::String& text, juce::String& error)
{
    auto json = text;
    if (varrin::isLegacyTheme (json))
    {
        juce::String migrationError;
        json = varrin::migrateLegacyTheme (json, &migrationError);
        if (migrationError.isNotEmpty())
        {
            error = migrationError;
            return std::nullopt;
        }
    }

    auto result = varrin::parseTheme (json);
    if (result.has_value() && result->message.isNotEmpty())
        error = result->message;
    return result;
}

juce::String exportCustomTheme()
{
    auto* root = new juce::DynamicObject();
    const juce::var rootVar (root);
    root->setProperty (nameKey, exportedName);
    for (const auto& token : themeTokenKeys())
    {
        auto section = root->getProperty (token.section);
        if (! isObject (section))
        {
            section = juce::var (new juce::DynamicObject());
            root->setProperty (token.section, section);
        }
        section.getDynamicObject()->setProperty (token.key, colourText (*paletteEntry (token.paletteIndex)));
    }
    return juce::JSON::toString (rootVar, true, 15);
}

bool jsonNestingWithin (const juce::String& text, int maxDepth)
{
    auto depth = 0;
    auto inString = false, escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }
    return true;
}

juce::Result readThemeFile (const juce::File& file, juce::String& text)
{
    const auto name = "\"" + file.getFileName() + "\"";
    if (! file.existsAsFile())
        return juce::Result::fail ("The theme file " + name + " could not be read.");

    const auto tooLarge = [&name] (juce::int64 bytes)
    {
        return juce::Result::fail ("The theme file " + name + " is " + juce::File::descriptionOfSizeInBytes (bytes)
                                   + "; a theme file may be at most " + juce::String (maxThemeFileBytes / (1024 * 1024))
                                   + " MB, so it was not read.");
    };
    if (file.getSize() > maxThemeFileBytes)
        return tooLarge (file.getSize());

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return juce::Result::fail ("The theme file " + name + " could not be read.");

    // the file may grow between the look at its size and the reading
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxThemeFileBytes + 1);
    if ((juce::int64) data.getSize() > maxThemeFileBytes)
        return tooLarge ((juce::int64) data.getSize());
    if (in.getStatus().failed())
        return juce::Result::fail ("The theme file " + name + " could not be read.");

    text = juce::String::createStringFromData (data.getData(), (int) data.getSize());
    return juce::Result::ok();
}
} // namespace veskand::ui
