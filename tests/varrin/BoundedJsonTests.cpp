// JSON from outside read with JUCE's reader only within limits: the walk that measures a text must
// see it exactly as JUCE's reader does (every quoting trick, every place JUCE stops), so these
// tests hold it against JUCE itself, on crafted texts and on many random ones.

#include "varrin/theme/BoundedJson.h"

#include <gtest/gtest.h>

#include <random>

namespace bounded_json_tests
{
using varrin::JsonLimits;
using varrin::JsonReading;
using varrin::readBoundedJson;
using Outcome = JsonReading::Outcome;

namespace
{
// The long and deep texts in the tables are built with this, so a case states its size as a number
// instead of carrying the text.
juce::String repeated (const char* text, int times) { return juce::String::repeatedString (text, times); }

// Gives a failed check a word to print instead of a bare enumerator. The tests wrap one side of
// each comparison in juce::String, because two plain char pointers would be compared by address
// and not by their text.
const char* outcomeName (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::read: return "read";
        case Outcome::notJson: return "notJson";
        case Outcome::unsafeNumber: return "unsafeNumber";
        case Outcome::tooDeep: return "tooDeep";
        case Outcome::tooManyMembers: return "tooManyMembers";
    }
    // Reached only by a value outside the enumerators above, so that the function still returns
    // something printable.
    return "?";
}

// Arrays and objects open at once at the deepest point of a value JUCE read.
int depthOf (const juce::var& value)
{
    // Takes the deepest branch and adds one level for the container itself. For [[1], 2] the inner
    // array gives 1 and the number gives 0, so the result is 2; an empty array or object counts as
    // 1.
    auto inner = 0;
    if (const auto* array = value.getArray())
    {
        for (const auto& element : *array)
            inner = juce::jmax (inner, depthOf (element));
        return inner + 1;
    }
    if (auto* object = value.getDynamicObject())
    {
        for (const auto& member : object->getProperties())
            inner = juce::jmax (inner, depthOf (member.value));
        return inner + 1;
    }
    // Plain values and the void value of a blank text have no depth. The random test relies on
    // this 0 to know when there is no smaller limit to try.
    return 0;
}

// "line:column" of JUCE's own failure, from its "3:14: error: ..." description.
juce::String placeInJucesMessage (const juce::Result& result)
{
    // Cuts "3:14: error: ..." down to "3:14". If the marker were absent, JUCE would return the
    // whole message, so a description in another form shows up as a mismatch and not as an empty
    // place.
    return result.getErrorMessage().upToFirstOccurrenceOf (": error:", false, false);
}
} // namespace

// Each text goes through with the default limits, so the expected outcomes also pin those
// defaults: 32 levels are read and 33 are refused. Most cases hide brackets behind some form of
// quoting and so tell whether the walk and JUCE agree on where a string ends.
TEST (BoundedJson, NestingIsMeasuredAsJucesReaderWouldSeeIt)
{
    // Far beyond the limit of 32. A recursion that followed all these brackets would need 200000
    // nested calls, so the reading has to give up long before the end of the text.
    const auto deep = 200000;
    // Many of these texts leave their brackets open and would be faulty at the end, yet they
    // expect tooDeep because the limit is met first. Brackets inside an unclosed string count for
    // nothing, which leaves notJson. The shallow arrays side by side never go past three levels,
    // so they show that the depth falls again when an array closes.
    struct Case
    {
        const char* what;
        juce::String text;
        Outcome outcome;
    };
    // clang-format off
    const Case cases[] = {
        { "brackets in a single-quoted string are text",    "{\"a\": '" + repeated ("[", 500) + "'}",             Outcome::read },
        { "brackets in a double-quoted string are text",    "{\"a\": \"" + repeated ("{", 500) + "\"}",           Outcome::read },
        { "brackets in a member name are text",             "{\"" + repeated ("[", 500) + "\": 1}",               Outcome::read },
        { "a double quote in single quotes opens nothing",  "{\"bg\": ['\"', " + repeated ("[", deep),            Outcome::tooDeep },
        { "a single quote in double quotes opens nothing",  "{\"bg\": [\"'\", " + repeated ("[", deep),           Outcome::tooDeep },
        { "an escaped double quote does not close",         "[\"\\\"" + repeated ("[", deep) + "\"]",             Outcome::read },
        { "an escaped single quote does not close",         "['\\'" + repeated ("[", deep) + "']",                Outcome::read },
        { "an escaped backslash before the quote closes",   "[\"\\\\\", " + repeated ("[", deep),                 Outcome::tooDeep },
        { "a quote as a \\u escape does not close",         "[\"\\u0022" + repeated ("[", deep) + "\"]",          Outcome::read },
        { "a slash is no comment to JUCE",                  "[/* \" */ " + repeated ("[", deep),                  Outcome::notJson },
        { "JUCE stops at the first fault, before the depth", "[1 2 " + repeated ("[", deep),                      Outcome::notJson },
        { "a string never closed hides the brackets",       "[\"" + repeated ("[", deep),                         Outcome::notJson },
        { "what follows the outermost value is not read",   "[] " + repeated ("[", deep),                         Outcome::read },
        { "arrays as deep as the limit",                    repeated ("[", 32) + repeated ("]", 32),              Outcome::read },
        { "arrays one deeper",                              repeated ("[", 33) + repeated ("]", 33),              Outcome::tooDeep },
        { "objects one deeper",                             repeated ("{\"a\": ", 33) + "1" + repeated ("}", 33), Outcome::tooDeep },
        { "objects and arrays mixed, very deep",            repeated ("{\"a\": [", deep / 2),                     Outcome::tooDeep },
        { "many shallow arrays side by side",               "[" + repeated ("[[]], ", deep) + "1]",               Outcome::read },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // No limits are passed, so the defaults apply. "Text" is the name that the error message
        // must begin with.
        const auto reading = readBoundedJson (c.text, "Text");
        EXPECT_EQ (outcomeName (reading.outcome), juce::String (outcomeName (c.outcome))) << c.what << ": " << reading.error;
        // A reading has an error message exactly when it was not read; a caller may test either
        // one.
        EXPECT_EQ (reading.wasRead(), reading.error.isEmpty()) << c.what;
        if (! reading.wasRead())
        {
            // A refused text hands over no partly built value, whichever limit or fault ended the
            // reading.
            EXPECT_TRUE (reading.value.isVoid()) << c.what;
            EXPECT_TRUE (reading.error.startsWith ("Text ")) << c.what << ": " << reading.error;
            // None of the texts contains a line break, so whatever the column is, the line must be
            // 1.
            EXPECT_TRUE (reading.error.contains ("line 1, column ")) << c.what << ": " << reading.error;
        }
    }

    // the reading stops at the bracket that goes too deep
    const auto tooDeep = readBoundedJson ("{\"bg\": ['\"', " + repeated ("[", deep), "Theme JSON");
    // The first of the repeated brackets stands at column 14 and is the third level, after the
    // object and its array. Level 33 is therefore 30 brackets further on, at column 44. A count
    // that took the quoted double quote for the start of a string would not arrive there.
    EXPECT_EQ (tooDeep.error, "Theme JSON nests arrays and objects more than 32 levels deep, at line 1, column 44.");
}

// The limit on names covers the whole text and not one object: 1025 objects with a single name
// each are refused like one object with 1025. Array elements do not count towards it, so 200001 of
// them are read.
TEST (BoundedJson, CountsMembersAndReadsLongTextsWhole)
{
    // members (3) gives {"k": 0, "k": 0, "k": 0}. The name is the same each time, so the cases
    // show that names are counted as they are written; an object that JUCE built from them would
    // keep just one property.
    const auto members = [] (int count) { return "{" + repeated ("\"k\": 0, ", count - 1) + "\"k\": 0}"; };
    const auto objects = [] (int count) { return "[" + repeated ("{\"k\": 0}, ", count - 1) + "{\"k\": 0}]"; };
    struct Case
    {
        const char* what;
        juce::String text;
        Outcome outcome;
    };
    // clang-format off
    const Case cases[] = {
        { "names up to the limit in one object",     members (1024),                                         Outcome::read },
        { "one more name in one object",            members (1025),                                         Outcome::tooManyMembers },
        { "one more spread over many objects",      objects (1025),                                         Outcome::tooManyMembers },
        { "half a million names",                   members (500000),                                       Outcome::tooManyMembers },
        { "a string of a megabyte",                 "{\"a\": \"" + repeated ("x", 1 << 20) + "\"}",         Outcome::read },
        { "a string of escapes",                    "[\"" + repeated ("\\u0041\\n\\\"", 100000) + "\"]",    Outcome::read },
        { "two hundred thousand elements",          "[" + repeated ("0, ", 200000) + "0]",                  Outcome::read },
        { "an empty text",                          "",                                                     Outcome::read },
        { "blanks only",                            " \n\t ",                                               Outcome::read },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // Besides the limits, the table holds long texts that must not be refused for their length
        // alone.
        const auto reading = readBoundedJson (c.text, "Text");
        EXPECT_EQ (outcomeName (reading.outcome), juce::String (outcomeName (c.outcome))) << c.what << ": " << reading.error;
    }

    // Each repeated member takes 8 characters after the opening brace, so the quote of name 1025
    // is at column 2 + 1024 x 8 = 8194. The place given is the character after that quote, hence
    // 8195.
    EXPECT_EQ (readBoundedJson (members (1025), "Theme JSON").error,
               "Theme JSON holds more than 1024 member names, the last at line 1, column 8195.");
    // All 1048576 characters must come back, which shows that a long string is not cut short.
    EXPECT_EQ (readBoundedJson ("{\"a\": \"" + repeated ("x", 1 << 20) + "\"}", "Text").value["a"].toString().length(), 1 << 20);
    // A blank text counts as read and gives a void value. A void value alone is therefore no sign
    // of failure; wasRead() is.
    EXPECT_TRUE (readBoundedJson (" \n ", "Text").value.isVoid());
}

// JUCE gathers an integer's digits in 64 bits and an exponent's in an int, and takes anything after
// a minus for a digit (the end of the text too, reading on past it): such numbers never reach it.
TEST (BoundedJson, NumbersJucesReaderWouldOverflowOnAreRefused)
{
    // The refusal goes by the number of digits and not by the value. Eighteen integer digits pass
    // and nineteen do not, although 1234567890123456789 would still fit in 64 bits. An exponent
    // may have nine digits, and ten are refused.
    struct Case
    {
        const char* text;
        Outcome outcome;
    };
    // Leading zeros are not counted, neither in the integer nor in the exponent, and a long
    // fraction is accepted. An integer part that is too long is refused even if a fraction
    // follows. A minus may be followed by blanks and then a digit; with anything else after it, or
    // with nothing, the number is unsafe and not merely bad JSON.
    const Case cases[] = {
        { "[123456789012345678]", Outcome::read },
        { "[1234567890123456789]", Outcome::unsafeNumber },
        { "[12345678901234567890.5]", Outcome::unsafeNumber },
        { "[0000000000000000000000001]", Outcome::read },
        { "[1.000000000000000000000000001]", Outcome::read },
        { "[1e999999999]", Outcome::read },
        { "[1e-000000000000000000000005]", Outcome::read },
        { "[1e1234567890]", Outcome::unsafeNumber },
        { "[2.5E+99999999999]", Outcome::unsafeNumber },
        { "[- 5]", Outcome::read },
        { "[-x]", Outcome::unsafeNumber },
        { "[-[]]", Outcome::unsafeNumber },
        { "[-", Outcome::unsafeNumber },
        { "[- \n", Outcome::unsafeNumber },
        { "[1x]", Outcome::notJson },
        { "[1e]", Outcome::notJson },
    };
    for (const auto& c : cases)
    {
        // The outcome alone is compared here and JUCE is not asked, since some of these texts must
        // not reach its reader.
        const auto reading = readBoundedJson (c.text, "Text");
        EXPECT_EQ (outcomeName (reading.outcome), juce::String (outcomeName (c.outcome))) << c.text << ": " << reading.error;
    }
    // The blank after the minus is skipped and the sign is kept.
    EXPECT_DOUBLE_EQ ((double) readBoundedJson ("[- 5]", "Text").value[0], -5.0);
}

// Each fault is checked twice: its full wording against the table, then its line and column
// against what JUCE reports for the same text. A change to the wording touches only the table, but
// a change to a place has to match JUCE too.
TEST (BoundedJson, AFaultIsNamedWithItsPlace)
{
    struct Case
    {
        juce::String text;
        const char* error;
    };
    const Case cases[] = {
        { "{\n  \"bg\" {}\n}", "T is not valid JSON: at line 2, column 8, expected ':'." },
        { "{\"bg\": {\"ground\": \"#112233\"}", "T is not valid JSON: at line 1, column 29, the text ends inside an object." },
        { "[1, 2", "T is not valid JSON: at line 1, column 6, the text ends inside an array." },
        { "{\"bg\": {},\n", "T is not valid JSON: at line 1, column 2, an object that begins here is not closed." },
        { "[[1], ", "T is not valid JSON: at line 1, column 2, an array that begins here is not closed." },
        { "{\"bg\": \"#11", "T is not valid JSON: at line 1, column 12, a string is not closed." },
        { "{\"a\": 1 \"b\": 2}", "T is not valid JSON: at line 1, column 9, expected ',' or '}'." },
        { "[1 2]", "T is not valid JSON: at line 1, column 4, expected ',' or ']'." },
        { "{'a': 1}", "T is not valid JSON: at line 1, column 2, expected a member name in double quotes." },
        { "{\"\": 1}", "T is not valid JSON: at line 1, column 3, a member name is empty." },
        { "[tru]", "T is not valid JSON: at line 1, column 2, expected a value." },
        { "[\"\\u12x4\"]", "T is not valid JSON: at line 1, column 4, a \\u escape needs four hexadecimal digits." },
        { "[\"a\\u0000\"]", "T is not valid JSON: at line 1, column 10, a string holds the character \\u0000." },
        { "\n\n  not json", "T is not valid JSON: at line 3, column 3, expected '{' or '[' at the start." },
    };
    for (const auto& c : cases)
    {
        const auto reading = readBoundedJson (c.text, "T");
        EXPECT_EQ (reading.error, c.error) << c.text;
        // the place is the one JUCE's own reader gives (it asserts on an empty name, so not asked)
        if (reading.error.contains ("name is empty"))
            continue;
        // The parser needs somewhere to put a value, but only its error message matters here.
        juce::var ignored;
        // Line and column are joined in the form JUCE uses, so one comparison covers both.
        EXPECT_EQ (placeInJucesMessage (juce::JSON::parse (c.text, ignored)), juce::String (reading.line) + ":" + juce::String (reading.column))
            << c.text;
    }
}

// Random texts of JSON's pieces and its near misses: what the walk reads JUCE reads to the same
// value and depth, and where the walk finds a fault JUCE stops at the same place.
TEST (BoundedJson, AgreesWithJucesReaderOnRandomTexts)
{
    // clang-format off
    const char* const pieces[] = {
        "{", "{", "}", "}", "[", "[", "[", "]", "]", ",", ",", ":", ":", " ", "\n", "\t",
        "\"a\"", "\"b\"", "'c'", "\"[{\"", "'\"'", "\"'\"", "\"\\\"\"", "'\\''", "\"\\\\\"", "\"\\u0041\"",
        "\"\\u00\"", "\"", "'", "\\", "\"\\", "1", "-2", "- 3", "4.5e2", "6E", ".7", "0x8", "true", "false",
        "null", "nul", "tru", "/*", "*/", "//", "#", "x", "\xc3\xa9", "\"\xc3\xa9\"",
    };
    // clang-format on
    std::mt19937 random (4622);
    // Both bounds are inclusive, hence the size minus one. Brackets and commas are listed more
    // than once to make them likelier, so that more texts nest. The seed is fixed, so a failure
    // comes back on the next run with the same standard library.
    std::uniform_int_distribution<int> pieceIndex (0, (int) std::size (pieces) - 1), length (1, 40);

    auto compared = 0, read = 0;
    for (int i = 0; i < 30000; ++i)
    {
        // Of four texts in a row the first gets no start, the second and fourth begin with "[",
        // and the third begins with an object whose first member still needs its value.
        juce::String text;
        // start as JSON does most of the time, so the walk goes past the first character
        if (i % 4 != 0)
            text << (i % 2 == 0 ? "{\"k\": " : "[");
        // Appends between 1 and 40 pieces. They go through fromUTF8 because some hold the two
        // bytes of an accented letter, which must become one character for the columns to agree.
        for (int n = length (random); --n >= 0;)
            text << juce::String::fromUTF8 (pieces[pieceIndex (random)]);

        // The start opens at most one level and up to 40 pieces add one each, so 64 levels cannot
        // be reached, while the default of 32 could be. Both limits are set out of reach to leave
        // faults in the text as the thing compared.
        const auto reading = readBoundedJson (text, "T", { 64, 1 << 20 });
        // JUCE must never see these: it would overflow, read past the end or assert
        if (reading.outcome == Outcome::unsafeNumber || reading.error.contains ("name is empty"))
            continue;
        // An assertion ends the test at the first text that fails, and prints that text so it can
        // be tried alone.
        ASSERT_NE (outcomeName (reading.outcome), juce::String ("tooDeep")) << text;

        juce::var value;
        const auto result = juce::JSON::parse (text, value);
        // Counted after the skips above, so it holds only texts that really went through both
        // readers.
        ++compared;
        // Both must accept or both must refuse. The two messages are printed side by side to show
        // which one went further.
        ASSERT_EQ (reading.wasRead(), result.wasOk()) << text << "\nwalk: " << reading.error << "\nJUCE: " << result.getErrorMessage();
        if (! reading.wasRead())
        {
            ASSERT_EQ (juce::String (reading.line) + ":" + juce::String (reading.column), placeInJucesMessage (result))
                << text << "\nwalk: " << reading.error << "\nJUCE: " << result.getErrorMessage();
            // A refused text has no value to compare, so only the place of its fault is checked.
            continue;
        }

        ++read;
        // The values are compared as printed JSON, because juce::var compares two objects by
        // identity and not by their members.
        ASSERT_EQ (juce::JSON::toString (reading.value, true), juce::JSON::toString (value, true)) << text;
        // the depth the walk measures is the depth of what JUCE built
        const auto depth = depthOf (value);
        // The depth is pinned from both sides: [[1]] has depth 2, so it must be read with a limit
        // of 2 and refused with a limit of 1. A blank text has depth 0 and gets only the first
        // check.
        ASSERT_TRUE (readBoundedJson (text, "T", { depth, 1 << 20 }).wasRead()) << text;
        if (depth > 0)
            ASSERT_EQ (readBoundedJson (text, "T", { depth - 1, 1 << 20 }).outcome, Outcome::tooDeep) << text;
    }
    // enough of both kinds to mean something
    EXPECT_GT (compared, 20000);
    // If nearly all the texts were refused, the checks of value and depth would hardly run and the
    // test would pass without showing much.
    EXPECT_GT (read, 1000);
}
} // namespace bounded_json_tests
