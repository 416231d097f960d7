#pragma once

// The one look of every button, field and chip the editor draws itself: a graded body, a light
// top line, a dark bottom line, state overlays and a hairline outline or focus ring, in the
// colours of one of nine control kinds. Also the three emphasis tiers of the editor's panels.
// Colours are read from the palette at every paint. Message thread only.

#include "varrin/widgets/SectionFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui
{
enum class SurfaceVariant : int32_t
{
    plainButton = 0,
    choiceField,
    stepper,
    toggle,
    valueField,
    iconButton,
    waveCell,
    plotPanel,
    statusChip
};

// A component names its kind in this property ("choiceField", "toggle"...; plain buttons carry none).
inline const juce::Identifier surfaceVariantProperty { "veskand.surfaceVariant" };

// The property text of a kind; empty for plain buttons and values outside the table.
juce::String surfaceVariantText (SurfaceVariant variant);
// Writes the kind's property text (removes the property for a plain button).
void setSurfaceVariant (juce::Component& component, SurfaceVariant variant);
// The kind whose text equals the property exactly; the fallback for anything else.
SurfaceVariant surfaceVariantOf (const juce::Component& component, SurfaceVariant fallback);

struct CanonicalColours
{
    juce::Colour fill, fillActive, border, mark;
    bool insetMark = false;   // the on mark sits inside the outline instead of on the top edge
    float cornerRadius = 2.0f;
};

// The kind's colours from the current palette; values outside the table get the generic control colours.
CanonicalColours canonicalColours (SurfaceVariant variant);

void paintCanonicalSurface (juce::Graphics& g, juce::Rectangle<float> bounds, bool over, bool down, bool on,
                            bool focused, bool enabled, SurfaceVariant variant);
// The graded body alone, in any colour: also the hover and press washes.
void fillCanonicalSurface (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour colour,
                           bool down, bool on, bool enabled, SurfaceVariant variant);
void paintFocusRing (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius);
// A text-only command button drawn by the editor's look-and-feel: no body and no outline, its text
// brightening when on; like every button of the editor, a click leaves the keys where they were.
void styleCommandButton (juce::TextButton& button);
// Where a list that scrolls by the wheel stands: a thin thumb in the gutter right of its rows
// (gutterX), as long and as far down the rows' height as the rows in view are of the whole list.
// Nothing when every row is in view.
void paintScrollCue (juce::Graphics& g, juce::Rectangle<int> rows, int scrollOffset, int contentHeight, int gutterX);

enum class HierarchyTier : int32_t
{
    primary = 0,
    secondary = 1,
    utility = 2
};

// How a tier fills and outlines its frame, and how strongly cards show their content on it:
// main content at primaryAlpha, secondary content at secondaryAlpha, both at mutedAlpha while
// the card's sound source is silent.
struct HierarchyTierStyle
{
    juce::Colour fill;
    juce::Colour border;
    float borderWidth = 1.0f;
    float primaryAlpha = 1.0f;
    float secondaryAlpha = 1.0f;
    float mutedAlpha = 1.0f;
};

// The property that keeps a frame's tier name ("primary", "secondary", "utility") so a theme
// change can apply it again.
inline const juce::Identifier veskandHierarchyTier { "veskandHierarchyTier" };

// From the current palette; any value but primary and utility reads as secondary.
HierarchyTierStyle hierarchyTierStyle (HierarchyTier tier);
inline HierarchyTierStyle hierarchyTierStyle (int tier) { return hierarchyTierStyle (static_cast<HierarchyTier> (tier)); }

// "primary", "secondary" or "utility" (any value but 0 and 2 is secondary).
juce::String hierarchyTierName (HierarchyTier tier);

// Records the tier on the frame and gives it the tier's fill, border colour and border width.
void applyHierarchyTier (varrin::widgets::SectionFrame& frame, HierarchyTier tier);
inline void applyHierarchyTier (varrin::widgets::SectionFrame& frame, int tier)
{
    applyHierarchyTier (frame, static_cast<HierarchyTier> (tier));
}
} // namespace veskand::ui
