#pragma once

// A parameter edited as a host edits it, for tests that set the scene before the editor's
// controls are watched: one whole gesture around one write, in the parameter's own units or
// normalised; and its value read back the same two ways. Also every parameter's value at once,
// to hold against an earlier moment (what an undo should have brought back).

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>

namespace veskand::test
{
inline juce::RangedAudioParameter* parameterOrFail (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* p = tree.getParameter (id);
    if (p == nullptr)
        ADD_FAILURE() << "no parameter " << id;
    return p;
}

inline void hostSetNormalised (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float normalised)
{
    if (auto* p = parameterOrFail (tree, id))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }
}

inline void hostSetPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    if (auto* p = parameterOrFail (tree, id))
        hostSetNormalised (tree, id, p->convertTo0to1 (plain));
}

inline float plainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* p = parameterOrFail (tree, id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

inline float normalisedValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* p = parameterOrFail (tree, id);
    return p != nullptr ? p->getValue() : 0.0f;
}

// Every parameter's normalised value, by id.
using ParameterValues = std::map<juce::String, float>;
inline ParameterValues parameterValues (juce::AudioProcessor& processor)
{
    ParameterValues values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

// The parameters whose values differ, each with both values, for a failure's message; empty when none.
inline juce::String valueDifferences (const ParameterValues& actual, const ParameterValues& expected)
{
    juce::StringArray lines;
    for (const auto& [id, value] : expected)
        if (const auto found = actual.find (id); found == actual.end() || std::abs (found->second - value) > 1.0e-6f)
            lines.add (id + " " + (found == actual.end() ? juce::String ("missing") : juce::String (found->second)) + " instead of "
                       + juce::String (value));
    return lines.joinIntoString (", ");
}
} // namespace veskand::test
