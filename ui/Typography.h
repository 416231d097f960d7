#pragma once

// SEAM: the two text roles the editor shell draws with, set in the library's matching styles,
// until the editor's role table lands in this file.

#include "varrin/theme/Typography.h"

namespace veskand::ui
{
enum class FontRole : int32_t
{
    button = 7,
    smallCaps = 8
};

inline void drawRoleText (juce::Graphics& g, FontRole role, const juce::String& text, juce::Rectangle<int> area,
                          juce::Colour colour, juce::Justification justification)
{
    varrin::drawStyledText (g, role == FontRole::button ? varrin::TextStyle::button : varrin::TextStyle::smallCaps, text,
                            area, colour, justification);
}
} // namespace veskand::ui
