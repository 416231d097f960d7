/*
 * Draws an icon-only button and a chip with text, an optional icon and, as a toggle, a small
 * switch. Painting lays the shared surface down first and puts the content on top, in a colour
 * that contentColour picks from the button's state at that moment. The chip works out its layout
 * anew whenever it paints, so nothing stored has to be brought up to date when its text, icon or
 * bounds change.
 */
#include "ui/CanonicalButtons.h"

#include "ui/ThemePalette.h"
#include "varrin/widgets/KeyFocus.h"

#include <cmath>

namespace veskand::ui::primitives::canonical
{
namespace
{
using P = ThemePalette;

// the toggle chip's switch, left of its text
constexpr float switchInsetX = 5.0f;
constexpr float switchTrackWidth = 14.0f, switchTrackHeight = 7.0f;
constexpr float switchKnobDiameter = 5.0f;
// Knob centres, measured from the track's left edge: the 5 px knob spans 1 to 6 when off and 8 to
// 13 when on, which leaves 1 px of the 14 px track at the near end.
constexpr float switchKnobOffX = 3.5f, switchKnobOnX = 10.5f;
constexpr int switchTextInset = 16;

constexpr int iconTextGap = 8;

// Text and icons share one colour rule on both buttons.
juce::Colour contentColour (const juce::Button& b, bool over)
{
    // The order sets the priority: a disabled button looks disabled even when on, and an on button
    // ignores hover.
    if (! b.isEnabled())
        return P::textDisabled;
    if (b.getToggleState())
        return P::accentPrimaryText;
    return over ? P::textPrimary : P::textSecondary;
}

// Rounds down below zero too, where integer division would round towards zero: -3 gives -2, not
// -1.
int floorHalf (int value) { return (int) std::floor (value / 2.0); }
} // namespace

IconButton::IconButton (const juce::String& name, IconPainter painter, SurfaceVariant v)
    : juce::Button (name), iconPainter (std::move (painter)), variant (v)
{
    setWantsKeyboardFocus (true);
    varrin::widgets::keepKeysOnClick (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::~IconButton() = default;

void IconButton::setIconPainter (IconPainter painter)
{
    iconPainter = std::move (painter);
    repaint();
}

juce::Colour IconButton::iconColour (bool over) const { return contentColour (*this, over); }

void IconButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto r = getLocalBounds().toFloat();
    paintCanonicalSurface (g, r, over, down, getToggleState(), hasKeyboardFocus (false), isEnabled(), variant);
    if (iconPainter)
        iconPainter (g, r, iconColour (over));
}

// The font is taken from the role once, here, and serves both measuring and drawing, so the two
// agree.
LabeledChipButton::LabeledChipButton (const juce::String& buttonText, FontRole r, SurfaceVariant v)
    : juce::Button (buttonText), role (r), variant (v), font (fontForRole (r))
{
    setButtonText (buttonText);
    setWantsKeyboardFocus (true);
    varrin::widgets::keepKeysOnClick (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

LabeledChipButton::~LabeledChipButton() = default;

void LabeledChipButton::setIcon (const IconPainter& painter, int sizePx)
{
    if (&painter != &iconPainter)
        iconPainter = painter;
    iconSize = sizePx;
    repaint();
}

juce::Colour LabeledChipButton::textColour (bool over) const { return contentColour (*this, over); }

juce::Rectangle<int> LabeledChipButton::textArea() const
{
    auto area = getLocalBounds();
    if (variant == SurfaceVariant::toggle)
        area.removeFromLeft (juce::jmin (area.getWidth(), switchTextInset));
    return area;
}

// Centres icon, gap and text as one group. With a 16 px icon and 40 px of text, a plain chip of
// 100 x 24 has a total of 64, so the icon starts at x 18, y 4 and the text runs from 42 to 82. At
// a width of 50 the icon starts at 0 and the text keeps 26 px from x 24.
LabeledChipButton::ContentLayout LabeledChipButton::contentLayout() const
{
    const auto area = textArea();
    if (! iconPainter)
        return { {}, area.toFloat() };

    // The icon keeps its size and the text gives way when the chip is too narrow for both.
    const auto caption = applyRoleCase (role, getButtonText());
    // Rounded up, so that a lost fraction of a pixel does not shorten the text to an ellipsis.
    const auto tw = (int) std::ceil (font.getStringWidthFloat (caption));
    const auto s = juce::jmax (iconSize, 0);
    const auto gap = (s >= 1 && tw >= 1) ? iconTextGap : 0;
    const auto total = juce::jmin (tw + s + gap, getWidth());
    const auto left = area.getX() + floorHalf (area.getWidth() - total);
    const auto iconPart = juce::jmin (total, s);
    const auto textGap = juce::jmin (gap, total - iconPart);

    ContentLayout layout;
    // The square keeps its full size even when its share of the width is smaller: a plain chip 12
    // px wide puts a 16 px icon at x -2, still centred, and leaves the text no width.
    layout.icon = { (float) (left + floorHalf (iconPart - s)), (float) floorHalf (getHeight() - s), (float) s, (float) s };
    layout.text = { (float) (left + iconPart + textGap), 0.0f, (float) (total - iconPart - textGap), (float) getHeight() };
    return layout;
}

void LabeledChipButton::paintSwitch (juce::Graphics& g, juce::Rectangle<float> r, bool over) const
{
    const auto on = getToggleState();
    const auto cx = r.getX() + switchInsetX;
    const auto cy = r.getY() + r.getHeight() / 2.0f;

    g.setColour (on ? P::controlToggleMark.withAlpha (0.82f) : P::controlToggleBorder.withAlpha (over ? 0.54f : 0.36f));
    g.fillRoundedRectangle (cx, cy - switchTrackHeight / 2.0f, switchTrackWidth, switchTrackHeight, switchTrackHeight / 2.0f);

    const auto knobX = cx + (on ? switchKnobOnX : switchKnobOffX);
    g.setColour (P::textPrimary.withAlpha (on ? 0.86f : 0.46f));
    g.fillEllipse (juce::Rectangle<float> (switchKnobDiameter, switchKnobDiameter).withCentre ({ knobX, cy }));
}

void LabeledChipButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto r = getLocalBounds().toFloat();
    const auto caption = applyRoleCase (role, getButtonText());
    paintCanonicalSurface (g, r, over, down, getToggleState(), hasKeyboardFocus (false), isEnabled(), variant);

    if (variant == SurfaceVariant::toggle)
        paintSwitch (g, r, over);

    const auto colour = textColour (over);
    const auto layout = contentLayout();
    g.setFont (font);
    if (iconPainter)
    {
        iconPainter (g, layout.icon, colour);
        g.setColour (colour);
        g.drawText (caption, layout.text, juce::Justification::centredLeft, true);
        return;
    }
    g.setColour (colour);
    g.drawText (caption, layout.text, juce::Justification::centred, true);
}
} // namespace veskand::ui::primitives::canonical
