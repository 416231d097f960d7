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
// coordinates, kept inside the parent). Its font narrows as far as it takes to show the whole text
// (as the controls draw their values), and only a longer text scrolls. The caller owns it and may
// destroy it from inside its own callbacks.
std::unique_ptr<juce::TextEditor> begin (juce::Component& parent, juce::Rectangle<int> bounds, Config config);
} // namespace inline_value_editor

// A typed value with an optional unit ("2.5 kHz", "-6 dB", "150ms", "50%", "3k", the typographic
// minus, a decimal comma: "1,5k", commas between thousands: "1,000,000"), clamped into
// minimum..maximum; nothing when the text holds no finite number, or a comma that leaves the
// number in doubt ("2,500", "1,,5", "1.2,5"; see varrin/text/WrittenNumber.h). The shown
// silence of a level, "\u2212\u221e dB", is the minimum. Times are read into seconds, or into the
// unit of a value that holds a fraction of them (secondsPerUnit 0.001: milliseconds).
std::optional<double> parseValueText (const juce::String& text, double minimum, double maximum, double secondsPerUnit = 1.0);

// The secondsPerUnit of a value whose parameter carries that unit label: 0.001 for "ms", else 1.
double secondsPerUnitOfLabel (const juce::String& unitLabel);

// What was typed into a field that opened with `shown`, the control's own text, as the musician
// means it. A number without a unit is in the unit shown: "25" over "0 %" is "25%", over "200ms"
// "25ms", over "8.0 s" "25s"; a bare frequency stays hertz ("2500" over "2.5 kHz" is "2500Hz").
// Over a note name a note name is its MIDI note ("A3" over "C4" is "57"). Anything else comes back
// as it was typed, for parseValueText.
juce::String typedInShownUnit (const juce::String& typed, const juce::String& shown);

// Removes a case-sensitive suffix (UTF-8, counted in characters) from the end of text.
bool stripUnitSuffix (juce::String& text, const char* suffix);
} // namespace varrin::widgets
