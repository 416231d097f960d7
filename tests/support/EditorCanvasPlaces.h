#pragma once

// Where the editor's controls lie on its design canvas (1332 x 878 at scale 1), for the host tests:
// a host reaches the plug-in's controls only through the screen, so they press these places with
// a real pointer. A ui test holds every place against the editor's own layout and names the
// control it finds there, so a control that moves fails that test first, by name.

#include <juce_graphics/juce_graphics.h>

namespace veskand::test::canvas
{
constexpr int width = 1332, height = 878;

// the footer at (24, 758): its page buttons 92 wide every 104 from 20 in, its source chips from
// 762 in (LFO 1 the first, 64 wide), both rows 41 down and 44 high
inline juce::Point<float> pageButton (int page) { return { 24.0f + 20 + 104 * page + 46, 758.0f + 41 + 22 }; }
inline const juce::Point<float> lfo1Chip { 24 + 762 + 32, 758 + 41 + 22 };

// the header at (24, 24), its 44-unit row 19 down: the menu button at 160, the navigator's browse
// button the last 96 units of the navigator at 216..636, the output meter 16 wide at 1268
inline const juce::Point<float> menuButton { 24 + 160 + 22, 24 + 19 + 22 };
inline const juce::Point<float> browseButton { 24 + 636 - 48, 24 + 19 + 22 };
inline const juce::Rectangle<int> outputMeter { 24 + 1252, 24 + 19, 16, 44 };

// The Sound page's workspace at (24, 114): the Drive card at (864, 324) in it with its amount
// knob's 44-unit face at (134, 200); the Filter card at (0, 324) with its cutoff knob's face at
// (68, 200). Faces are pressed in their middle: a modulated knob's ring edits the route's depth.
inline const juce::Point<float> driveAmountKnob { 24 + 864 + 134 + 22, 114 + 324 + 200 + 22 };
inline const juce::Point<float> cutoffKnob { 24 + 68 + 22, 114 + 324 + 200 + 22 };
inline const juce::Rectangle<int> workspace { 24, 114, 1284, 636 };

// The settings panel at (888, 114), 16 in: its scale tabs (0.75, 1, 1.25, 1.5) 94 wide every 98,
// in the 44-unit row 150 down.
inline juce::Point<float> scaleTab (int index) { return { 888.0f + 16 + 98 * index + 47, 114.0f + 150 + 22 }; }
} // namespace veskand::test::canvas
