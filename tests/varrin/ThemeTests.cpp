/*
 * Pins the default theme to literal expected values, then checks the rules around it: fallbacks,
 * copying, the shared current theme, contrast checks and relative luminance. Two tables drive the
 * data tests; a colour case carries its role number, while a recipe case is matched by its
 * position. The data tests read the theme's tables directly, because the accessors would cover up
 * a missing entry with a fallback. Only the test that calls setCurrentTheme touches shared state,
 * so it runs on a fixture that puts the default theme back.
 */
#include "varrin/theme/Theme.h"

#include <gtest/gtest.h>

using namespace varrin;

namespace
{
struct ColourCase
{
    // A plain number rather than a ColourRole, so the test also fixes which numeric value answers
    // to which key and colour.
    int role;
    const char* key;
    // Alpha is the top byte. Every colour in the table is opaque (0xff), which the contrast checks
    // depend on.
    juce::uint32 argb;
};

// The role table as the theme JSON and the contrast messages know it.
const ColourCase colourCases[] = {
    { 0, "surface.base", 0xff030d0a },      { 1, "surface.raised", 0xff051b1e },   { 2, "surface.panel", 0xff020604 },
    { 3, "surface.overlay", 0xff0d2a2f },   { 4, "border.subtle", 0xff487784 },    { 5, "border.focus", 0xffd7ff38 },
    { 6, "text.primary", 0xfff7f5dd },      { 7, "text.muted", 0xff89a9ad },       { 8, "text.disabled", 0xff54676d },
    { 9, "accent.primary", 0xffc8f500 },    { 10, "accent.display", 0xff9abb29 },  { 11, "accent.primaryText", 0xff030d0a },
    { 12, "accent.brand", 0xffc8f500 },     { 13, "accent.secondary", 0xff55b9ff }, { 14, "accent.selection", 0xff1a2700 },
    { 15, "accent.modRing", 0xff55b9ff },   { 16, "accent.ember", 0xffff7a19 },    { 17, "accent.live", 0xffff3c76 },
    { 18, "semantic.warn", 0xffffb23e },    { 19, "semantic.error", 0xffff5e6b },
};

// One expected surface recipe. It has no role field, because the row's index stands for the
// SurfaceRole.
struct RecipeCase
{
    const char* key;
    ColourRole fill, border;
    ShadowLevel shadow;
    float radius, stroke, topLift, bottomShade, midPoint, highlightAlpha;
    bool recessed;
};

using C = ColourRole;
using S = ShadowLevel;
// Keep the rows in SurfaceRole order: row 0 is checked against role 0, row 1 against role 1 and so
// on. A row inserted in the middle shifts all later ones, and the count of 14 in the test must
// change with the table.
const RecipeCase recipeCases[] = {
    { "app.canvas", C::surfaceBase, C::borderSubtle, S::none, 0, 0, 0.012f, 0.02f, 0.58f, 0, false },
    { "rail.header", C::surfaceRaised, C::borderSubtle, S::none, 0, 0, 0.03f, 0.026f, 0.56f, 0, false },
    { "rail.footer", C::surfaceRaised, C::borderSubtle, S::none, 0, 0, 0.018f, 0.032f, 0.42f, 0, false },
    { "surface.card", C::surfaceRaised, C::borderSubtle, S::none, 8, 0, 0.045f, 0.095f, 0.5f, 0.18f, false },
    { "surface.cardRaised", C::surfaceRaised, C::borderSubtle, S::sm, 8, 1, 0.06f, 0.082f, 0.48f, 0.22f, false },
    { "surface.control", C::surfaceOverlay, C::borderSubtle, S::none, 4, 1, 0.04f, 0.075f, 0.48f, 0.1f, false },
    { "surface.controlActive", C::accentSelection, C::borderFocus, S::none, 4, 1, 0.03f, 0.045f, 0.48f, 0.2f, false },
    { "control.value", C::surfaceOverlay, C::borderSubtle, S::none, 2, 1, 0.026f, 0.09f, 0.42f, 0.06f, false },
    { "control.toggle", C::surfaceRaised, C::borderSubtle, S::none, 4, 1, 0.05f, 0.055f, 0.52f, 0.14f, false },
    { "control.choice", C::surfaceOverlay, C::borderSubtle, S::none, 2, 1, 0.018f, 0.068f, 0.46f, 0.08f, false },
    { "control.command", C::surfaceRaised, C::borderSubtle, S::none, 4, 1, 0.06f, 0.07f, 0.5f, 0.16f, false },
    { "surface.displayWell", C::surfacePanel, C::borderSubtle, S::none, 4, 1, 0, 0, 0.5f, 0, true },
    { "surface.popup", C::surfaceRaised, C::borderSubtle, S::lg, 8, 1, 0.07f, 0.07f, 0.46f, 0.24f, false },
    { "surface.overlay", C::surfaceOverlay, C::borderSubtle, S::md, 8, 1, 0.05f, 0.065f, 0.5f, 0.18f, false },
};

// Compares exactly, without a tolerance, which suits values that are stored and read back without
// arithmetic. A field added to ShadowRecipe must be added here too, or the shadow tests will not
// notice it.
bool sameShadow (const ShadowRecipe& a, const ShadowRecipe& b)
{
    return a.colour == b.colour && a.radius == b.radius && a.offsetX == b.offsetX && a.offsetY == b.offsetY
           && a.alpha == b.alpha;
}

class CurrentThemeGuard : public ::testing::Test
{
protected:
    // GoogleTest runs this even after an assertion in the test body has failed, so a custom theme
    // cannot leak into later tests.
    void TearDown() override { setCurrentTheme (defaultTheme()); }
};
} // namespace

TEST (Theme, DefaultThemeHoldsTheTwentyColoursWithTheirKeys)
{
    const auto theme = defaultTheme();
    EXPECT_EQ (theme.id, "varrin.dark");
    EXPECT_EQ (theme.displayName, "Varrin Dark");
    EXPECT_TRUE (theme.dark);
    // An ASSERT, so that a table of the wrong size ends the test before the lookups by role begin.
    ASSERT_EQ (theme.colours.size(), 20u);
    for (const auto& c : colourCases)
    {
        const auto role = static_cast<ColourRole> (c.role);
        EXPECT_EQ (colourRoleKey (role), c.key);
        // Uses at() on the table itself; colour() would answer for a missing role from the default
        // theme and hide the gap.
        EXPECT_EQ (theme.colours.at (role).getARGB(), c.argb) << c.key;
    }
    // Roles run from 0 to 19, so 20 and -1 are the nearest values on either side. Both must give
    // an empty key.
    EXPECT_EQ (colourRoleKey (static_cast<ColourRole> (20)), "");
    EXPECT_EQ (colourRoleKey (static_cast<ColourRole> (-1)), "");
}

TEST (Theme, DefaultThemeHoldsTheFourteenRecipesAndFourShadows)
{
    const auto theme = defaultTheme();
    ASSERT_EQ (theme.surfaces.size(), 14u);
    for (int i = 0; i < 14; ++i)
    {
        const auto& c = recipeCases[i];
        const auto role = static_cast<SurfaceRole> (i);
        // As with the colours, at() avoids the fallback that surface() applies.
        const auto& r = theme.surfaces.at (role);
        SCOPED_TRACE (c.key);
        EXPECT_EQ (surfaceRoleKey (role), c.key);
        EXPECT_EQ (r.fill, c.fill);
        EXPECT_EQ (r.border, c.border);
        EXPECT_EQ (r.shadow, c.shadow);
        EXPECT_FLOAT_EQ (r.radius, c.radius);
        EXPECT_FLOAT_EQ (r.stroke, c.stroke);
        EXPECT_FLOAT_EQ (r.topLift, c.topLift);
        EXPECT_FLOAT_EQ (r.bottomShade, c.bottomShade);
        EXPECT_FLOAT_EQ (r.midPoint, c.midPoint);
        EXPECT_FLOAT_EQ (r.highlightAlpha, c.highlightAlpha);
        EXPECT_EQ (r.recessed, c.recessed);
    }

    ASSERT_EQ (theme.shadows.size(), 4u);
    EXPECT_TRUE (sameShadow (theme.shadow (S::none), { juce::Colour(), 0, 0, 0, 0.0f }));
    // Strength has its own field instead of being folded into the colour, so the colour stays
    // opaque black while sm carries 0.18 as its alpha.
    EXPECT_TRUE (sameShadow (theme.shadow (S::sm), { juce::Colour (0xff000000), 8, 0, 2, 0.18f }));
    EXPECT_TRUE (sameShadow (theme.shadow (S::md), { juce::Colour (0xff000000), 16, 0, 6, 0.22f }));
    EXPECT_TRUE (sameShadow (theme.shadow (S::lg), { juce::Colour (0xff000000), 28, 0, 12, 0.28f }));
}

TEST (Theme, MissingEntriesFallBackToTheDefaultThemeExceptShadows)
{
    const Theme bare;
    const auto defaults = defaultTheme();
    EXPECT_EQ (bare.id, "varrin.dark");
    // A default-constructed Theme has the default id but empty tables, so each lookup below has to
    // go through the fallback path.
    EXPECT_TRUE (bare.colours.empty() && bare.shadows.empty() && bare.surfaces.empty());
    for (int i = 0; i < colourRoleCount; ++i)
        EXPECT_EQ (bare.colour (static_cast<ColourRole> (i)), defaults.colour (static_cast<ColourRole> (i)));
    const auto card = bare.surface (SurfaceRole::surfaceCardRaised);
    // The recipe falls back and asks for an sm shadow, yet the shadow lookup below does not fall
    // back. A theme without shadow entries therefore gets the empty shadow even for a raised card.
    EXPECT_EQ (card.shadow, S::sm);
    EXPECT_FLOAT_EQ (card.highlightAlpha, 0.22f);
    EXPECT_TRUE (sameShadow (bare.shadow (S::sm), { juce::Colour(), 0, 0, 0, 0.0f }));

    auto partial = defaultTheme();
    // The fallback works per role: one erased entry is filled in while the rest of the theme stays
    // in place.
    partial.colours.erase (ColourRole::semanticWarn);
    EXPECT_EQ (partial.colour (ColourRole::semanticWarn).getARGB(), 0xffffb23eu);

    // values outside the tables answer without recursing
    EXPECT_EQ (bare.colour (static_cast<ColourRole> (99)), juce::Colour());
    // An unknown surface still gets a usable recipe: raised fill with a radius of 4.
    const auto outside = bare.surface (static_cast<SurfaceRole> (99));
    EXPECT_EQ (outside.fill, C::surfaceRaised);
    EXPECT_FLOAT_EQ (outside.radius, 4.0f);
}

TEST (Theme, CopiesAreIndependentAndMovedFromThemesStayUsable)
{
    const auto source = defaultTheme();
    auto copy = source;
    copy.colours[ColourRole::textPrimary] = juce::Colours::red;
    EXPECT_EQ (source.colour (ColourRole::textPrimary).getARGB(), 0xfff7f5ddu);

    auto moved = std::move (copy);
    EXPECT_EQ (moved.colour (ColourRole::textPrimary), juce::Colours::red);
    // What a moved-from table still contains is unspecified, so the test writes the entry before
    // reading it and assumes nothing about leftovers.
    copy.colours[ColourRole::textPrimary] = juce::Colours::blue; // NOLINT: moved-from stays valid
    EXPECT_EQ (copy.colour (ColourRole::textPrimary), juce::Colours::blue);
}

TEST_F (CurrentThemeGuard, SetCurrentThemeReplacesTheWholeTheme)
{
    // Also shows that the test starts from the default theme, so earlier tests must not leave
    // another one set.
    EXPECT_EQ (currentTheme().id, "varrin.dark");
    Theme custom;
    custom.id = "custom";
    custom.colours[ColourRole::accentPrimary] = juce::Colours::orange;
    setCurrentTheme (custom);
    EXPECT_EQ (currentTheme().id, "custom");
    EXPECT_EQ (currentTheme().colour (ColourRole::accentPrimary), juce::Colours::orange);
    // A size of 1 proves that the custom theme was not merged into the default one. The muted text
    // colour below is supplied by the lookup's fallback, not by a stored entry.
    EXPECT_EQ (currentTheme().colours.size(), 1u);
    EXPECT_EQ (currentTheme().colour (ColourRole::textMuted).getARGB(), 0xff89a9adu);
}

TEST (Theme, DefaultThemePassesEveryContrastPair)
{
    juce::String message;
    EXPECT_TRUE (defaultTheme().validateThemeContrast (message)) << message;
    EXPECT_TRUE (message.isEmpty());
}

TEST (Theme, ContrastOfSeeThroughColoursCannotPass)
{
    // Luminance alone would rate a fully transparent white text as perfectly readable.
    auto theme = defaultTheme();
    theme.colours[ColourRole::textPrimary] = juce::Colours::white.withAlpha ((juce::uint8) 0);
    juce::String message;
    // 4.5 is the WCAG AA minimum ratio for normal text. Opacity is tested before the ratio counts,
    // and the message gives alpha on the 0 to 255 scale.
    EXPECT_FALSE (theme.checkContrastPair (ColourRole::textPrimary, ColourRole::surfaceBase, 4.5f, message));
    EXPECT_EQ (message, "text.primary on surface.base contrast cannot be checked: text.primary is not opaque (alpha 0)");

    theme = defaultTheme();
    theme.colours[ColourRole::surfaceRaised] = juce::Colour (0x80051b1e);
    EXPECT_FALSE (theme.validateThemeContrast (message));
    // The same string still held the previous failure, so an exact match also shows that the
    // message is replaced, not appended to. Alpha 0x80 is reported as 128.
    EXPECT_EQ (message, "text.primary on surface.raised contrast cannot be checked: surface.raised is not opaque (alpha 128)");
}

TEST (Theme, RelativeLuminanceFollowsWcag)
{
    EXPECT_FLOAT_EQ (relativeLuminance (juce::Colours::black), 0.0f);
    EXPECT_NEAR (relativeLuminance (juce::Colours::white), 1.0f, 1e-6f);
    // Worked through: 0x55 is 85, and 85 / 255 = 0.3333. The sRGB curve gives ((0.3333 + 0.055) /
    // 1.055)^2.4, about 0.0908. For a grey the channel weights add up to 1, so this is already the
    // luminance.
    EXPECT_NEAR (relativeLuminance (juce::Colour (0xff555555)), 0.0908417f, 1e-5f);
    // alpha does not enter the luminance
    EXPECT_FLOAT_EQ (relativeLuminance (juce::Colour (0x20ff0000)), relativeLuminance (juce::Colour (0xffff0000)));
}
