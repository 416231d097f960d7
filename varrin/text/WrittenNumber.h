#pragma once

// A number as a musician writes it into a value: with spaces, the typographic minus, a decimal
// comma ("1,5k") or commas between thousands ("1,000,000"). The one reader of such numbers, behind
// every typed value: the editor's fields and a host's typed parameter text read the same text as
// the same number. Needs juce_core only, so the parameters can read it without the widgets.

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <optional>

namespace varrin::text
{
namespace written_number_detail
{
inline bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// The digits, points and commas of a number that starts at `from`.
inline int runEnd (const juce::String& s, int from)
{
    auto end = from;
    while (end < s.length() && (isDigit (s[end]) || s[end] == '.' || s[end] == ','))
        ++end;
    return end;
}

// "1,000" and "12,345,678.9": a first group of one to three digits that is not a lone nought's,
// then groups of exactly three, every comma before the point.
inline bool isThousandsGrouping (const juce::StringArray& groups)
{
    if (groups.size() < 2 || groups[0].isEmpty() || groups[0].length() > 3 || groups[0][0] == '0')
        return false;
    for (int i = 0; i < groups.size(); ++i)
        if ((i > 0 && groups[i].length() != 3) || ! groups[i].containsOnly ("0123456789"))
            return false;
    return true;
}
} // namespace written_number_detail

// The text lower-cased, without spaces, its minus signs plain and its number in the form JUCE
// reads (a point, no commas); what follows the number (a unit) stays as it was. Nothing when a
// comma leaves in doubt which number was meant, since reading it either way gives some musicians
// a number they did not write: one comma before exactly three digits ("2,500" is two and a half
// to some and two thousand five hundred to others), commas around a point the wrong way round
// ("1.2,5"), commas that are neither a decimal point nor between thousands ("1,,5", "1,2,3"), or
// one outside the number.
inline std::optional<juce::String> plainWrittenValue (const juce::String& typed)
{
    using namespace written_number_detail;
    auto s = typed.trim().toLowerCase();
    s = s.replace (juce::String::charToString ((juce::juce_wchar) 0x2212), "-");
    s = s.removeCharacters (" \t\r\n");
    if (! s.containsChar (','))
        return s;

    const auto start = (s.startsWithChar ('-') || s.startsWithChar ('+')) ? 1 : 0;
    const auto end = runEnd (s, start);
    const auto number = s.substring (start, end);
    if (s.substring (end).containsChar (','))
        return std::nullopt;

    const auto point = number.indexOfChar ('.');
    const auto beforePoint = point < 0 ? number : number.substring (0, point);
    if (point >= 0 && number.substring (point).containsChar (','))
        return std::nullopt;
    const auto groups = juce::StringArray::fromTokens (beforePoint, ",", {});
    const auto commas = groups.size() - 1;

    juce::String plain;
    if (isThousandsGrouping (groups))
    {
        // a lone comma before three digits could be either
        if (commas == 1 && point < 0)
            return std::nullopt;
        plain = number.removeCharacters (",");
    }
    else if (commas == 1 && point < 0)
    {
        plain = number.replaceCharacter (',', '.');
    }
    else
    {
        return std::nullopt;
    }
    return s.substring (0, start) + plain + s.substring (end);
}

// The number at the start of a plain text (a sign, digits, a point, an exponent; JUCE's own
// reading), what follows it left to the caller. Nothing when the text starts with no number, or
// with one nobody means (JUCE also reads "nan", "inf" and exponents past a double's range). A
// text whose number reads as nought counts only when it has a nought in it.
inline std::optional<double> leadingNumber (const juce::String& plain)
{
    const auto v = plain.getDoubleValue();
    if (! std::isfinite (v))
        return std::nullopt;
    if (std::abs (v) < std::numeric_limits<double>::min() && ! plain.containsChar ('0'))
        return std::nullopt;
    return v;
}

// Whether the plain text is a number and nothing else (no unit after it).
inline bool isNumberAlone (const juce::String& plain)
{
    using namespace written_number_detail;
    auto i = (plain.startsWithChar ('-') || plain.startsWithChar ('+')) ? 1 : 0;
    auto digits = 0, points = 0;
    for (; i < plain.length() && (isDigit (plain[i]) || plain[i] == '.'); ++i)
        (isDigit (plain[i]) ? digits : points)++;
    if (digits == 0 || points > 1)
        return false;
    if (i < plain.length() && plain[i] == 'e')
    {
        ++i;
        if (i < plain.length() && (plain[i] == '-' || plain[i] == '+'))
            ++i;
        if (i >= plain.length() || ! isDigit (plain[i]))
            return false;
        while (i < plain.length() && isDigit (plain[i]))
            ++i;
    }
    return i == plain.length();
}
} // namespace varrin::text
