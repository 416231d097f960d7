/*
 * Paints themed surfaces in layers: shadow, body, then outline, each over the one before. The
 * surface functions copy a recipe from the current theme, put the caller's values into the copy
 * and hand it to the helpers. The recipe's recessed flag picks the sunk-in or the raised body,
 * while a surface chosen by its fill goes straight to the raised one. The focus marks use no
 * recipe, only the theme's focus colour.
 */
#include "varrin/theme/Surfaces.h"

namespace varrin
{
namespace
{
void paintShadow (juce::Graphics& g, juce::Rectangle<float> b, const SurfaceRecipe& recipe, const Theme& theme)
{
    if (recipe.shadow == ShadowLevel::none)
        return;
    const auto shadow = theme.shadow (recipe.shadow);
    if (shadow.alpha <= 0.0f || shadow.radius <= 0)
        return;

    // One hard shape under the body, spread by a quarter of the blur radius; cheap and crisp at
    // every display scale.
    const auto m = static_cast<float> (shadow.radius / 4);
    g.setColour (shadow.colour.withAlpha (0.45f * shadow.alpha));
    // Grown by m on each side, then moved by the offset: a blur radius of 8 gives m = 2, so a body
    // 100 wide gets a shadow 104 wide.
    g.fillRoundedRectangle (b.getX() + (float) shadow.offsetX - m, b.getY() + (float) shadow.offsetY - m,
                            juce::jmax (0.0f, b.getWidth() + 2.0f * m), juce::jmax (0.0f, b.getHeight() + 2.0f * m),
                            recipe.radius);
}

void paintRecessedBody (juce::Graphics& g, juce::Rectangle<float> b, const SurfaceRecipe& recipe, const Theme& theme)
{
    const auto fill = theme.colour (recipe.fill);
    const auto cx = b.getCentreX();
    const auto bottom = b.getBottom();
    const auto h = b.getHeight();
    const auto r = recipe.radius;

    g.setColour (fill);
    g.fillRoundedRectangle (b, r);

    // The shade fades out over 28% of the height, at most 18: 14 for a height of 50, 18 for 100.
    // Below that the gradient stays transparent, so the whole rounded shape can be filled and the
    // shade follows its corners.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.34f), cx, b.getY(),
                                             juce::Colours::transparentBlack, cx, b.getY() + juce::jmin (0.28f * h, 18.0f),
                                             false));
    g.fillRoundedRectangle (b, r);

    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, cx, bottom - juce::jmin (0.22f * h, 16.0f),
                                             juce::Colours::black.withAlpha (0.18f), cx, bottom, false));
    g.fillRoundedRectangle (b, r);

    g.setColour (juce::Colours::black.withAlpha (0.30f));
    g.fillRect (b.withHeight (juce::jmin (2.0f, h)));
    g.setColour (fill.darker (0.4f));
    g.fillRect (b.withHeight (juce::jmin (1.0f, h)));
    g.setColour (theme.colour (ColourRole::surfaceRaised).brighter (0.1f));
    g.fillRect (juce::Rectangle<float> (b.getX(), bottom - 1.0f, b.getWidth(), juce::jmin (1.0f, h)));
}

void paintRaisedBody (juce::Graphics& g, juce::Rectangle<float> b, const SurfaceRecipe& recipe, const Theme& theme)
{
    const auto fill = theme.colour (recipe.fill);
    const auto cx = b.getCentreX();

    juce::ColourGradient body (fill.brighter (recipe.topLift), cx, b.getY(), fill.darker (recipe.bottomShade), cx,
                               b.getBottom(), false);
    // The unchanged fill sits at midPoint, a proportion from 0 at the top to 1 at the bottom; lift
    // and shade both fade towards it.
    body.addColour (recipe.midPoint, fill);
    g.setGradientFill (body);
    g.fillRoundedRectangle (b, recipe.radius);

    if (recipe.highlightAlpha > 0.0f)
    {
        g.setColour (theme.colour (ColourRole::surfaceOverlay).brighter (0.1f).withAlpha (recipe.highlightAlpha));
        g.fillRoundedRectangle (b.withHeight (juce::jmin (2.0f, b.getHeight())), recipe.radius);
    }
}

void paintOutline (juce::Graphics& g, juce::Rectangle<float> b, const SurfaceRecipe& recipe, const Theme& theme)
{
    if (recipe.stroke <= 0.0f)
        return;
    // A stroke is centred on its path, so the path is inset by half of it: a stroke of 2 on a body
    // 100 wide gives a path 98 wide.
    const auto s = recipe.stroke;
    g.setColour (theme.colour (recipe.border));
    g.drawRoundedRectangle (b.getX() + s / 2.0f, b.getY() + s / 2.0f, juce::jmax (0.0f, b.getWidth() - s),
                            juce::jmax (0.0f, b.getHeight() - s), recipe.radius, s);
}

// Chooses whose lift, midpoint, shade and highlight go with a fill; paintRoleSurface then sets
// fill, border, radius and stroke itself. Fills not listed are shaded like a card.
SurfaceRole shadingRoleForFill (ColourRole fill)
{
    switch (fill)
    {
        case ColourRole::surfaceBase: return SurfaceRole::appCanvas;
        case ColourRole::surfaceRaised: return SurfaceRole::surfaceCard;
        case ColourRole::surfacePanel: return SurfaceRole::surfaceDisplayWell;
        case ColourRole::surfaceOverlay: return SurfaceRole::surfaceControl;
        case ColourRole::accentSelection: return SurfaceRole::surfaceControlActive;
        default: return SurfaceRole::surfaceCard;
    }
}
} // namespace

void paintSurface (juce::Graphics& g, juce::Rectangle<float> bounds, SurfaceRole role, float radius, float stroke)
{
    const auto& theme = currentTheme();
    auto recipe = theme.surface (role);
    // Zero counts as an override: it gives square corners here, and no outline as a stroke.
    if (radius >= 0.0f)
        recipe.radius = radius;
    if (stroke >= 0.0f)
        recipe.stroke = stroke;

    paintShadow (g, bounds, recipe, theme);
    if (bounds.isEmpty())
        return;
    if (recipe.recessed)
        paintRecessedBody (g, bounds, recipe, theme);
    else
        paintRaisedBody (g, bounds, recipe, theme);
    paintOutline (g, bounds, recipe, theme);
}

void paintSurface (juce::Graphics& g, juce::Rectangle<int> bounds, SurfaceRole role, float radius, float stroke)
{
    paintSurface (g, bounds.toFloat(), role, radius, stroke);
}

void paintRoleSurface (juce::Graphics& g, juce::Rectangle<float> bounds, ColourRole fill, float radius,
                       ColourRole border, float stroke)
{
    const auto& theme = currentTheme();
    auto recipe = theme.surface (shadingRoleForFill (fill));
    recipe.fill = fill;
    recipe.border = border;
    recipe.radius = radius;
    recipe.stroke = stroke;

    if (bounds.isEmpty())
        return;
    paintRaisedBody (g, bounds, recipe, theme);
    paintOutline (g, bounds, recipe, theme);
}

void paintRail (juce::Graphics& g, juce::Rectangle<int> bounds, SurfaceRole rail)
{
    paintSurface (g, bounds.toFloat(), rail, 0.0f, 0.0f);

    const auto footer = rail == SurfaceRole::railFooter;
    g.setColour (currentTheme().colour (ColourRole::borderSubtle).withAlpha (footer ? 0.7f : 0.58f));
    // Roles other than railFooter get the line on their bottom row: y 0 and height 40 put it at
    // 39.
    g.fillRect (bounds.getX(), footer ? bounds.getY() : bounds.getBottom() - 1, bounds.getWidth(), 1);
}

void paintFocusOutline (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius)
{
    constexpr float thickness = 2.0f;
    g.setColour (currentTheme().colour (ColourRole::borderFocus));
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), cornerRadius, thickness);
}

void paintFocusRing (juce::Graphics& g, juce::Rectangle<float> control, float scale)
{
    constexpr float gap = 2.0f, thickness = focusRingReach - gap, corner = 4.0f;
    // Distance from the control's edge to the middle of the line: at scale 1 the path lies 3
    // outside and the line covers 2 to 4, ending at focusRingReach; at scale 2 it covers 4 to 8.
    // The corner radius grows by the same distance, which keeps the gap even round the corners.
    const auto middle = (gap + thickness / 2.0f) * scale;
    g.setColour (currentTheme().colour (ColourRole::borderFocus));
    g.drawRoundedRectangle (control.expanded (middle), corner * scale + middle, thickness * scale);
}
} // namespace varrin
