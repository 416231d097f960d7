#include "varrin/widgets/InlineValueEditor.h"

#include "varrin/theme/Theme.h"
#include "varrin/widgets/KeyFocus.h"

#include <array>
#include <cmath>
#include <limits>

namespace varrin::widgets
{
namespace inline_value_editor
{
std::unique_ptr<juce::TextEditor> begin (juce::Component& parent, juce::Rectangle<int> bounds, Config config)
{
    const auto& theme = currentTheme();

    auto editor = std::make_unique<juce::TextEditor> (juce::String(), static_cast<juce::juce_wchar> (0));
    editor->setMultiLine (false);
    editor->setReturnKeyStartsNewLine (false);
    editor->setEscapeAndReturnKeysConsumed (true);

    editor->setBorder (config.border);
    editor->setIndents (config.leftIndent, config.topIndent);
    editor->setJustification (juce::Justification (config.justification));
    editor->setFont (config.font);

    const auto text = config.useTextColour ? config.textColour : theme.colour (ColourRole::textPrimary);
    const auto highlight = config.useHighlightColour ? config.highlightColour
                                                     : theme.colour (ColourRole::accentPrimary).withAlpha (0.35f);
    editor->setColour (juce::TextEditor::backgroundColourId, config.backgroundColour);
    editor->setColour (juce::TextEditor::outlineColourId, config.outlineColour);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, config.focusedOutlineColour);
    editor->setColour (juce::TextEditor::textColourId, text);
    editor->setColour (juce::TextEditor::highlightedTextColourId, text);
    editor->setColour (juce::CaretComponent::caretColourId, text);
    editor->setColour (juce::TextEditor::highlightColourId, highlight);

    editor->setText (config.text, false);
    editor->selectAll();

    parent.addAndMakeVisible (*editor);
    editor->toFront (false);
    editor->setBounds (bounds);

    // The owner destroys the editor from these callbacks, so each calls a copy of its function that
    // lives on the stack, and nothing of the editor is touched once it has run.
    auto* raw = editor.get();
    const auto commit = [raw, fn = config.onCommit]
    {
        if (fn)
        {
            auto call = fn;
            call (raw->getText());
        }
    };
    editor->onReturnKey = commit;
    // a window that lost the focus gives the keys back to the field when it gets it again
    editor->onFocusLost = [raw, commit]
    {
        if (keysWentElsewhereInWindow (*raw))
            commit();
    };
    editor->onEscapeKey = [fn = config.onCancel]
    {
        if (fn)
        {
            auto call = fn;
            call();
        }
    };

    // Focus needs a component on screen; a parent that is not showing (painting into an image,
    // a parent not yet on the desktop) simply gets an unfocused editor.
    if (editor->isShowing())
        editor->grabKeyboardFocus();
    return editor;
}
} // namespace inline_value_editor

bool stripUnitSuffix (juce::String& text, const char* suffix)
{
    const auto unit = juce::String (juce::CharPointer_UTF8 (suffix));
    if (unit.isEmpty() || ! text.endsWith (unit))
        return false;
    text = text.dropLastCharacters (unit.length());
    return true;
}

std::optional<double> parseValueText (const juce::String& text, double minimum, double maximum)
{
    auto s = text.trim().toLowerCase();
    s = s.replace (juce::String::charToString (static_cast<juce::juce_wchar> (0x2212)), "-");
    s = s.removeCharacters (" \t\r\n");
    if (s.isEmpty())
        return std::nullopt;

    struct Unit
    {
        const char* suffix;
        double multiplier;
    };
    static constexpr std::array<Unit, 9> units { { { "khz", 1000.0 },
                                                   { "hz", 1.0 },
                                                   { "db", 1.0 },
                                                   { "cents", 1.0 },
                                                   { "ms", 0.001 },
                                                   { "secs", 1.0 },
                                                   { "sec", 1.0 },
                                                   { "s", 1.0 },
                                                   { "\xc2\xa2", 1.0 } } }; // cent sign

    auto m = 1.0;
    for (const auto& unit : units)
    {
        if (stripUnitSuffix (s, unit.suffix))
        {
            m = unit.multiplier;
            break;
        }
    }

    // the bottom of a level range reads as minus infinity; typed back it is that bottom
    if (s == "-" + juce::String::charToString (static_cast<juce::juce_wchar> (0x221e)))
        return minimum;

    const auto percent = stripUnitSuffix (s, "%");
    if (stripUnitSuffix (s, "k"))
        m *= 1000.0;

    if (s.isEmpty() || s == "+" || s == "-")
        return std::nullopt;

    auto v = s.getDoubleValue();
    // JUCE reads "nan", "inf" and out-of-range exponents too; none of them is a value anyone means.
    if (! std::isfinite (v))
        return std::nullopt;
    if (std::abs (v) < std::numeric_limits<double>::min() && ! s.containsChar ('0'))
        return std::nullopt;

    v *= m;
    if (! std::isfinite (v))
        return std::nullopt;
    if (percent && minimum >= -1.0 && maximum <= 1.0)
        v *= 0.01;

    return v < minimum ? minimum : juce::jmin (maximum, v);
}
} // namespace varrin::widgets
