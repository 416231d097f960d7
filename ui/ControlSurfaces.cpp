/*
 * Turns a control kind into palette colours and paints the layered surface in them, and does the
 * same lookup for the three panel tiers. The tables hold pointers to palette entries, which are
 * read at each lookup. paintCanonicalSurface asks canonicalColours for its colours and runs
 * fillCanonicalSurface for the body, then again for the hover and press washes. Panel frames and
 * command buttons are different: they are handed copies of the colours, so after a theme change
 * they must be styled again.
 */
#include "ui/ControlSurfaces.h"

#include "ui/ThemePalette.h"
#include "varrin/widgets/KeyFocus.h"

#include <array>

namespace veskand::ui
{
namespace
{
using P = ThemePalette;

// Marks a table colour that keeps its own alpha. It is negative because 0 is a real alpha, fully
// transparent.
constexpr float keepAlpha = -1.0f;

// One kind of control: palette entries (read when painting, so a theme change shows at the
// next repaint), the alpha some fills are given, where the on mark goes and the corner radius.
struct VariantRow
{
    const char* text;
    const juce::Colour* fill;
    float fillAlpha;
    const juce::Colour* fillActive;
    float fillActiveAlpha;
    const juce::Colour* border;
    const juce::Colour* mark;
    bool insetMark;
    float cornerRadius;
};

// clang-format off
const std::array<VariantRow, 9> variantRows { {
    { "",            &P::controlButtonBg,   keepAlpha, &P::controlButtonBgActive,   keepAlpha, &P::controlButtonBorder,   &P::controlButtonMark,   false, 4.0f },
    { "choiceField", &P::controlDropdownBg, keepAlpha, &P::controlDropdownBgActive, keepAlpha, &P::controlDropdownBorder, &P::controlDropdownMark, true,  2.0f },
    { "stepper",     &P::bgSurface2,        0.74f,     &P::bgSurface2,              keepAlpha, &P::borderHair,            &P::controlBorderHover,  false, 2.0f },
    { "toggle",      &P::controlToggleBg,   keepAlpha, &P::controlToggleBgActive,   keepAlpha, &P::controlToggleBorder,   &P::controlToggleMark,   true,  4.0f },
    { "valueField",  &P::controlValueBg,    keepAlpha, &P::controlValueBgActive,    keepAlpha, &P::controlValueBorder,    &P::controlValueMark,    false, 2.0f },
    { "iconButton",  &P::bgSurface2,        0.72f,     &P::bgSurface2,              keepAlpha, &P::borderHair,            &P::controlBorderHover,  false, 2.0f },
    { "waveCell",    &P::bgSurface2,        keepAlpha, &P::accentSelection,         keepAlpha, &P::borderHair,            &P::textPrimary,         true,  2.0f },
    { "plotPanel",   &P::bgPanel,           keepAlpha, &P::bgPanel,                 keepAlpha, &P::borderHair,            &P::accentDisplay,       false, 4.0f },
    { "statusChip",  &P::bgSurface,         0.72f,     &P::bgSurface2,              0.86f,     &P::borderHair,            &P::accentPrimary,       true,  2.0f },
} };
// clang-format on

// Any other value: the generic control colours.
const VariantRow otherRow { "", &P::controlFill, keepAlpha, &P::controlFillActive, keepAlpha, &P::controlBorder,
                            &P::controlValue, false, 2.0f };

// The enum value is the row index, so the rows must stand in enum order: toggle is 3 and reads the
// fourth row. A new kind needs its row at the same place, or it and those after it take the wrong
// colours.
const VariantRow& rowOf (SurfaceVariant variant)
{
    const auto index = static_cast<int> (variant);
    return index >= 0 && index < (int) variantRows.size() ? variantRows[(size_t) index] : otherRow;
}

// The given alpha replaces the colour's own and does not scale it.
juce::Colour withAlphaIfGiven (juce::Colour colour, float alpha) { return alpha >= 0.0f ? colour.withAlpha (alpha) : colour; }

// Fields and chips sit flatter than buttons.
bool isFlatVariant (SurfaceVariant v)
{
    return v == SurfaceVariant::choiceField || v == SurfaceVariant::valueField || v == SurfaceVariant::statusChip;
}

// Half a pixel in, a 1 px stroke lies wholly inside the bounds: for a width of 100 the path runs
// from 0.5 to 99.5. Tiny bounds give a size of zero, not a negative one.
juce::Rectangle<float> hairlineInset (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f), juce::jmax (r.getHeight() - 1.0f, 0.0f) };
}

// clang-format off
struct TierRow
{
    const juce::Colour* fill;   float fillAlpha;
    const juce::Colour* border; float borderAlpha;
    float borderWidth, primaryAlpha, secondaryAlpha, mutedAlpha;
    const char* name;
};

// In the order tierRowOf indexes them; the names are also what applyHierarchyTier stores on a
// frame.
const std::array<TierRow, 3> tierRows { {
    { &P::bgSurface2, keepAlpha, &P::accentDisplay, 0.34f, 1.0f, 1.0f,  1.0f,  0.5f,  "primary" },
    { &P::bgSurface,  keepAlpha, &P::borderHair,    0.54f, 1.0f, 0.88f, 0.92f, 0.42f, "secondary" },
    { &P::bgSurface,  0.58f,     &P::borderHair,    0.28f, 1.0f, 0.7f,  0.76f, 0.36f, "utility" },
} };
// clang-format on

const TierRow& tierRowOf (HierarchyTier tier)
{
    switch (tier)
    {
        case HierarchyTier::primary: return tierRows[0];
        case HierarchyTier::utility: return tierRows[2];
        case HierarchyTier::secondary: break;
    }
    return tierRows[1];
}
} // namespace

juce::String surfaceVariantText (SurfaceVariant variant) { return rowOf (variant).text; }

// A plain button leaves no trace on the component, so surfaceVariantOf later answers with its
// caller's fallback for it.
void setSurfaceVariant (juce::Component& component, SurfaceVariant variant)
{
    const auto text = surfaceVariantText (variant);
    if (text.isEmpty())
        component.getProperties().remove (surfaceVariantProperty);
    else
        component.getProperties().set (surfaceVariantProperty, text);
}

SurfaceVariant surfaceVariantOf (const juce::Component& component, SurfaceVariant fallback)
{
    const auto* value = component.getProperties().getVarPointer (surfaceVariantProperty);
    if (value == nullptr)
        return fallback;
    const auto text = value->toString();
    // Starts after the plain row, whose text is empty, so an empty property gives the fallback
    // too. The index found is cast straight back to the kind, which again relies on the rows'
    // order.
    for (size_t i = 1; i < variantRows.size(); ++i)
        if (text == variantRows[i].text)
            return static_cast<SurfaceVariant> (i);
    return fallback;
}

CanonicalColours canonicalColours (SurfaceVariant variant)
{
    const auto& row = rowOf (variant);
    return { withAlphaIfGiven (*row.fill, row.fillAlpha), withAlphaIfGiven (*row.fillActive, row.fillActiveAlpha),
             *row.border, *row.mark, row.insetMark, row.cornerRadius };
}

// Shades from a lighter top to a darker bottom. A plain button is lifted by 0.058 and darkened by
// 0.12; when on, that becomes 0.088 and 0.084, so it looks brighter. Pressing swaps the two ends,
// as if the surface were pushed in.
void fillCanonicalSurface (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, juce::Colour c, bool down,
                           bool on, bool enabled, SurfaceVariant variant)
{
    const auto flat = isFlatVariant (variant);
    const auto lift = flat ? 0.032f : 0.058f;
    auto shade = flat ? 0.072f : 0.12f;

    auto top = c.brighter (on ? lift + 0.03f : lift);
    if (on)
        shade *= 0.7f;
    auto bottom = c.darker (shade);
    if (down)
        std::swap (top, bottom);
    if (! enabled)
    {
        top = top.withMultipliedAlpha (0.76f);
        bottom = bottom.withMultipliedAlpha (0.76f);
    }

    juce::ColourGradient body (top, r.getCentreX(), r.getY(), bottom, r.getCentreX(), r.getBottom(), false);
    // The colour itself sits just above the middle, where a press leaves it.
    body.addColour (0.48, c);
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, cornerRadius);
}

void paintFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    g.setColour (P::borderFocus);
    g.drawRoundedRectangle (hairlineInset (r), cornerRadius, 2.0f);
}

// With 200 px of rows in view of 800 and an offset of 300, the thumb is 200 * 200 / 800 = 50 long
// and sits halfway down its 150 px of play, at 75. The early return also keeps both divisors above
// zero.
void paintScrollCue (juce::Graphics& g, juce::Rectangle<int> rows, int scrollOffset, int contentHeight, int gutterX)
{
    constexpr float thumbWidth = 3.0f, minimumThumb = 16.0f, trackAlpha = 0.18f, thumbAlpha = 0.55f;
    const auto h = (float) rows.getHeight();
    if (rows.isEmpty() || contentHeight <= rows.getHeight())
        return;
    const juce::Rectangle<float> track ((float) gutterX, (float) rows.getY(), thumbWidth, h);
    g.setColour (P::borderHair.withAlpha (trackAlpha));
    g.fillRoundedRectangle (track, thumbWidth / 2.0f);
    const auto length = juce::jmax (minimumThumb, h * h / (float) contentHeight);
    const auto travel = (float) (contentHeight - rows.getHeight());
    // Limited, so an offset past either end of the list leaves the thumb at that end.
    const auto top = (h - length) * juce::jlimit (0.0f, 1.0f, (float) scrollOffset / travel);
    g.setColour (P::textTertiary.withAlpha (thumbAlpha));
    g.fillRoundedRectangle (track.withY (track.getY() + top).withHeight (length), thumbWidth / 2.0f);
}

// The order of the layers matters: the washes tint the edge lines and the mark as well as the
// body, the disabled veil dims all of that, and the outline or ring comes last so that nothing
// covers it.
void paintCanonicalSurface (juce::Graphics& g, juce::Rectangle<float> r, bool over, bool down, bool on, bool focused,
                            bool enabled, SurfaceVariant variant)
{
    const auto c = canonicalColours (variant);
    const auto radius = c.cornerRadius;

    fillCanonicalSurface (g, r, radius, on ? c.fillActive : c.fill, down, on, enabled, variant);

    // light top line, dark bottom line
    g.setColour (c.border.withAlpha (enabled ? 0.58f : 0.22f));
    g.fillRoundedRectangle (r.withHeight (1.0f), radius);
    g.setColour (P::bgGround.withAlpha (enabled ? 0.24f : 0.12f));
    g.fillRoundedRectangle (r.withY (r.getBottom() - 1.0f).withHeight (1.0f), radius);

    if (on)
    {
        // The outline drawn last covers the top pixel row. An inset mark starts one pixel lower
        // and keeps its 2 px clear of it; the other kind lies partly under it.
        g.setColour (c.mark);
        if (c.insetMark)
            g.fillRect (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f), 2.0f);
        else
            g.fillRect (r.getX(), r.getY(), r.getWidth(), 2.0f);
    }

    // A pressed button under the mouse gets both washes, and the hover wash is then turned over
    // like the body.
    if (over)
        fillCanonicalSurface (g, r, radius, P::hoverWash, down, on, enabled, variant);
    if (down)
        fillCanonicalSurface (g, r, radius, P::pressShade, true, on, enabled, variant);
    if (! enabled)
    {
        g.setColour (P::disabledVeil);
        g.fillRoundedRectangle (r, radius);
    }

    // The ring takes the outline's place and is not dimmed on a disabled control.
    if (focused)
    {
        paintFocusRing (g, r, radius);
        return;
    }
    g.setColour (enabled ? c.border : c.border.withAlpha (0.28f));
    g.drawRoundedRectangle (hairlineInset (r), radius, 1.0f);
}

HierarchyTierStyle hierarchyTierStyle (HierarchyTier tier)
{
    const auto& row = tierRowOf (tier);
    return { withAlphaIfGiven (*row.fill, row.fillAlpha),
             withAlphaIfGiven (*row.border, row.borderAlpha),
             row.borderWidth,
             row.primaryAlpha,
             row.secondaryAlpha,
             row.mutedAlpha };
}

juce::String hierarchyTierName (HierarchyTier tier) { return tierRowOf (tier).name; }

// The frame gets only fill and border; the three content alphas are left to whoever draws on it.
void applyHierarchyTier (varrin::widgets::SectionFrame& frame, HierarchyTier tier)
{
    frame.getProperties().set (veskandHierarchyTier, hierarchyTierName (tier));
    const auto style = hierarchyTierStyle (tier);
    frame.setFillColour (style.fill);
    frame.setBorderColour (style.border);
    frame.setBorderWidth (style.borderWidth);
}
void styleCommandButton (juce::TextButton& b)
{
    // This text is in no table row, so surfaceVariantOf gives its fallback for such a button.
    b.getProperties().set (surfaceVariantProperty, "commandButton");
    b.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    b.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    b.setColour (juce::TextButton::textColourOffId, ThemePalette::textSecondary);
    b.setColour (juce::TextButton::textColourOnId, ThemePalette::textPrimary);
    // The colours set above are copies that a theme change does not reach; these names record
    // which palette roles they came from.
    b.getProperties().set (themeProperty::buttonText, "text.secondary");
    b.getProperties().set (themeProperty::buttonTextOn, "text.primary");
    // JUCE's LookAndFeel_V4 outlines text buttons in the combo box outline colour, hence this id
    // on a button.
    b.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    b.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    varrin::widgets::keepKeysOnClick (b);
}
} // namespace veskand::ui
