#pragma once

// Typing a value in place: a small themed single-line editor opened over a control, and the one
// unit-aware parser that turns what was typed into a number. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace varrin::widgets
{
namespace inline_value_editor
{
struct Config
{
    juce::String text;                                     // selected when the editor opens
    juce::Font font;                                       // callers pass the font of TextStyle 5
    int justification = juce::Justification::centred;
    juce::Colour textColour;
    bool useTextColour = false;                            // else the theme's text.primary
    juce::Colour highlightColour;
    bool useHighlightColour = false;                       // else accent.primary at alpha 0.35
    juce::Colour backgroundColour { juce::Colours::transparentBlack };
    juce::Colour outlineColour { juce::Colours::transparentBlack };
    juce::Colour focusedOutlineColour { juce::Colours::transparentBlack };
    juce::BorderSize<int> border { 0, 0, 0, 0 };
    int leftIndent = 0;
    int topIndent = 0;
    std::function<void (const juce::String&)> onCommit;    // Return, or the keys going to another component of the window
    std::function<void()> onCancel;                        // Escape
};

// Creates, shows and focuses the editor as the topmost child of parent over bounds (parent
// coordinates). The caller owns it and may destroy it from inside its own callbacks.
std::unique_ptr<juce::TextEditor> begin (juce::Component& parent, juce::Rectangle<int> bounds, Config config);
} // namespace inline_value_editor

// A typed value with an optional unit ("2.5 kHz", "-6 dB", "150ms", "50%", "3k", the typographic
// minus), clamped into minimum..maximum; nothing when the text holds no finite number. The shown
// silence of a level, "\u2212\u221e dB", is the minimum.
std::optional<double> parseValueText (const juce::String& text, double minimum, double maximum);

// Removes a case-sensitive suffix (UTF-8, counted in characters) from the end of text.
bool stripUnitSuffix (juce::String& text, const char* suffix);
} // namespace varrin::widgets
