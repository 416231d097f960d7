// The six built-in themes and the two layers a theme lives in: the editor's palette and the widget
// library's current theme.

#include "PaintProbe.h"
#include "ui/BuiltInThemes.h"
#include "ui/ThemeLayers.h"
#include "ui/ThemePalette.h"

namespace built_in_theme_tests
{

using namespace veskand::ui;
using P = ThemePalette;

namespace
{
// The tests overwrite static palette entries that the whole process shares. GoogleTest builds a
// new fixture object for each test, so the guard's lifetime spans exactly one test body.
class BuiltInThemeTest : public ::testing::Test
{
    veskand::test::PaletteGuard guard;
};

// Goes through a 64-bit integer so that an alpha of 0x80 or more is not taken for a sign, and pads
// to eight digits so that a small alpha keeps its leading zero: 0x0D2A2F01 gives "0D2A2F01".
juce::String hex (juce::Colour c) { return juce::String::toHexString ((juce::int64) c.getARGB()).paddedLeft ('0', 8).toUpperCase(); }

// The gaps matter as much as the ranges: 21 to 24 and everything from 54 up belong to neither this
// list nor the control sub-roles, so a theme must leave them untouched.
bool writtenByThemes (int index) { return (index >= 0 && index <= 20) || (index >= 25 && index <= 37); }
// The same sixteen indices that the table below lists one by one; a sub-role added there has to
// widen this range too.
bool controlSubRole (int index) { return index >= 38 && index <= 53; }

// What each control sub-role is made of: a main entry, with an alpha for the see-through grounds.
struct SubRole
{
    // Both are palette indices: the entry under test and the main entry its colour is taken from.
    int entry, source;
    // Replaces the source's alpha and does not multiply it. For example 0.72 of 255 rounds to 184,
    // which is the B8 in front of the value ground's colour.
    float alpha;
};
constexpr SubRole subRoles[] = {
    { 38, 32, 0.72f }, { 39, 33, 1.0f }, { 40, 34, 1.0f }, { 41, 37, 1.0f }, { 42, 32, 0.76f }, { 43, 33, 1.0f },
    { 44, 34, 1.0f },  { 45, 10, 1.0f }, { 46, 32, 0.78f }, { 47, 33, 1.0f }, { 48, 34, 1.0f }, { 49, 36, 1.0f },
    { 50, 32, 1.0f },  { 51, 33, 1.0f }, { 52, 34, 1.0f },  { 53, 10, 1.0f },
};

::testing::AssertionResult subRolesFollowTheirSources()
{
    // Compares live entries with each other, not with fixed colours, so it works after whichever
    // theme was applied last. It stops at the first mismatch and names that entry.
    for (const auto& r : subRoles)
    {
        const auto expected = paletteEntry (r.source)->withAlpha (r.alpha);
        if (*paletteEntry (r.entry) != expected)
            return ::testing::AssertionFailure() << "entry " << r.entry << " is " << hex (*paletteEntry (r.entry))
                                                 << ", expected " << hex (expected);
    }
    return ::testing::AssertionSuccess();
}

// Its alpha is 0x12, so it can't equal an opaque colour: an entry that still holds it was not
// given one.
constexpr juce::uint32 sentinel = 0x12345678;
} // namespace

TEST_F (BuiltInThemeTest, OnlyTheExactKeysApply)
{
    // The rejected keys differ by case, by a leading space or by being empty, so a lookup that
    // trims or ignores case would fail here.
    struct Case
    {
        const char* key;
        bool applies;
    };
    const Case cases[] = {
        { "dark", true }, { "velvetReactor", true }, { "blueCurrent", true }, { "emberCircuit", true },
        { "violetPhase", true }, { "untitled", true }, { "Dark", false }, { "violetphase", false },
        { "custom", false }, { "", false }, { " dark", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // Each case starts from the same known theme. Without this, a rejected key would be
        // compared with whatever the case before it had left.
        ASSERT_TRUE (applyBuiltInTheme ("emberCircuit"));
        const auto before = capturePalette();
        EXPECT_EQ (applyBuiltInTheme (c.key), c.applies);
        // Checked for rejected keys only, since an accepted key is expected to rewrite the
        // palette.
        if (! c.applies)
            EXPECT_TRUE (capturePalette() == before) << "an unknown key changed the palette";
    }
}

TEST_F (BuiltInThemeTest, EachThemeWritesItsOpaqueColoursAndSubRolesAndLeavesGridAndOverlays)
{
    for (const auto& theme : builtInThemes())
    {
        SCOPED_TRACE (theme.key);
        // Fills the whole palette first, so that an entry the theme skips shows up instead of
        // passing with a colour left by the theme before.
        for (int i = 0; i < paletteEntryCount; ++i)
            *paletteEntry (i) = juce::Colour (sentinel);
        theme.apply();
        for (int i = 0; i < paletteEntryCount; ++i)
        {
            const auto value = paletteEntry (i)->getARGB();
            // Three groups: entries the theme must write, entries it must leave at the sentinel,
            // and the control sub-roles, which are passed over here and checked against their
            // sources after the loop.
            if (writtenByThemes (i))
                EXPECT_EQ (value, theme.argbForEntry (i)) << "entry " << i;
            else if (! controlSubRole (i))
                EXPECT_EQ (value, sentinel) << "entry " << i << " is not the theme's to write";
        }
        EXPECT_TRUE (subRolesFollowTheirSources());
    }
}

TEST_F (BuiltInThemeTest, ColoursAreTheThemesOwn)
{
    struct Case
    {
        const char* key;
        // A reference, because the table is built before any theme is applied. Copies would hold
        // the old palette's colours, and the comparisons in the loop would test those.
        const juce::Colour& entry;
        juce::uint32 argb;
    };
    const Case cases[] = {
        { "dark", P::bgGround, 0xFF030D0A },          { "dark", P::controlValue, 0xFF9ABB29 },
        { "velvetReactor", P::controlFill, 0xFF2C2510 }, { "velvetReactor", P::accentLive, 0xFF0099FA },
        { "blueCurrent", P::accentLive, 0xFF9D9900 },  { "blueCurrent", P::sourceDcw2, 0xFFFD7D53 },
        { "emberCircuit", P::textPrimary, 0xFFFFF1E8 }, { "emberCircuit", P::accentSelection, 0xFF301E00 },
        { "violetPhase", P::sourceDcw2, 0xFF9EB515 },  { "violetPhase", P::bgPanel, 0xFF080407 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (applyBuiltInTheme (c.key));
        EXPECT_EQ (hex (c.entry), hex (juce::Colour (c.argb))) << c.key;
    }

    // "untitled" is the dark theme under another name
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    const auto dark = capturePalette();
    // Applied in between so that "untitled" has something to undo; straight after "dark", a key
    // that wrote nothing would pass as well.
    ASSERT_TRUE (applyBuiltInTheme ("velvetReactor"));
    ASSERT_TRUE (applyBuiltInTheme ("untitled"));
    EXPECT_TRUE (capturePalette() == dark);
}

// A theme that left the sub-roles as they were would keep the buttons, boxes and toggles of the
// theme before it.
TEST_F (BuiltInThemeTest, TheControlSubRolesFollowTheTheme)
{
    // Fill, value ground, dropdown ground and button ground share the colour 2C2510 and differ
    // only in alpha: FF, B8 for 0.72, C7 for 0.78 and FF again.
    ASSERT_TRUE (applyBuiltInTheme ("velvetReactor"));
    EXPECT_EQ (hex (P::controlFill), "FF2C2510");
    EXPECT_EQ (hex (P::controlValueBg), "B82C2510");
    EXPECT_EQ (hex (P::controlDropdownBg), "C72C2510");
    EXPECT_EQ (hex (P::controlButtonBg), "FF2C2510");
    EXPECT_EQ (hex (P::controlToggleMark), "FFFF5C99");

    // the start-up palette is the dark theme's, sub-roles included
    ASSERT_TRUE (applyBuiltInTheme ("dark"));
    EXPECT_EQ (hex (P::controlValueBg), "B80D2A2F");
    EXPECT_EQ (hex (P::controlToggleBg), "C20D2A2F");
    EXPECT_EQ (hex (P::controlButtonMark), "FFC8F500");
}

// Every pair the library checks: text, muted text and hairlines on every ground and surface,
// accents on the grounds, and the text drawn on accent fills.
TEST_F (BuiltInThemeTest, TheTextOfEveryThemePassesTheLibrarysContrastChecks)
{
    for (const auto& theme : builtInThemes())
    {
        theme.apply();
        // Filled by the check and added to the failure text, next to the key of the theme that
        // failed.
        juce::String message;
        EXPECT_TRUE (themeFromPalette().validateThemeContrast (message)) << theme.key << ": " << message;
    }
}

TEST_F (BuiltInThemeTest, SyncGivesTheLibraryThePalettesColoursAndItsOwnRecipes)
{
    ASSERT_TRUE (applyBuiltInTheme ("blueCurrent"));
    // Must follow the theme change: the library's theme is a separate layer, and this call carries
    // the palette's colours over to it.
    syncVarrinThemeFromPalette();
    using R = varrin::ColourRole;
    const auto& theme = varrin::currentTheme();
    struct Case
    {
        R role;
        // A copy is enough here, since the theme is already applied when the table is built.
        juce::Colour expected;
    };
    // The mapping is not one to one: the library's secondary accent and its mod ring both take the
    // palette's mod ring colour.
    const Case cases[] = {
        { R::surfaceBase, P::bgGround },        { R::surfaceRaised, P::bgSurface }, { R::surfacePanel, P::bgPanel },
        { R::surfaceOverlay, P::bgSurface2 },   { R::borderSubtle, P::borderHair }, { R::textMuted, P::textTertiary },
        { R::accentSecondary, P::accentModRing }, { R::accentModRing, P::accentModRing }, { R::semanticError, P::semanticError },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hex (theme.colour (c.role)), hex (c.expected)) << varrin::colourRoleKey (c.role);

    const auto defaults = varrin::defaultTheme();
    // Sync may change colours only. The fill and radius of each surface must still equal those of
    // the library's default theme.
    for (int s = 0; s < varrin::surfaceRoleCount; ++s)
    {
        const auto role = static_cast<varrin::SurfaceRole> (s);
        EXPECT_EQ (theme.surface (role).fill, defaults.surface (role).fill);
        EXPECT_EQ (theme.surface (role).radius, defaults.surface (role).radius);
    }
}

// The library's "accent.primaryText" is text on an accent.primary fill, the palette's is text in
// the accent's hue on a dark active fill: neither layer may hand the other a colour it cannot read.
TEST_F (BuiltInThemeTest, TextOnAccentsStaysReadableInBothLayers)
{
    // First direction, palette to library: the converted theme must give its own pair of text and
    // fill a ratio of at least 4.5.
    for (const auto& theme : builtInThemes())
    {
        theme.apply();
        const auto library = themeFromPalette();
        using R = varrin::ColourRole;
        EXPECT_GE (varrin::contrastRatio (library.colour (R::accentPrimaryText), library.colour (R::accentPrimary)), 4.5f)
            << theme.key;
    }

    // Second direction, library to palette: the text is now measured against the active control
    // fill, because that is the ground it is drawn on in this layer.
    derivePaletteFromTheme (varrin::defaultTheme());
    EXPECT_GE (varrin::contrastRatio (P::accentPrimaryText, P::controlFillActive), 4.5f)
        << "toggled buttons write accent.primaryText on the active fill: " << hex (P::accentPrimaryText) << " on "
        << hex (P::controlFillActive);
}

TEST_F (BuiltInThemeTest, ALibraryThemeFillsThePaletteAndLeavesWhatItCannotName)
{
    using R = varrin::ColourRole;
    auto theme = varrin::defaultTheme();
    // Gives each role a colour of its own, so that a mix-up between two roles shows. Each channel
    // goes up by 5 per role: role 0 is FF102030, role 1 is FF152535.
    for (int r = 0; r < varrin::colourRoleCount; ++r)
        theme.colours[static_cast<R> (r)] = juce::Colour (0xff102030u + (juce::uint32) r * 0x00050505u);

    // Makes the entries that the install does not write recognisable in the last loop.
    for (int i = 0; i < paletteEntryCount; ++i)
        *paletteEntry (i) = juce::Colour (sentinel);
    installVarrinTheme (theme);

    EXPECT_EQ (hex (P::bgGround), hex (theme.colour (R::surfaceBase)));
    EXPECT_EQ (hex (P::bgSurface2), hex (theme.colour (R::surfaceOverlay)));
    // Secondary and tertiary text both come from the one muted role, so the difference between
    // them is lost on the way in from a library theme.
    EXPECT_EQ (hex (P::textSecondary), hex (theme.colour (R::textMuted)));
    EXPECT_EQ (hex (P::textTertiary), hex (theme.colour (R::textMuted)));
    EXPECT_EQ (hex (P::accentHero), hex (theme.colour (R::borderFocus)));
    EXPECT_EQ (hex (P::sourceModwheel), hex (theme.colour (R::accentSecondary)));
    EXPECT_EQ (hex (P::sourceKey), hex (P::textSecondary));
    EXPECT_EQ (hex (P::sourceLfo1), hex (P::accentDisplay));
    // The library has no role for this, so it is worked out from an entry already filled: the
    // second surface made brighter by 0.18. The hover border below mixes two entries the same way.
    EXPECT_EQ (hex (P::controlFillActive), hex (P::bgSurface2.brighter (0.18f)));
    EXPECT_EQ (hex (P::controlBorderHover), hex (P::borderHair.interpolatedWith (P::accentDisplay, 0.36f)));
    EXPECT_TRUE (subRolesFollowTheirSources());
    // The same gaps that the built-in themes leave.
    for (const auto i : { 21, 22, 23, 24, 54, 55, 56 })
        EXPECT_EQ (paletteEntry (i)->getARGB(), sentinel) << "entry " << i;

    // the theme itself is the library's now
    EXPECT_EQ (hex (varrin::currentTheme().colour (R::accentLive)), hex (theme.colour (R::accentLive)));
}

} // namespace built_in_theme_tests
