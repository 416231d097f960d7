#pragma once

// The five-pointed star that marks a favourite preset: filled when it is one, outlined when not.
// Drawn by the browser's result rows and its Favourite button.

#include <juce_graphics/juce_graphics.h>

namespace veskand::ui::widgets
{
// Outer radius 0.24 of the area's shorter side, inner radius 0.42 of that, first point up.
juce::Path starPath (juce::Rectangle<float> area);
void paintStar (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool filled);
} // namespace veskand::ui::widgets
