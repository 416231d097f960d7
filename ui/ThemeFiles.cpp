/*
 * Turns JSON theme text into the editor's live colours and writes the live colours back out as
 * JSON. A file's bytes come in through readThemeFile; installThemeText then checks the text's size
 * and JSON and sends the parsed value down one of two paths, by its form. A library theme is
 * parsed whole and fills the palette, while a token theme fills the palette entry by entry and the
 * library's theme is then built from it. Both paths finish their checks before the first write,
 * because the palette and the library's current theme are shared state and nothing here can undo a
 * write.
 */
#include "ui/ThemeFiles.h"

#include "ui/BuiltInThemes.h"
#include "ui/EditorSettings.h"
#include "ui/ThemeLayers.h"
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

// Palette indices of control.valueBg to control.buttonMark, both ends included: four entries each
// for value, toggle, dropdown and button. They have to match the palette table, since
// applyThemeTokens uses this range to decide what is written before the derivation and what after
// it.
constexpr int firstControlSubRole = 38, lastControlSubRole = 53;
bool isControlSubRole (int paletteIndex) { return paletteIndex >= firstControlSubRole && paletteIndex <= lastControlSubRole; }

// False for arrays, strings, numbers and null, and for the void var that a missing property gives.
bool isObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

bool mustBeVisible (int paletteIndex)
{
    return std::find (std::begin (mustStayVisible), std::end (mustStayVisible), paletteIndex) != std::end (mustStayVisible);
}

// Padding restores the leading zeros that toHexString drops: 0xff030d0a is masked to 0x030d0a,
// comes out as "30d0a" and becomes "#030d0a".
juce::String colourText (juce::Colour colour)
{
    if (colour.isOpaque())
        return "#" + juce::String::toHexString ((juce::int64) (colour.getARGB() & 0xffffffu)).paddedLeft ('0', 6);
    // A low alpha loses its zero too: 0x08ffffff gives only seven digits before the padding.
    return "#" + juce::String::toHexString ((juce::int64) colour.getARGB()).paddedLeft ('0', 8);
}
} // namespace

// Indices 21 to 24, the grid colours, have no key, so a file cannot name them and an export leaves
// them out. Order within a section matters to sectionExample, which shows the first key it meets.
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

namespace
{
// One colour of the token form as the file gives it: false when the file does not name it;
// otherwise the colour, or the reason it cannot be used.
bool readTokenColour (const juce::var& root, const ThemeTokenKey& token, std::optional<juce::Colour>& colour, juce::String& refusal)
{
    // The raw pointer stays valid after the temporary var is gone because root still holds the
    // section object. A section that is missing or of another kind counts as a colour not named.
    auto* object = isObject (root) ? root.getProperty (token.section, {}).getDynamicObject() : nullptr;
    if (object == nullptr || ! object->hasProperty (token.key))
        return false;

    // a JSON number stands for the text of its digits
    colour = varrin::parseColourText (object->getProperty (token.key).toString(), varrin::AlphaPosition::first);
    // Only alpha 0 is refused, and only for the listed entries: "#00ffffff" fails for bg.ground
    // but passes for border.hair, and "#01ffffff" passes for both.
    if (! colour.has_value())
        refusal = "not a colour: \"#\" and 6 or 8 hexadecimal digits";
    else if (colour->getAlpha() == 0 && mustBeVisible (token.paletteIndex))
        refusal = "fully transparent, and text or a ground must be seen";
    // Callers can judge by colour alone: it is set exactly when the value can be used. refusal
    // must be empty on entry, or a good colour would be dropped here.
    if (refusal.isNotEmpty())
        colour.reset();
    return true;
}

juce::String tokenName (const ThemeTokenKey& token) { return juce::String (token.section) + "." + token.key; }

// A section's first key with the dark theme's colour, to show what a section holds.
juce::String sectionExample (const juce::String& section)
{
    // The colour comes from the built-in theme and not from the live palette, so the message is
    // the same whatever theme is in use.
    for (const auto& token : themeTokenKeys())
        if (section == token.section)
            return "\"" + section + "\": {\"" + token.key + "\": \"" + colourText (juce::Colour (findBuiltInTheme ("dark")->argbForEntry (token.paletteIndex))) + "\"}";
    return {};
}

// Has to name every section used in themeTokenKeys. One left out would not have its kind checked,
// and a file holding only that section would be turned away as having none.
const char* const tokenSections[] = { "bg", "border", "text", "accent", "semantic", "source", "control" };
} // namespace

// Writes straight into the live palette and leaves the library's theme alone; installThemeText
// brings the two together afterwards.
void parseThemeColour (const juce::var& root, const ThemeTokenKey& token, std::vector<RefusedColour>* refused)
{
    std::optional<juce::Colour> colour;
    juce::String refusal;
    if (! readTokenColour (root, token, colour, refusal))
        return;
    if (colour.has_value())
        *paletteEntry (token.paletteIndex) = *colour;
    else if (refused != nullptr)
        refused->push_back ({ tokenName (token), refusal });
}

// Goes over the same keys in two rounds: the first only reads and counts, the second writes. root
// does not change in between, so the second round meets the very colours the first one accepted.
bool applyThemeTokens (const juce::var& root, juce::String* error, std::vector<RefusedColour>* refused)
{
    const auto fail = [error] (const juce::String& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    if (! isObject (root))
        return fail ("Theme JSON must be an object.");

    // a section of another kind would otherwise be passed over without a word
    auto anySection = false;
    for (const auto* section : tokenSections)
    {
        if (! root.hasProperty (section))
            continue;
        // One section of the wrong kind rejects the whole theme, even when the others are good.
        if (! isObject (root.getProperty (section, {})))
            return fail ("Theme JSON section \"" + juce::String (section) + "\" must be an object of colours, such as "
                         + sectionExample (section) + ".");
        anySection = true;
    }
    // {} stops here, while {"bg": {}} goes on and is rejected below for naming no colour.
    if (! anySection)
        return fail ("Theme JSON must use Veskand token sections or Varrin theme roles.");

    // everything is read before anything is written, so a file that cannot be used changes nothing
    std::vector<RefusedColour> refusals;
    auto usable = 0;
    for (const auto& token : themeTokenKeys())
    {
        std::optional<juce::Colour> colour;
        juce::String refusal;
        if (! readTokenColour (root, token, colour, refusal))
            continue;
        if (colour.has_value())
            ++usable;
        else
            refusals.push_back ({ tokenName (token), refusal });
    }
    // With no usable colour there are two cases: no known key was found, or known keys were found
    // and all their values refused. A single good colour is enough to go on.
    if (usable == 0 && refusals.empty())
        return fail ("Theme JSON names no colour of a Veskand theme: its sections hold none of their keys, such as "
                     + sectionExample ("bg") + ".");
    // The reasons go into the message because refused is filled only when a theme is applied.
    if (usable == 0)
        return fail ("Theme JSON holds no colour that could be used:\n" + describeRefusedColours (refusals));

    // the sub-roles follow the file's control colours unless the file names them too
    applyBuiltInTheme ("dark");
    // The colours that sub-roles are derived from have to be in place first. Refusals were
    // collected above, so parseThemeColour gets no list here.
    for (const auto& token : themeTokenKeys())
        if (! isControlSubRole (token.paletteIndex))
            parseThemeColour (root, token);
    deriveControlSubRoles();
    // Has to follow the derivation, which would otherwise overwrite what the file names. With
    // control.fill alone, control.valueBg follows the new fill; with control.valueBg named as
    // well, the named colour wins.
    for (const auto& token : themeTokenKeys())
        if (isControlSubRole (token.paletteIndex))
            parseThemeColour (root, token);
    if (refused != nullptr)
        refused->insert (refused->end(), refusals.begin(), refusals.end());
    return true;
}

juce::String describeRefusedColours (const std::vector<RefusedColour>& refused)
{
    juce::StringArray lines;
    for (const auto& r : refused)
        lines.add (r.key + ": " + r.reason);
    return lines.joinIntoString ("\n");
}

// A "colors" object is enough without a schema, and it outweighs any token sections beside it. The
// text is needed next to root because the library recognises its flat form from the text.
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

// error is written only when there is something to report and is not cleared, so it has to come in
// empty.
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
    // A theme can come back together with a message, so callers have to look at error and not only
    // at the result. When the parse gives nothing, error stays empty and installThemeText supplies
    // the words.
    if (result.has_value() && result->message.isNotEmpty())
        error = result->message;
    return result;
}

namespace
{
// What the library would pass over without a word in a theme of its form: "colors" or "surfaces"
// of another kind, a surface recipe that is no object, or nothing at all that a theme names (it
// would read as the library's default theme). The older flat form is judged by its migration.
juce::String libraryThemeProblem (const juce::var& root, const juce::String& text)
{
    if (varrin::isLegacyTheme (text))
        return {};

    const auto colours = root.getProperty ("colors", {});
    const auto surfaces = root.getProperty ("surfaces", {});
    if (root.hasProperty ("colors") && ! isObject (colours))
        return "Theme JSON \"colors\" must be an object of colours, such as \"colors\": {\"text.primary\": \"#f7f5dd\"}.";
    if (root.hasProperty ("surfaces") && ! isObject (surfaces))
        return "Theme JSON \"surfaces\" must be an object of surface recipes, such as \"surfaces\": {\"surface.card\": {\"radius\": 8}}.";

    auto namesSomething = false;
    // One known role key is enough; its value is not looked at here.
    for (int i = 0; i < varrin::colourRoleCount; ++i)
        namesSomething = namesSomething || colours.hasProperty (varrin::colourRoleKey (static_cast<varrin::ColourRole> (i)));
    // Does not stop at the first recipe found, because a later one of the wrong kind must still be
    // reported.
    for (int i = 0; i < varrin::surfaceRoleCount; ++i)
    {
        const auto key = varrin::surfaceRoleKey (static_cast<varrin::SurfaceRole> (i));
        const auto recipe = surfaces.getProperty (key, {});
        // JSON null arrives as a void var, so a null recipe counts as not named.
        if (recipe.isVoid() || recipe.isUndefined())
            continue;
        if (! isObject (recipe))
            return "Theme JSON surface \"" + key + "\" must be an object, such as {\"radius\": 8}.";
        namesSomething = true;
    }
    if (! namesSomething)
        return "Theme JSON names no colour or surface of a Varrin theme, such as \"colors\": {\"text.primary\": \"#f7f5dd\"}.";
    return {};
}
} // namespace

namespace
{
// Counts UTF-8 bytes, not characters: 400,000 characters of three bytes each make 1,200,000 bytes
// and are refused, while exactly 1,048,576 bytes pass.
juce::String sizeProblem (const juce::String& text)
{
    if ((juce::int64) text.getNumBytesAsUTF8() > maxThemeFileBytes)
        return "Theme JSON is larger than a theme file may be (" + juce::String (maxThemeFileBytes / (1024 * 1024)) + " MB).";
    return {};
}
} // namespace

juce::String whyThemeCannotBeKept (const juce::String& text)
{
    if (auto tooLarge = sizeProblem (text); tooLarge.isNotEmpty())
        return tooLarge;
    // The settings file's own reason serves only as a yes or no; the user gets the wording below,
    // which speaks of themes.
    if (SettingsFile::whyValueCannotBeKept (text).isEmpty())
        return {};
    return "Theme JSON cannot be kept in the settings file: for its length it holds far too many characters that the file "
           "writes escaped (quotes, tabs, line breaks, &, < and >, and every character beyond ASCII), and the file would take "
           "far too long to read. A theme of up to 30 KB is kept whatever it holds; characters beyond ASCII written as \\u "
           "escapes in the JSON cost nothing.";
}

ThemeInstall installThemeText (const juce::String& text, bool toBeKept)
{
    ThemeInstall install;
    if (install.error = sizeProblem (text); install.error.isNotEmpty())
        return install;

    const auto reading = varrin::readBoundedJson (text, "Theme JSON", varrin::themeJsonLimits);
    if (! reading.wasRead())
    {
        install.error = reading.error;
        return install;
    }
    const auto& root = reading.value;
    if (root.isVoid())
    {
        install.error = "Theme JSON is empty.";
        return install;
    }
    // Asked before either path writes, since a theme refused later would already have replaced the
    // palette.
    if (toBeKept)
        if (install.error = whyThemeCannotBeKept (text); install.error.isNotEmpty())
            return install;

    if (isLibraryThemeForm (root, text))
    {
        // the library's theme is installed only when it reads cleanly, contrast checks included
        if (install.error = libraryThemeProblem (root, text); install.error.isNotEmpty())
            return install;
        auto parsed = parseVarrinThemeJson (text, install.error);
        if (! parsed.has_value() && install.error.isEmpty())
            install.error = "Theme JSON could not be read as a Varrin theme.";
        // Past this point parsed holds a theme: an empty result has been given a message by now.
        if (install.error.isNotEmpty())
            return install;
        // Fills the palette first, then hands the theme to the library. refused stays empty on
        // this path.
        installVarrinTheme (std::move (parsed->theme));
        return install;
    }

    // the token reader rejects a file it cannot use before it writes anything
    if (! applyThemeTokens (root, &install.error, &install.refused))
        return install;
    // The token path wrote only the palette; without this the library's widgets would keep the
    // former theme.
    syncVarrinThemeFromPalette();
    return install;
}

// Writes every key, derived sub-roles included, so that reading the text back restores their exact
// colours instead of deriving them again.
juce::String exportCustomTheme()
{
    // rootVar holds the reference that keeps the object alive and releases it on return; root is
    // only used to fill it.
    auto* root = new juce::DynamicObject();
    const juce::var rootVar (root);
    root->setProperty (nameKey, exportedName);
    for (const auto& token : themeTokenKeys())
    {
        // The var shares the object that root holds, so a key set through section lands in the
        // tree without being put back.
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

// text is written only on success; after a failure the caller still has what it passed in.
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
    // Asks for one byte more than is allowed, 1,048,577 in all: if that many arrive the file is
    // too large, and memory use stays bounded however much it grows.
    in.readIntoMemoryBlock (data, (ssize_t) maxThemeFileBytes + 1);
    if ((juce::int64) data.getSize() > maxThemeFileBytes)
        return tooLarge ((juce::int64) data.getSize());
    // Without this a read that broke off early would pass as a shorter theme.
    if (in.getStatus().failed())
        return juce::Result::fail ("The theme file " + name + " could not be read.");

    // The size fits an int because it is within the limit. JUCE recognises UTF-16 by its byte
    // order mark, and such a text can take more bytes as UTF-8 than it did in the file, so the
    // size check in installThemeText is not redundant.
    text = juce::String::createStringFromData (data.getData(), (int) data.getSize());
    return juce::Result::ok();
}
} // namespace veskand::ui
