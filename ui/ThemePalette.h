#pragma once

// SEAM: the few palette entries the editor shell paints with, at their dark start-up values,
// until the full editor palette lands in this file.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui
{
struct ThemePalette
{
    static inline juce::Colour bgGround { 0xff030d0a }, bgPanel { 0xff020604 };
    static inline juce::Colour borderHair { 0xff487784 };
    static inline juce::Colour textPrimary { 0xfff7f5dd }, textTertiary { 0xff89a9ad };
    static inline juce::Colour gridBlock { 0xff7cd8ff }, gridCell { 0xfff552b5 }, gridArea { 0xffffd5b1 }, gridLabel { 0xfff2f4e8 };
};
} // namespace veskand::ui
