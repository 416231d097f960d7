/*
 * Paints a rounded panel with an optional outline and keeps the look it is drawn with. Setters
 * compare before storing, the numeric ones after raising negatives to zero, so a call that changes
 * nothing causes no repaint; paint then hands the stored values to paintFrame. Padding is not
 * painted: it shapes getContentBounds, from which subclasses place their children.
 */
#include "varrin/widgets/SectionFrame.h"

namespace varrin::widgets
{
namespace
{
// Radius and outline changes smaller than this are layout noise, not a new look.
constexpr float sizeTolerance = 0.001f;
} // namespace

void paintFrame (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour border, float radius,
                 float borderWidth)
{
    const auto b = bounds.toFloat();
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;

    g.setColour (fill);
    g.fillRoundedRectangle (b, radius);

    if (borderWidth > 0.0f && ! border.isTransparent())
    {
        // Half a pixel in whatever the width: a hairline lands on whole pixels, a thicker line
        // grows inwards and outwards alike.
        g.setColour (border);
        // For bounds of 100 x 40 at 0, 0 the path starts at 0.5, 0.5 and measures 99 x 39, so a 1
        // px line fills exactly the outermost pixels.
        g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                juce::jmax (0.0f, b.getHeight() - 1.0f), radius, borderWidth);
    }
}

SectionFrame::SectionFrame()
    : fillColour (currentTheme().colour (ColourRole::surfaceRaised)),
      borderColour (currentTheme().colour (ColourRole::borderSubtle))
{
    // The frame itself takes no clicks but its children do; a click between them goes to whatever
    // lies behind.
    setInterceptsMouseClicks (false, true);
}

SectionFrame::~SectionFrame() = default;

juce::Rectangle<int> SectionFrame::getContentBounds() const
{
    const auto b = getLocalBounds();
    // With padding 12, a 100 x 20 frame gives 76 x 0 at 12, 12, not a height of -4.
    return { b.getX() + padding, b.getY() + padding, juce::jmax (0, b.getWidth() - 2 * padding),
             juce::jmax (0, b.getHeight() - 2 * padding) };
}

void SectionFrame::setFillColour (juce::Colour colour)
{
    if (colour != fillColour)
    {
        fillColour = colour;
        repaint();
    }
}

void SectionFrame::setBorderColour (juce::Colour colour)
{
    if (colour != borderColour)
    {
        borderColour = colour;
        repaint();
    }
}

void SectionFrame::setFillRole (ColourRole role)
{
    setFillColour (currentTheme().colour (role));
}

void SectionFrame::setBorderRole (ColourRole role)
{
    setBorderColour (currentTheme().colour (role));
}

void SectionFrame::setCornerRadius (float radius)
{
    radius = juce::jmax (0.0f, radius);
    // A skipped call leaves the stored radius alone, so tiny steps in one direction still take
    // effect once they add up to the tolerance.
    if (std::abs (radius - cornerRadius) < sizeTolerance)
        return;
    cornerRadius = radius;
    repaint();
}

void SectionFrame::setBorderWidth (float width)
{
    width = juce::jmax (0.0f, width);
    if (std::abs (width - borderWidth) < sizeTolerance)
        return;
    borderWidth = width;
    repaint();
}

void SectionFrame::setPadding (int newPadding)
{
    newPadding = juce::jmax (0, newPadding);
    if (newPadding == padding)
        return;
    padding = newPadding;
    // The component's size has not changed, so JUCE would not call this; without it subclasses
    // would keep their children at the old padding.
    resized();
    repaint();
}

void SectionFrame::paint (juce::Graphics& g)
{
    paintFrame (g, getLocalBounds(), fillColour, borderColour, cornerRadius, borderWidth);
}

void SectionFrame::resized() {}
} // namespace varrin::widgets
