#include "ui/widgets/FavouriteStar.h"

#include <cmath>

namespace veskand::ui::widgets
{
namespace
{
constexpr float outerRadius = 0.24f;   // of the shorter side
constexpr float innerRadius = 0.42f;   // of the outer radius
constexpr int points = 10;
constexpr float outlineWidth = 1.4f;
} // namespace

juce::Path starPath (juce::Rectangle<float> area)
{
    const auto r = std::min (area.getWidth(), area.getHeight()) * outerRadius;
    const auto centre = area.getCentre();
    juce::Path star;
    for (int k = 0; k < points; ++k)
    {
        const auto angle = (0.2f * (float) k - 0.5f) * juce::MathConstants<float>::pi;
        const auto distance = k % 2 == 0 ? r : innerRadius * r;
        const juce::Point<float> p { centre.x + distance * std::cos (angle), centre.y + distance * std::sin (angle) };
        if (k == 0)
            star.startNewSubPath (p);
        else
            star.lineTo (p);
    }
    star.closeSubPath();
    return star;
}

void paintStar (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool filled)
{
    const auto star = starPath (area);
    g.setColour (colour);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (outlineWidth));
}
} // namespace veskand::ui::widgets
