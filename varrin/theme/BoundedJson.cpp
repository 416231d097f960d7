#include "varrin/theme/BoundedJson.h"

#include <optional>
#include <vector>

namespace varrin
{
namespace
{
using Text = juce::String::CharPointerType;
using Outcome = JsonReading::Outcome;

// JUCE gathers an integer's digits in a signed 64-bit value and an exponent's in an int: more
// significant digits than these overflow inside its reader.
constexpr int maxIntegerDigits = 18;
constexpr int maxExponentDigits = 9;

struct Stop
{
    Outcome outcome;
    Text where;
    juce::String what;
};

// Walks a text step by step as juce::JSON's reader (juce_JSON.cpp, JSONParser) does, with the same
// character primitives, so that it stops exactly where that reader would throw and counts the
// levels that reader would recurse into. It never recurses itself and reads each character once
// (a number at most twice, as JUCE does).
class Walker
{
public:
    Walker (Text text, JsonLimits limitsToUse) : p (text), limits (limitsToUse)
    {
        frames.reserve ((size_t) juce::jmax (0, limits.maxDepth));
    }

    std::optional<Stop> walk()
    {
        skipWhitespace();
        const auto bracket = p;
        const auto first = p.getAndAdvance();
        if (first != '{' && first != '[')
        {
            if (first == 0)
                return {}; // an empty text: JUCE reads nothing, without an error
            return Stop { Outcome::notJson, bracket, "expected '{' or '[' at the start" };
        }
        if (auto stop = open (first == '{', bracket))
            return stop;

        auto atItem = true; // at the start of a member or element, else just after a value
        for (;;)
        {
            if (frames.empty())
                return {}; // JUCE ignores whatever follows the outermost value

            const auto inObject = frames.back().object;
            if (! atItem)
            {
                skipWhitespace();
                if (matchIf (','))
                    atItem = true;
                else if (matchIf (inObject ? '}' : ']'))
                    frames.pop_back();
                else if (p.isEmpty())
                    return Stop { Outcome::notJson, p, inObject ? "the text ends inside an object" : "the text ends inside an array" };
                else
                    return Stop { Outcome::notJson, p, inObject ? "expected ',' or '}'" : "expected ',' or ']'" };
                continue;
            }

            skipWhitespace();
            if (inObject)
            {
                const auto at = p;
                const auto c = p.getAndAdvance();
                if (c == '}')
                {
                    frames.pop_back();
                    atItem = false;
                    continue;
                }
                if (c == 0)
                    return Stop { Outcome::notJson, frames.back().begin, "an object that begins here is not closed" };
                if (c != '"')
                    return Stop { Outcome::notJson, at, "expected a member name in double quotes" };

                const auto nameAt = p;
                auto length = 0;
                if (auto stop = string ('"', length))
                    return stop;
                if (length == 0)
                    return Stop { Outcome::notJson, nameAt, "a member name is empty" };
                if (++members > limits.maxMembers)
                    return Stop { Outcome::tooManyMembers, nameAt, {} };

                skipWhitespace();
                const auto colonAt = p;
                if (p.getAndAdvance() != ':')
                    return Stop { Outcome::notJson, colonAt, "expected ':'" };
            }
            else
            {
                if (matchIf (']'))
                {
                    frames.pop_back();
                    atItem = false;
                    continue;
                }
                if (p.isEmpty())
                    return Stop { Outcome::notJson, frames.back().begin, "an array that begins here is not closed" };
            }

            // one value, as JUCE's parseAny reads it
            skipWhitespace();
            const auto at = p;
            const auto c = p.getAndAdvance();
            atItem = false;
            std::optional<Stop> stop;
            switch (c)
            {
                case '{':
                case '[':
                    stop = open (c == '{', at);
                    atItem = true;
                    break;
                case '"':
                case '\'':
                {
                    auto length = 0;
                    stop = string (c, length);
                    break;
                }
                case '-':
                    skipWhitespace();
                    stop = number();
                    break;
                case '0': case '1': case '2': case '3': case '4':
                case '5': case '6': case '7': case '8': case '9':
                    p = at;
                    stop = number();
                    break;
                case 't':
                    if (! matchString ("rue"))
                        stop = Stop { Outcome::notJson, at, "expected a value" };
                    break;
                case 'f':
                    if (! matchString ("alse"))
                        stop = Stop { Outcome::notJson, at, "expected a value" };
                    break;
                case 'n':
                    if (! matchString ("ull"))
                        stop = Stop { Outcome::notJson, at, "expected a value" };
                    break;
                default:
                    stop = Stop { Outcome::notJson, at, "expected a value" };
                    break;
            }
            if (stop)
                return stop;
        }
    }

private:
    struct Frame
    {
        bool object;
        Text begin; // just after the bracket, where JUCE places an unclosed container
    };

    std::optional<Stop> open (bool object, Text bracket)
    {
        if ((int) frames.size() >= limits.maxDepth)
            return Stop { Outcome::tooDeep, bracket, {} };
        frames.push_back ({ object, p });
        return {};
    }

    // After the opening quote: up to and past the closing one, counting the characters it stands for.
    std::optional<Stop> string (juce::juce_wchar quote, int& length)
    {
        for (;;)
        {
            auto c = p.getAndAdvance();
            if (c == quote)
                return {};

            auto escapedNul = false;
            if (c == '\\')
            {
                const auto escapeAt = p;
                c = p.getAndAdvance();
                if (c == 'u')
                {
                    c = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
                        if (digit < 0)
                            return Stop { Outcome::notJson, escapeAt, "a \\u escape needs four hexadecimal digits" };
                        c = (juce::juce_wchar) ((c << 4) + (juce::juce_wchar) digit);
                    }
                    escapedNul = c == 0;
                }
                // every other escape stands for one character, never the nul
            }
            if (c == 0)
                return Stop { Outcome::notJson, p, escapedNul ? "a string holds the character \\u0000" : "a string is not closed" };
            ++length;
        }
    }

    // At the number's first character (after the minus and any blanks that follow it).
    std::optional<Stop> number()
    {
        const auto first = p;
        // JUCE takes whatever follows a minus as a digit, the end of the text included, and would
        // then read on past the end
        const auto c0 = p.getAndAdvance();
        if (c0 < '0' || c0 > '9')
            return Stop { Outcome::unsafeNumber, first, "expected a digit after '-'" };

        auto significant = c0 == '0' ? 0 : 1;
        for (;;)
        {
            const auto last = p;
            const auto c = p.getAndAdvance();
            if (c >= '0' && c <= '9')
            {
                if ((significant > 0 || c != '0') && ++significant > maxIntegerDigits)
                    return Stop { Outcome::unsafeNumber, first, "a number has more digits than can be read" };
                continue;
            }
            if (c == 'e' || c == 'E' || c == '.')
            {
                if (exponentDigits (first) > maxExponentDigits)
                    return Stop { Outcome::unsafeNumber, first, "a number's exponent has more digits than can be read" };
                p = first;
                juce::CharacterFunctions::readDoubleValue (p);
                return {};
            }
            if (juce::CharacterFunctions::isWhitespace (c) || c == ',' || c == '}' || c == ']' || c == 0)
            {
                p = last;
                return {};
            }
            return Stop { Outcome::notJson, last, "a number is malformed" };
        }
    }

    // The significant digits of the exponent of the number that begins with a digit at q, read as
    // JUCE's readDoubleValue reads it: digits with at most one point, then "e" or "E", a sign and
    // the exponent's digits.
    static int exponentDigits (Text q)
    {
        const auto isDigit = [] (Text at) { return *at >= '0' && *at <= '9'; };
        for (auto point = false; isDigit (q) || (! point && *q == '.'); ++q)
            point = point || *q == '.';
        if (*q != 'e' && *q != 'E')
            return 0;
        ++q;
        if (*q == '-' || *q == '+')
            ++q;
        while (*q == '0')
            ++q;
        auto digits = 0;
        for (; isDigit (q); ++q)
            ++digits;
        return digits;
    }

    void skipWhitespace() { p = p.findEndOfWhitespace(); }

    bool matchIf (char c)
    {
        if (*p != (juce::juce_wchar) c)
            return false;
        ++p;
        return true;
    }

    bool matchString (const char* s)
    {
        while (*s != 0)
            if (! matchIf (*s++))
                return false;
        return true;
    }

    Text p;
    JsonLimits limits;
    int members = 0;
    std::vector<Frame> frames;
};

// JUCE's way of placing a character: lines and columns from 1, each character one column.
void placeOf (Text start, Text where, int& line, int& column)
{
    line = 1;
    column = 1;
    for (auto i = start; i < where && ! i.isEmpty(); ++i)
    {
        ++column;
        if (*i == '\n')
        {
            column = 1;
            ++line;
        }
    }
}

juce::String describe (const Stop& stop, const juce::String& subject, JsonLimits limits, int line, int column)
{
    const auto place = "line " + juce::String (line) + ", column " + juce::String (column);
    switch (stop.outcome)
    {
        case Outcome::tooDeep:
            return subject + " nests arrays and objects more than " + juce::String (limits.maxDepth) + " levels deep, at " + place + ".";
        case Outcome::tooManyMembers:
            return subject + " holds more than " + juce::String (limits.maxMembers) + " member names, the last at " + place + ".";
        case Outcome::notJson:
        case Outcome::unsafeNumber:
        case Outcome::read:
            break;
    }
    return subject + " is not valid JSON: at " + place + ", " + stop.what + ".";
}
} // namespace

JsonReading readBoundedJson (const juce::String& text, const juce::String& subject, JsonLimits limits)
{
    JsonReading reading;
    const auto start = text.getCharPointer();
    if (const auto stop = Walker (start, limits).walk())
    {
        reading.outcome = stop->outcome;
        placeOf (start, stop->where, reading.line, reading.column);
        reading.error = describe (*stop, subject, limits, reading.line, reading.column);
        return reading;
    }

    // the walk found JSON within the limits, so JUCE reads it the same way; should the two ever
    // disagree, JUCE's own message is passed on
    if (const auto result = juce::JSON::parse (text, reading.value); result.failed())
    {
        reading.outcome = Outcome::notJson;
        reading.value = juce::var();
        reading.error = subject + " is not valid JSON: " + result.getErrorMessage() + ".";
    }
    return reading;
}
} // namespace varrin
