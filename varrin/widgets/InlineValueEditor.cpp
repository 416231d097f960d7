#include "varrin/widgets/InlineValueEditor.h"

#include "varrin/text/WrittenNumber.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/ClickMenu.h"
#include "varrin/widgets/KeyFocus.h"
#include "varrin/widgets/NoteNames.h"

#include <array>
#include <cmath>

namespace varrin::widgets
{
namespace
{
constexpr juce::juce_wchar minusSign = 0x2212, infinity = 0x221e;
constexpr float narrowestText = 0.6f; // as far as the controls squeeze their own value texts

// The font that shows the whole text in the editor, narrowed down to the narrowest the controls
// draw their values with; a longer text scrolls.
juce::Font fittedFont (const juce::TextEditor& editor, juce::Font font, const juce::String& text)
{
    // JUCE keeps two pixels right of the text and one more for the caret
    const auto room = (float) (editor.getWidth() - editor.getBorder().getLeftAndRight() - editor.getLeftIndent() - 3);
    font.setHorizontalScale (1.0f);
    const auto width = font.getStringWidthFloat (text);
    if (width > room && room > 0.0f)
        font.setHorizontalScale (juce::jmax (narrowestText, room / width));
    return font;
}

bool isSign (juce::juce_wchar c) { return c == '+' || c == '-' || c == minusSign; }

// A number and nothing else: a sign, digits with one point (or its comma, or commas between
// thousands), an exponent.
bool isBareNumber (const juce::String& text)
{
    const auto plain = varrin::text::plainWrittenValue (text);
    return plain.has_value() && varrin::text::isNumberAlone (*plain);
}

// The unit after the number of a control's text ("%" of "35 %", "ms" of "200ms", "dB" of
// "\u2212\u221e dB"); empty when the text starts with no number (a note, a choice's name). A
// thousands prefix belongs to the number shown, not to the unit a bare number is typed in.
juce::String unitOf (const juce::String& shown)
{
    auto p = shown.trim().getCharPointer();
    if (isSign (*p))
        ++p;
    auto number = false;
    for (; juce::CharacterFunctions::isDigit (*p) || *p == '.' || *p == infinity; ++p)
        number = number || *p != '.';
    if (! number)
        return {};
    auto unit = juce::String (p).trim();
    if (unit.startsWithChar ('k') || unit.startsWithChar ('K'))
        unit = unit.substring (1);
    return unit;
}
} // namespace

namespace inline_value_editor
{
std::unique_ptr<juce::TextEditor> begin (juce::Component& parent, juce::Rectangle<int> bounds, Config config)
{
    const auto& theme = currentTheme();

    auto editor = std::make_unique<TextField> (juce::String(), static_cast<juce::juce_wchar> (0));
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

    parent.addAndMakeVisible (*editor);
    editor->toFront (false);
    // what lies outside the parent would be cut off
    editor->setBounds (bounds.getIntersection (parent.getLocalBounds()));

    editor->setText (config.text, false);
    editor->applyFontToAllText (fittedFont (*editor, config.font, config.text));
    editor->selectAll();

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
    editor->onTextChange = [raw, font = config.font]
    {
        const auto fitted = fittedFont (*raw, font, raw->getText());
        if (fitted != raw->getFont())
        {
            // re-laying out the text moves the caret to the end; keep it where the typing is
            const auto caret = raw->getCaretPosition();
            raw->applyFontToAllText (fitted);
            raw->setCaretPosition (caret);
        }
    };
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

double secondsPerUnitOfLabel (const juce::String& unitLabel) { return unitLabel.trim() == "ms" ? 0.001 : 1.0; }

juce::String typedInShownUnit (const juce::String& typed, const juce::String& shown)
{
    if (notes::number (shown).has_value())
        if (const auto note = notes::number (typed))
            return juce::String (*note);
    if (! isBareNumber (typed))
        return typed;
    return typed.trim() + unitOf (shown);
}

std::optional<double> parseValueText (const juce::String& text, double minimum, double maximum, double secondsPerUnit)
{
    const auto plain = varrin::text::plainWrittenValue (text);
    if (! plain.has_value() || plain->isEmpty())
        return std::nullopt;
    auto s = *plain;

    struct Unit
    {
        const char* suffix;
        double multiplier;
        bool time;
    };
    static constexpr std::array<Unit, 9> units { { { "khz", 1000.0, false },
                                                   { "hz", 1.0, false },
                                                   { "db", 1.0, false },
                                                   { "cents", 1.0, false },
                                                   { "ms", 0.001, true },
                                                   { "secs", 1.0, true },
                                                   { "sec", 1.0, true },
                                                   { "s", 1.0, true },
                                                   { "\xc2\xa2", 1.0, false } } }; // cent sign

    auto m = 1.0;
    for (const auto& unit : units)
    {
        if (stripUnitSuffix (s, unit.suffix))
        {
            m = unit.time && secondsPerUnit > 0.0 ? unit.multiplier / secondsPerUnit : unit.multiplier;
            break;
        }
    }

    // the bottom of a level range reads as minus infinity; typed back it is that bottom
    if (s == "-" + juce::String::charToString (infinity))
        return minimum;

    const auto percent = stripUnitSuffix (s, "%");
    if (stripUnitSuffix (s, "k"))
        m *= 1000.0;

    if (s.isEmpty() || s == "+" || s == "-")
        return std::nullopt;

    const auto number = varrin::text::leadingNumber (s);
    if (! number.has_value())
        return std::nullopt;
    auto v = *number * m;
    if (! std::isfinite (v))
        return std::nullopt;
    if (percent && minimum >= -1.0 && maximum <= 1.0)
        v *= 0.01;

    return v < minimum ? minimum : juce::jmin (maximum, v);
}
} // namespace varrin::widgets
