#include "ui/ThemeLayers.h"

#include "ui/BuiltInThemes.h"
#include "ui/ThemePalette.h"

namespace veskand::ui
{
namespace
{
using P = ThemePalette;
using R = varrin::ColourRole;

// derived control colours of a library theme
constexpr float fillActiveLift = 0.18f;
constexpr float borderHoverTowardsDisplay = 0.36f;

// The two layers name one colour differently: the library's "accent.primaryText" is the text
// drawn on an accent.primary fill (dark on a bright accent), the palette's is text in the
// accent's hue drawn on a dark active fill. Copying one into the other makes either unreadable,
// so each layer's is made from colours that serve its own use.
constexpr float accentTextTowardsText = 0.5f;

juce::Colour paletteAccentTextFrom (const varrin::Theme& theme)
{
    return theme.colour (R::accentPrimary).interpolatedWith (theme.colour (R::textPrimary), accentTextTowardsText);
}

// Of the palette's ground and primary text, the one that reads better on the accent.
juce::Colour libraryAccentTextFromPalette()
{
    const auto onGround = varrin::contrastRatio (P::bgGround, P::accentPrimary);
    return onGround >= varrin::contrastRatio (P::textPrimary, P::accentPrimary) ? P::bgGround : P::textPrimary;
}
} // namespace

void derivePaletteFromTheme (const varrin::Theme& theme)
{
    const auto c = [&theme] (R role) { return theme.colour (role); };

    P::bgGround = c (R::surfaceBase);
    P::bgSurface = c (R::surfaceRaised);
    P::bgSurface2 = c (R::surfaceOverlay);
    P::bgPanel = c (R::surfacePanel);
    P::borderHair = c (R::borderSubtle);
    P::borderFocus = c (R::borderFocus);
    P::textPrimary = c (R::textPrimary);
    P::textSecondary = c (R::textMuted);
    P::textTertiary = c (R::textMuted);
    P::textDisabled = c (R::textDisabled);
    P::accentPrimary = c (R::accentPrimary);
    P::accentDisplay = c (R::accentDisplay);
    P::accentPrimaryText = paletteAccentTextFrom (theme);
    P::accentBrand = c (R::accentBrand);
    P::accentHero = c (R::borderFocus);
    P::accentSelection = c (R::accentSelection);
    P::accentModRing = c (R::accentModRing);
    P::accentEmber = c (R::accentEmber);
    P::accentLive = c (R::accentLive);
    P::semanticWarn = c (R::semanticWarn);
    P::semanticError = c (R::semanticError);

    P::sourceVelocity = P::textPrimary;
    P::sourceKey = P::textSecondary;
    P::sourceModwheel = c (R::accentSecondary);
    P::sourceAftertouch = P::accentLive;
    P::sourceLfo1 = P::accentDisplay;
    P::sourceDcw1 = P::accentModRing;
    P::sourceDcw2 = c (R::accentSecondary);

    P::controlFill = P::bgSurface2;
    P::controlFillActive = P::bgSurface2.brighter (fillActiveLift);
    P::controlBorder = P::borderHair;
    P::controlBorderHover = P::borderHair.interpolatedWith (P::accentDisplay, borderHoverTowardsDisplay);
    P::controlText = P::textPrimary;
    P::controlValue = P::accentDisplay;
    deriveControlSubRoles();
}

void installVarrinTheme (varrin::Theme theme)
{
    derivePaletteFromTheme (theme);
    varrin::setCurrentTheme (std::move (theme));
}

varrin::Theme themeFromPalette()
{
    auto theme = varrin::defaultTheme();
    auto& c = theme.colours;
    c[R::surfaceBase] = P::bgGround;
    c[R::surfaceRaised] = P::bgSurface;
    c[R::surfacePanel] = P::bgPanel;
    c[R::surfaceOverlay] = P::bgSurface2;
    c[R::borderSubtle] = P::borderHair;
    c[R::borderFocus] = P::borderFocus;
    c[R::textPrimary] = P::textPrimary;
    c[R::textMuted] = P::textTertiary;
    c[R::textDisabled] = P::textDisabled;
    c[R::accentPrimary] = P::accentPrimary;
    c[R::accentDisplay] = P::accentDisplay;
    c[R::accentPrimaryText] = libraryAccentTextFromPalette();
    c[R::accentBrand] = P::accentBrand;
    c[R::accentSecondary] = P::accentModRing;
    c[R::accentSelection] = P::accentSelection;
    c[R::accentModRing] = P::accentModRing;
    c[R::accentEmber] = P::accentEmber;
    c[R::accentLive] = P::accentLive;
    c[R::semanticWarn] = P::semanticWarn;
    c[R::semanticError] = P::semanticError;
    return theme;
}

void syncVarrinThemeFromPalette() { varrin::setCurrentTheme (themeFromPalette()); }
} // namespace veskand::ui
