/*
 * Decides how parameter values are written as text and read back. A float parameter gets one
 * TextRule at construction, picked from its id, name and range by textRuleFor; formatValue and
 * parseValue then both work from that rule, so text the plug-in shows can be typed in again. The
 * unit label is chosen separately by unitLabelFor, with an order of tests of its own. Switches and
 * choice lists carry their own conversions in their constructors.
 */
#include "processor/ParameterClasses.h"

#include "varrin/text/WrittenNumber.h"

#include <limits>

namespace veskand::params
{
namespace
{
juce::String cutToLength (const juce::String& text, int maximumLength)
{
    // A maximum of zero or less means no limit.
    if (maximumLength > 0 && maximumLength < text.length())
        return text.substring (0, maximumLength);
    return text;
}

bool containsAny (const juce::String& text, std::initializer_list<const char*> words)
{
    for (auto* w : words)
        if (text.containsIgnoreCase (w))
            return true;
    return false;
}

bool isFrequencyId (const juce::String& id)
{
    // "Semitone" contains "tone" when case is ignored, so without the exclusion "osc1Semitone"
    // would be shown in Hz.
    return containsAny (id, { "Hz", "Freq", "Cutoff", "Cross" })
        || (id.containsIgnoreCase ("Tone") && ! id.containsIgnoreCase ("Semitone"));
}

bool isMillisecondsId (const juce::String& id) { return id.endsWithIgnoreCase ("Ms"); }

bool isDecibelId (const juce::String& id)
{
    // Words such as "Level" and "Amount" also suit plain 0..1 amounts, so callers have to test
    // isUnitRange before this. "drive" must match the whole id, case included.
    return containsAny (id, { "Db", "Gain", "Level", "Amount", "Tilt", "Ceiling" }) || id == "drive";
}

// A range inside 0..1 is an amount, shown in percent. This wins over the name-based rules, which
// would otherwise label plain 0..1 amounts (feedback, mixes, morph, reverb decay) as decibels,
// degrees or time although nothing about them is measured in those units.
bool isUnitRange (const juce::NormalisableRange<float>& range) { return range.start >= 0.0f && range.end <= 1.0f; }

juce::String places (float v, int n) { return juce::String (v, n); }

// The number a text starts with, read as the editor's fields read it; units are interpreted by
// the caller. Nothing when the text holds no number, or one nobody could be sure of ("2,500").
std::optional<float> readNumber (const juce::String& text)
{
    const auto plain = varrin::text::plainWrittenValue (text);
    if (! plain.has_value())
        return std::nullopt;
    // A number too large for a float is refused here, since the cast below could not represent it.
    const auto number = varrin::text::leadingNumber (*plain);
    if (! number.has_value() || std::abs (*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return (float) *number;
}

bool hasMillisecondUnit (const juce::String& text) { return text.containsIgnoreCase ("ms"); }

bool hasSecondUnit (const juce::String& text)
{
    // "250 ms" ends in "s" too, so milliseconds have to be ruled out first.
    return ! hasMillisecondUnit (text) && text.trimEnd().endsWithIgnoreCase ("s");
}
} // namespace

TextRule textRuleFor (const juce::String& id, const juce::String& name, const juce::NormalisableRange<float>& range)
{
    // The first match wins, so the order is part of the rule. Frequency and millisecond ids keep
    // their unit even over a 0..1 range; every later test sees only wider ranges. Time goes by the
    // displayed name, not the id, and comes before decibels: a parameter named "Decay" whose id
    // holds "Amount" reads as time.
    if (isFrequencyId (id))                                                        return TextRule::frequency;
    if (isMillisecondsId (id))                                                     return TextRule::milliseconds;
    if (isUnitRange (range))                                                       return TextRule::percent;
    if (containsAny (name, { "attack", "decay", "release" }) || id == "glideTime") return TextRule::time;
    if (isDecibelId (id))                                                          return TextRule::decibels;
    if (id.containsIgnoreCase ("Phase"))                                           return TextRule::degrees;
    if (id.containsIgnoreCase ("Semitone") || id == "patternRoot" || id == "arpOctaves") return TextRule::number;
    if (containsAny (id, { "Fine", "Detune" }))                                    return TextRule::cents;
    return TextRule::plain;
}

juce::String unitLabelFor (const juce::String& id, const juce::NormalisableRange<float>& range)
{
    if (isFrequencyId (id))                                        return "Hz";
    if (isUnitRange (range))                                       return "%";
    if (isDecibelId (id))                                          return "dB";
    if (isMillisecondsId (id))                                     return "ms";
    if (id.containsIgnoreCase ("Phase"))                           return "deg";
    if (id.containsIgnoreCase ("Semitone") || id == "patternRoot") return "st";
    if (containsAny (id, { "Fine", "Detune" }))                    return "ct";
    // Time parameters have no test of their own here: formatValue writes them in ms or s depending
    // on size, so no single label would fit.
    return {};
}

juce::String formatValue (TextRule rule, float v)
{
    // Places shrink as values grow, to keep the text short: 55 gives "55.0 Hz", 2500 gives "2.50
    // kHz" and 12500 gives "12.5 kHz".
    switch (rule)
    {
        case TextRule::frequency:
            if (std::abs (v) >= 1000.0f)
                return places (v / 1000.0f, v < 10000.0f ? 2 : 1) + " kHz";
            return places (v, v < 100.0f ? 1 : 0) + " Hz";
        case TextRule::milliseconds: return places (v, v < 10.0f ? 1 : 0) + " ms";
        case TextRule::time:
            // Time values are in seconds: 0.005 becomes "5.0 ms", 0.25 becomes "250 ms" and 1.5
            // becomes "1.50 s".
            if (v < 1.0f)
                return places (v * 1000.0f, v < 0.01f ? 1 : 0) + " ms";
            return places (v, v < 2.0f ? 2 : 1) + " s";
        case TextRule::decibels: return places (v, std::abs (v) < 10.0f ? 2 : 1) + " dB";
        case TextRule::degrees:  return places (v, 0) + " deg";
        case TextRule::number:   return places (v, 0);
        case TextRule::cents:    return places (v, 1) + " ct";
        // Near either end of the range one decimal is added, where small steps matter more: 0.05
        // gives "5.0%", 0.5 gives "50%".
        case TextRule::percent:  return places (v * 100.0f, (v <= 0.1f || v >= 0.9f) ? 1 : 0) + "%";
        case TextRule::plain:    break;
    }
    return places (v, 2);
}

std::optional<float> parseValue (TextRule rule, const juce::String& text)
{
    const auto read = readNumber (text);
    if (! read.has_value())
        return std::nullopt;
    const auto number = *read;
    // A bare number is taken in the rule's own unit, and a typed unit rescales it: "1.2k" becomes
    // 1200 Hz, "2 s" under milliseconds becomes 2000, "250 ms" under time becomes 0.25. Percent is
    // always divided, so "50" means 0.5. The result is not limited to the parameter's range here.
    switch (rule)
    {
        case TextRule::frequency:    return text.containsIgnoreCase ("k") ? number * 1000.0f : number;
        case TextRule::milliseconds: return hasSecondUnit (text) ? number * 1000.0f : number;
        case TextRule::time:         return hasMillisecondUnit (text) ? number / 1000.0f : number;
        case TextRule::percent:      return number / 100.0f;
        default:                     return number;
    }
}

juce::AudioParameterFloatAttributes floatAttrsFor (const juce::String& id, const juce::String& name,
                                                  const juce::NormalisableRange<float>& range, std::function<float()> valueNow)
{
    const auto rule = textRuleFor (id, name, range);
    // The rule is captured by value, so it stays fixed for the parameter's life. The meta flag
    // tells the host that a parameter may move others; it goes to ids such as "macro1Value" but
    // not "macro1Target".
    return juce::AudioParameterFloatAttributes()
        .withCategory (id == "outputGain" ? juce::AudioProcessorParameter::outputGain
                                          : juce::AudioProcessorParameter::genericParameter)
        .withMeta (id.startsWith ("macro") && id.endsWith ("Value"))
        .withLabel (unitLabelFor (id, range))
        .withStringFromValueFunction ([rule] (float v, int maximumLength) { return cutToLength (formatValue (rule, v), maximumLength); })
        .withValueFromStringFunction ([rule, valueNow = std::move (valueNow)] (const juce::String& text)
                                      {
                                          if (const auto value = parseValue (rule, text))
                                              return *value;
                                          // Text that cannot be read leaves the parameter where it
                                          // is; zero is used only when no valueNow function was
                                          // given.
                                          return valueNow ? valueNow() : 0.0f;
                                      });
}

B::B (const juce::ParameterID& id, const juce::String& name, bool defaultValue)
    : juce::AudioParameterBool (id, name, defaultValue,
                                juce::AudioParameterBoolAttributes()
                                    .withStringFromValueFunction ([] (bool v, int maximumLength)
                                                                  { return cutToLength (v ? "on" : "off", maximumLength); })
                                    .withValueFromStringFunction ([] (const juce::String& text)
                                                                  {
                                                                      // Anything else counts as off: "1" is on, while
                                                                      // "off" and "yes" both have an integer value of 0.
                                                                      return text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true")
                                                                          || text.getIntValue() != 0;
                                                                  }))
{
}

C::C (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& choices, int defaultIndex)
    : juce::AudioParameterChoice (
        id, name, choices, defaultIndex,
        juce::AudioParameterChoiceAttributes()
            .withStringFromValueFunction ([choices] (int index, int maximumLength)
                                          {
                                              // With no choices the upper limit below would be -1,
                                              // under the lower one.
                                              if (choices.isEmpty())
                                                  return juce::String();
                                              return cutToLength (choices[juce::jlimit (0, choices.size() - 1, index)], maximumLength);
                                          })
            .withValueFromStringFunction ([choices] (const juce::String& text)
                                          {
                                              const auto trimmed = text.trim();
                                              // Names are tried before numbers, so a choice that
                                              // is itself called "8" is found by name and not
                                              // taken as index 8.
                                              for (int i = 0; i < choices.size(); ++i)
                                                  if (choices[i].equalsIgnoreCase (trimmed))
                                                      return i;
                                              const auto n = trimmed.getIntValue();
                                              // A number is an index from 0, held to the list:
                                              // with four choices "9" gives 3. Unknown words read
                                              // as 0 and pick the first choice.
                                              return n < 0 ? 0 : juce::jmin (n, juce::jmax (0, choices.size() - 1));
                                          }))
{
}

// The lambda captures this before the base class is built, which holds because it is called only
// when text is read later. The range is copied, not moved: floatAttrsFor reads it in the same
// argument list, and the order in which arguments are evaluated is not fixed.
P::P (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue)
    : juce::AudioParameterFloat (id, name, range, defaultValue, floatAttrsFor (id.getParamID(), name, range, [this] { return get(); }))
{
}
} // namespace veskand::params
