/*
 * Keeps the built-in theme as constant tables and answers colour, surface and shadow lookups from
 * them. defaultTheme() copies the tables into a Theme's maps, and two separate static themes are
 * built that way: the current one, which callers may replace, and a constant one behind the colour
 * and surface lookups. The key functions turn roles into the names that theme files use. The
 * contrast check resolves its colours through the same lookups as painting does, so a theme with
 * gaps is judged with its fallback values.
 */
#include "varrin/theme/Theme.h"

#include <array>
#include <cmath>

namespace varrin
{
namespace
{
// A new role needs a row here as well as the enum value and the higher count. If only the count
// grew, the blank last row would carry role 0 and colour 0, and defaultTheme() would overwrite
// surfaceBase with transparent black.
struct ColourRow
{
    ColourRole role;
    const char* key;
    juce::uint32 argb;
};

// clang-format off
constexpr std::array<ColourRow, colourRoleCount> colourTable { {
    { ColourRole::surfaceBase,       "surface.base",       0xff030d0a },
    { ColourRole::surfaceRaised,     "surface.raised",     0xff051b1e },
    { ColourRole::surfacePanel,      "surface.panel",      0xff020604 },
    { ColourRole::surfaceOverlay,    "surface.overlay",    0xff0d2a2f },
    { ColourRole::borderSubtle,      "border.subtle",      0xff487784 },
    { ColourRole::borderFocus,       "border.focus",       0xffd7ff38 },
    { ColourRole::textPrimary,       "text.primary",       0xfff7f5dd },
    { ColourRole::textMuted,         "text.muted",         0xff89a9ad },
    { ColourRole::textDisabled,      "text.disabled",      0xff54676d },
    { ColourRole::accentPrimary,     "accent.primary",     0xffc8f500 },
    { ColourRole::accentDisplay,     "accent.display",     0xff9abb29 },
    { ColourRole::accentPrimaryText, "accent.primaryText", 0xff030d0a },
    { ColourRole::accentBrand,       "accent.brand",       0xffc8f500 },
    { ColourRole::accentSecondary,   "accent.secondary",   0xff55b9ff },
    { ColourRole::accentSelection,   "accent.selection",   0xff1a2700 },
    { ColourRole::accentModRing,     "accent.modRing",     0xff55b9ff },
    { ColourRole::accentEmber,       "accent.ember",       0xffff7a19 },
    { ColourRole::accentLive,        "accent.live",        0xffff3c76 },
    { ColourRole::semanticWarn,      "semantic.warn",      0xffffb23e },
    { ColourRole::semanticError,     "semantic.error",     0xffff5e6b },
} };

// Indexed by the numeric value of SurfaceRole, so the order must follow the enum: controlValue is
// 7 and finds "control.value" at index 7.
constexpr std::array<const char*, surfaceRoleCount> surfaceKeys {
    "app.canvas", "rail.header", "rail.footer", "surface.card", "surface.cardRaised", "surface.control",
    "surface.controlActive", "control.value", "control.toggle", "control.choice", "control.command",
    "surface.displayWell", "surface.popup", "surface.overlay",
};

using C = ColourRole;
using S = ShadowLevel;

// The rows fill SurfaceRecipe by position, in the order its members are declared. Swapping two
// float members in the struct would still compile and would silently exchange their values in
// every row.
struct SurfaceRow
{
    SurfaceRole role;
    SurfaceRecipe recipe;
};

//                                       fill                border          shadow  radius stroke topLift bottomShade midPoint highlight recessed
const std::array<SurfaceRow, surfaceRoleCount> surfaceTable { {
    { SurfaceRole::appCanvas,            { C::surfaceBase,     C::borderSubtle, S::none, 0.0f, 0.0f, 0.012f, 0.02f,  0.58f, 0.0f,  false } },
    { SurfaceRole::railHeader,           { C::surfaceRaised,   C::borderSubtle, S::none, 0.0f, 0.0f, 0.03f,  0.026f, 0.56f, 0.0f,  false } },
    { SurfaceRole::railFooter,           { C::surfaceRaised,   C::borderSubtle, S::none, 0.0f, 0.0f, 0.018f, 0.032f, 0.42f, 0.0f,  false } },
    { SurfaceRole::surfaceCard,          { C::surfaceRaised,   C::borderSubtle, S::none, 8.0f, 0.0f, 0.045f, 0.095f, 0.5f,  0.18f, false } },
    { SurfaceRole::surfaceCardRaised,    { C::surfaceRaised,   C::borderSubtle, S::sm,   8.0f, 1.0f, 0.06f,  0.082f, 0.48f, 0.22f, false } },
    { SurfaceRole::surfaceControl,       { C::surfaceOverlay,  C::borderSubtle, S::none, 4.0f, 1.0f, 0.04f,  0.075f, 0.48f, 0.1f,  false } },
    { SurfaceRole::surfaceControlActive, { C::accentSelection, C::borderFocus,  S::none, 4.0f, 1.0f, 0.03f,  0.045f, 0.48f, 0.2f,  false } },
    { SurfaceRole::controlValue,         { C::surfaceOverlay,  C::borderSubtle, S::none, 2.0f, 1.0f, 0.026f, 0.09f,  0.42f, 0.06f, false } },
    { SurfaceRole::controlToggle,        { C::surfaceRaised,   C::borderSubtle, S::none, 4.0f, 1.0f, 0.05f,  0.055f, 0.52f, 0.14f, false } },
    { SurfaceRole::controlChoice,        { C::surfaceOverlay,  C::borderSubtle, S::none, 2.0f, 1.0f, 0.018f, 0.068f, 0.46f, 0.08f, false } },
    { SurfaceRole::controlCommand,       { C::surfaceRaised,   C::borderSubtle, S::none, 4.0f, 1.0f, 0.06f,  0.07f,  0.5f,  0.16f, false } },
    { SurfaceRole::surfaceDisplayWell,   { C::surfacePanel,    C::borderSubtle, S::none, 4.0f, 1.0f, 0.0f,   0.0f,   0.5f,  0.0f,  true  } },
    { SurfaceRole::surfacePopup,         { C::surfaceRaised,   C::borderSubtle, S::lg,   8.0f, 1.0f, 0.07f,  0.07f,  0.46f, 0.24f, false } },
    { SurfaceRole::surfaceOverlay,       { C::surfaceOverlay,  C::borderSubtle, S::md,   8.0f, 1.0f, 0.05f,  0.065f, 0.5f,  0.18f, false } },
} };

// Each recipe lists colour, radius, offsetX, offsetY and alpha. The colour is stored opaque and
// the strength apart from it, so lg is black with radius 28, 12 down and alpha 0.28.
const std::array<std::pair<ShadowLevel, ShadowRecipe>, 4> shadowTable { {
    { S::none, { juce::Colour(),                  0, 0,  0, 0.0f } },
    { S::sm,   { juce::Colour (0xff000000),       8, 0,  2, 0.18f } },
    { S::md,   { juce::Colour (0xff000000),      16, 0,  6, 0.22f } },
    { S::lg,   { juce::Colour (0xff000000),      28, 0, 12, 0.28f } },
} };
// clang-format on

// The fallback for lookups of hand-built themes; identical to a fresh defaultTheme().
const Theme& fallbackTheme()
{
    // Built once, and a different object from the current theme, so replacing or editing the
    // current theme cannot change what a missing role falls back to.
    static const Theme theme = defaultTheme();
    return theme;
}
} // namespace

// Both checks rely on the enums running from 0 without gaps: 19 is a colour role, 20 is not.
bool isColourRole (int value) { return value >= 0 && value < colourRoleCount; }
bool isSurfaceRole (int value) { return value >= 0 && value < surfaceRoleCount; }

// Searches by role instead of indexing, so the row order of colourTable does not matter here.
juce::String colourRoleKey (ColourRole role)
{
    for (const auto& row : colourTable)
        if (row.role == role)
            return row.key;
    return {};
}

juce::String surfaceRoleKey (SurfaceRole role)
{
    // The range is tested before the array is indexed, because operator[] does not check it.
    const auto index = static_cast<int> (role);
    return isSurfaceRole (index) ? juce::String (surfaceKeys[(size_t) index]) : juce::String();
}

juce::String shadowLevelKey (ShadowLevel level)
{
    switch (level)
    {
        case ShadowLevel::none: return "none";
        case ShadowLevel::sm: return "sm";
        case ShadowLevel::md: return "md";
        case ShadowLevel::lg: return "lg";
    }
    // Only a number cast to ShadowLevel from outside the four levels gets here.
    return {};
}

Theme defaultTheme()
{
    // The id, the display name and the dark flag come from the member defaults of Theme; only the
    // three maps are filled below.
    Theme theme;
    for (const auto& row : colourTable)
        theme.colours[row.role] = juce::Colour (row.argb);
    for (const auto& [level, recipe] : shadowTable)
        theme.shadows[level] = recipe;
    for (const auto& row : surfaceTable)
        theme.surfaces[row.role] = row.recipe;
    return theme;
}

Theme& currentTheme()
{
    // Created at the first call. The reference is not const, so a caller can edit the theme in
    // place.
    static Theme theme = defaultTheme();
    return theme;
}

void setCurrentTheme (Theme theme)
{
    // Assigns into the same static object, so a Theme reference from currentTheme() stays valid,
    // but references to entries inside its maps do not. Nothing is repainted or notified here.
    currentTheme() = std::move (theme);
}

juce::Colour Theme::colour (ColourRole role) const
{
    if (const auto it = colours.find (role); it != colours.end())
        return it->second;
    // This test must come before at(), which throws for a key the fallback theme does not hold.
    if (! isColourRole (static_cast<int> (role)))
        return {};
    return fallbackTheme().colours.at (role);
}

SurfaceRecipe Theme::surface (SurfaceRole role) const
{
    if (const auto it = surfaces.find (role); it != surfaces.end())
        return it->second;
    // The recipe returned here has the member defaults, such as a surfaceRaised fill and a radius
    // of 4, and not a row of the table.
    if (! isSurfaceRole (static_cast<int> (role)))
        return {};
    return fallbackTheme().surfaces.at (role);
}

ShadowRecipe Theme::shadow (ShadowLevel level) const
{
    if (const auto it = shadows.find (level); it != shadows.end())
        return it->second;
    // The empty recipe has radius 0 and alpha 0.
    return {};
}

float relativeLuminance (juce::Colour colour)
{
    // Undoes the sRGB transfer curve for one channel. Byte 10 is 0.039 and takes the straight
    // part, byte 11 is 0.043 and takes the power part; byte 128 comes out at about 0.216.
    const auto linear = [] (juce::uint8 byte)
    {
        const auto c = static_cast<float> (byte) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    };
    // The three weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen())
           + 0.0722f * linear (colour.getBlue());
}

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero: white against black is 1.05 / 0.05 = 21, and two equal colours
    // give 1.
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

bool Theme::checkContrastPair (ColourRole foreground, ColourRole background, float minimumRatio,
                               juce::String& message) const
{
    const auto fg = colour (foreground);
    const auto bg = colour (background);
    const auto pairName = colourRoleKey (foreground) + " on " + colourRoleKey (background);

    // Luminance ignores alpha, so a see-through colour would pass on numbers it never shows.
    for (const auto& [role, c] : { std::pair { foreground, fg }, std::pair { background, bg } })
    {
        // The foreground is tested first, so it is the one named when both are see-through.
        if (! c.isOpaque())
        {
            message = pairName + " contrast cannot be checked: " + colourRoleKey (role) + " is not opaque (alpha "
                      + juce::String (c.getAlpha()) + ")";
            return false;
        }
    }

    const auto ratio = contrastRatio (fg, bg);
    // A ratio equal to the minimum passes, and message is left as it was.
    if (ratio >= minimumRatio)
        return true;

    // The comparison used the unrounded ratio, so 4.496 fails although the text shows 4.50.
    message = pairName + " contrast " + juce::String (ratio, 2) + " below " + juce::String (minimumRatio, 1);
    return false;
}

// A theme that passes goes through 95 checks: 4 backgrounds with 3 + 10 pairs each, 14 surface
// fills with 3 each, and the accent text. message is not cleared on success, so callers should
// pass in an empty one.
bool Theme::validateThemeContrast (juce::String& message) const
{
    static constexpr std::array<ColourRole, 4> backgrounds { C::surfaceBase, C::surfaceRaised, C::surfacePanel,
                                                             C::surfaceOverlay };
    static constexpr std::array<ColourRole, 10> accents { C::borderFocus,  C::accentPrimary,   C::accentDisplay,
                                                          C::accentBrand,  C::accentSecondary, C::accentModRing,
                                                          C::accentEmber,  C::accentLive,      C::semanticWarn,
                                                          C::semanticError };

    // The && chain stops at the first failing pair, which keeps a later pair from overwriting its
    // message. Text needs 4.5, while the subtle border needs only 2.
    const auto textAndBorderOn = [&] (ColourRole bg)
    {
        return checkContrastPair (C::textPrimary, bg, 4.5f, message) && checkContrastPair (C::textMuted, bg, 4.5f, message)
               && checkContrastPair (C::borderSubtle, bg, 2.0f, message);
    };

    for (const auto bg : backgrounds)
    {
        if (! textAndBorderOn (bg))
            return false;
        for (const auto accent : accents)
            if (! checkContrastPair (accent, bg, 3.0f, message))
                return false;
    }

    // A recipe may name any colour role as its fill, and surfaceControlActive uses
    // accentSelection, which is not among the four backgrounds. Text and border are therefore
    // checked on the fill each surface really has; the accents are not.
    for (int i = 0; i < surfaceRoleCount; ++i)
        if (! textAndBorderOn (surface (static_cast<SurfaceRole> (i)).fill))
            return false;

    return checkContrastPair (C::accentPrimaryText, C::accentPrimary, 4.5f, message);
}
} // namespace varrin
