#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

// The three parameter classes of the instrument. Each carries the instrument's own value texts
// (what hosts show in automation lanes and parameter lists) and the parsing that reads them back.
namespace veskand::params
{
// The display rule a float parameter's value text follows, chosen from its id, name and range.
enum class TextRule { frequency, milliseconds, time, decibels, degrees, number, cents, percent, plain };

TextRule textRuleFor (const juce::String& id, const juce::String& name, const juce::NormalisableRange<float>& range);
juce::String unitLabelFor (const juce::String& id, const juce::NormalisableRange<float>& range);

// Value text of one float value under a rule, before any length cut.
juce::String formatValue (TextRule rule, float value);
// Reads a text shown under a rule (or typed by the user) back into a plain value; nothing when the
// text is no value (no number, or one nobody could be sure of).
std::optional<float> parseValue (TextRule rule, const juce::String& text);

// valueNow: the parameter's value as it is, which a typed text that is no value leaves it at.
juce::AudioParameterFloatAttributes floatAttrsFor (const juce::String& id, const juce::String& name,
                                                  const juce::NormalisableRange<float>& range, std::function<float()> valueNow);

class B : public juce::AudioParameterBool
{
public:
    B (const juce::ParameterID& id, const juce::String& name, bool defaultValue);
};

class C : public juce::AudioParameterChoice
{
public:
    C (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& choices, int defaultIndex);
};

class P : public juce::AudioParameterFloat
{
public:
    P (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue);
};
} // namespace veskand::params
