#pragma once

// The one painter of themed surfaces: a vertical gradient body with an optional highlight,
// outline and drop shadow, or a sunk-in well, drawn from the current theme's recipes.
// Message thread only (painting); no state.

#include "varrin/theme/Theme.h"

namespace varrin
{
// A radius or stroke that is not negative replaces the recipe's (callers pass -1 to keep it).
void paintSurface (juce::Graphics& g, juce::Rectangle<float> bounds, SurfaceRole role, float radius = -1.0f,
                   float stroke = -1.0f);
void paintSurface (juce::Graphics& g, juce::Rectangle<int> bounds, SurfaceRole role, float radius = -1.0f,
                   float stroke = -1.0f);

// A raised body in any fill colour, shaded like the surface that usually carries that fill;
// never shadowed or recessed.
void paintRoleSurface (juce::Graphics& g, juce::Rectangle<float> bounds, ColourRole fill, float radius,
                       ColourRole border, float stroke);

// A header or footer rail with its hairline on the edge that faces the content.
void paintRail (juce::Graphics& g, juce::Rectangle<int> bounds, SurfaceRole rail);

// The mark of the control that has the keys, the same on every control: a 2 px line in
// "border.focus" just inside the bounds, with the control's own corner radius.
void paintFocusOutline (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius);

// The ring around the control that has the keys, the same around every control: a line in
// "border.focus" that keeps a gap to the control's edge, so that no fill, selection border or on
// state of the control hides or imitates it. `control` is the control's bounds where the ring is
// painted, `scale` how many of those units one unit of the control is.
void paintFocusRing (juce::Graphics& g, juce::Rectangle<float> control, float scale);
// How far the ring reaches beyond the control's edge, in the control's units.
constexpr float focusRingReach = 4.0f;
} // namespace varrin
