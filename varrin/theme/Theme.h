#pragma once

// The library's theme model: 20 colour roles, 4 shadow levels and 14 surface recipes, with the
// built-in dark theme as the start-up theme and the fallback of every lookup. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace varrin
{
enum class ColourRole : int32_t
{
    surfaceBase = 0,
    surfaceRaised,
    surfacePanel,
    surfaceOverlay,
    borderSubtle,
    borderFocus,
    textPrimary,
    textMuted,
    textDisabled,
    accentPrimary,
    accentDisplay,
    accentPrimaryText,
    accentBrand,
    accentSecondary,
    accentSelection,
    accentModRing,
    accentEmber,
    accentLive,
    semanticWarn,
    semanticError
};

constexpr int colourRoleCount = 20;

enum class SurfaceRole : int32_t
{
    appCanvas = 0,
    railHeader,
    railFooter,
    surfaceCard,
    surfaceCardRaised,
    surfaceControl,
    surfaceControlActive,
    controlValue,
    controlToggle,
    controlChoice,
    controlCommand,
    surfaceDisplayWell,
    surfacePopup,
    surfaceOverlay
};

constexpr int surfaceRoleCount = 14;

enum class ShadowLevel : int32_t
{
    none = 0,
    sm,
    md,
    lg
};

struct ShadowRecipe
{
    juce::Colour colour;
    int32_t radius = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    float alpha = 0.0f;
};

// How one kind of surface is filled, shaded, outlined and shadowed. The member defaults are what a
// map inserts for a missing key.
struct SurfaceRecipe
{
    ColourRole fill = ColourRole::surfaceRaised;
    ColourRole border = ColourRole::borderSubtle;
    ShadowLevel shadow = ShadowLevel::none;
    float radius = 4.0f;          // 0..32 px
    float stroke = 0.0f;          // 0..4 px, 0 = no outline
    float topLift = 0.0f;         // 0..0.2
    float bottomShade = 0.0f;     // 0..0.4
    float midPoint = 0.5f;        // 0.05..0.95
    float highlightAlpha = 0.0f;  // 0..0.6
    bool recessed = false;
};

struct Theme
{
    juce::String id { "varrin.dark" };
    juce::String displayName { "Varrin Dark" };
    bool dark = true;
    std::map<ColourRole, juce::Colour> colours;
    std::map<ShadowLevel, ShadowRecipe> shadows;
    std::map<SurfaceRole, SurfaceRecipe> surfaces;

    // A role missing from the maps answers the default theme's value; a value outside the role
    // tables answers transparent black or the value-initialised recipe.
    juce::Colour colour (ColourRole role) const;
    SurfaceRecipe surface (SurfaceRole role) const;
    // Shadows do not fall back: a missing level draws nothing.
    ShadowRecipe shadow (ShadowLevel level) const;

    // WCAG 2 contrast of the pairs the widgets rely on; stops at the first failure and writes
    // only its description into message.
    bool validateThemeContrast (juce::String& message) const;
    bool checkContrastPair (ColourRole foreground, ColourRole background, float minimumRatio,
                            juce::String& message) const;
};

Theme defaultTheme();
Theme& currentTheme();
void setCurrentTheme (Theme theme);
// A colour of the current theme, as widgets paint with it.
inline juce::Colour themeColour (ColourRole role) { return currentTheme().colour (role); }

// The JSON keys of the roles; empty for a value outside the tables.
juce::String colourRoleKey (ColourRole role);
juce::String surfaceRoleKey (SurfaceRole role);
juce::String shadowLevelKey (ShadowLevel level);

bool isColourRole (int value);
bool isSurfaceRole (int value);

// WCAG 2 relative luminance of the colour's RGB (alpha ignored).
float relativeLuminance (juce::Colour colour);
// WCAG 2 contrast ratio of two colours' RGB (1 to 21, alpha ignored).
float contrastRatio (juce::Colour a, juce::Colour b);
} // namespace varrin
