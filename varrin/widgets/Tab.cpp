/*
 * Draws a toggle button whose look is worked out afresh on each paint from the toggle state, the
 * variant and the hover and press flags. The constructor makes clicks flip the toggle state, and
 * setVariant asks for a repaint only on a real change. Painting goes from surface to outline, top
 * strip, text and focus outline, so later layers cover earlier ones.
 */
#include "varrin/widgets/Tab.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/KeyFocus.h"

namespace varrin::widgets
{
namespace
{
constexpr int textSideInset = 4;
} // namespace

Tab::Tab (juce::String name) : juce::Button (name)
{
    setButtonText (name);
    setClickingTogglesState (true);
    setSize (96, 44);
    setWantsKeyboardFocus (true);
    keepKeysOnClick (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Accessibility title, set apart from the caption: a later setButtonText leaves it as it is.
    setTitle (name);
}

Tab::~Tab() = default;

void Tab::setVariant (int newVariant)
{
    if (newVariant == variant)
        return;
    variant = newVariant;
    repaint();
}

void Tab::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = currentTheme();
    const auto on = getToggleState();
    // Any variant value other than danger paints as normal.
    const auto isDanger = variant == danger;
    const auto b = getLocalBounds().toFloat();

    auto surface = on ? SurfaceRole::surfaceControlActive : SurfaceRole::controlToggle;
    ColourRole border, textRole;
    if (! isDanger)
    {
        border = (highlighted || down) ? ColourRole::accentDisplay : ColourRole::borderSubtle;
        textRole = on ? ColourRole::textPrimary : ColourRole::textMuted;
    }
    else if (down)
    {
        // Replaces the surface picked from the toggle state, so a pressed danger tab has the same
        // surface on or off.
        surface = SurfaceRole::controlCommand;
        border = ColourRole::semanticError;
        textRole = ColourRole::textPrimary;
    }
    else if (highlighted)
    {
        border = ColourRole::semanticError;
        textRole = ColourRole::semanticError;
    }
    else
    {
        border = ColourRole::borderSubtle;
        textRole = ColourRole::textMuted;
    }

    paintSurface (g, b, surface, 2.0f, (on || isDanger || highlighted) ? 1.0f : -1.0f);

    if (isDanger || highlighted)
    {
        g.setColour (theme.colour (border));
        // The half-pixel inset keeps the 1 px stroke inside the bounds: 96 wide runs from 0.5 to
        // 95.5.
        g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                juce::jmax (0.0f, b.getHeight() - 1.0f), 2.0f, 1.0f);
    }

    if (on)
    {
        g.setColour (theme.colour (isDanger ? ColourRole::semanticError : ColourRole::accentPrimary));
        g.fillRect (b.getX(), b.getY(), b.getWidth(), juce::jmin (2.0f, b.getHeight()));
    }

    // a word narrowed to fit a small tab still keeps clear of the tab's outline
    const auto textArea = getLocalBounds().reduced (juce::jmin (textSideInset, getWidth() / 4), 0);
    drawStyledText (g, TextStyle::button, getButtonText(), textArea, theme.colour (textRole), juce::Justification::centred);

    if (hasKeyboardFocus (false))
        paintFocusOutline (g, b, 2.0f);
}
} // namespace varrin::widgets
