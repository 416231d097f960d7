#pragma once

// A parameter edited as a host edits it, for tests that set the scene before the editor's
// controls are watched: one whole gesture around one write, in the parameter's own units or
// normalised; and its value read back the same two ways.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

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
} // namespace veskand::test
