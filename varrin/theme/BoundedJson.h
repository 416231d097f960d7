#pragma once

// Reading JSON text from outside (a file, a stored setting) with juce::JSON only once the text is
// known to be safe for it: JUCE's reader recurses once per nested array or object, so a deep text
// overflows the stack, and it looks every member name up in its object one by one, so a huge
// object takes quadratic time. The text is first walked the way JUCE's reader would walk it, in
// linear time and without recursion, and refused with a message in words when it is not JSON or
// goes past the limits. Any thread, no shared state.

#include <juce_core/juce_core.h>

namespace varrin
{
struct JsonLimits
{
    int maxDepth = 32;      // arrays and objects open at once
    int maxMembers = 1024;  // member names in the whole text
};

struct JsonReading
{
    enum class Outcome
    {
        read,
        notJson,         // JUCE's reader would fail here too
        unsafeNumber,    // JSON by JUCE's rules, but JUCE would read past the text or overflow on it
        tooDeep,
        tooManyMembers
    };

    Outcome outcome = Outcome::read;
    juce::var value;     // void unless read (also for an empty text, which JUCE reads as nothing)
    juce::String error;  // a sentence for the user that names the place; empty when read
    int line = 0, column = 0; // where the walk stopped, counted as JUCE counts (from 1)

    bool wasRead() const noexcept { return outcome == Outcome::read; }
};

// Reads text as juce::JSON::parse (text, var&) would, within the limits. The subject begins every
// message ("Theme JSON is not valid JSON: at line 2, column 14, expected ',' or '}'.").
JsonReading readBoundedJson (const juce::String& text, const juce::String& subject, JsonLimits limits = {});
} // namespace varrin
