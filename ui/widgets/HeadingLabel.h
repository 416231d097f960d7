#pragma once

// The one way the Matrix, Macros and Fx pages style their headings and captions: a label that
// takes no clicks, in a font and a palette colour whose role it records, so a theme change can
// colour it again. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui::widgets
{
void styleHeadingLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour);
} // namespace veskand::ui::widgets
