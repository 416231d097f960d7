#pragma once

// What the PARAM values of a preset document mean to the instrument: each parameter's range and
// default by id, copied from a parameter tree, so that presets can be read and described on any
// thread and after the processor they were copied from is gone. The layout is fixed, so one copy
// serves the whole process.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <unordered_map>

namespace veskand::ui
{
class PresetParameters
{
public:
    struct Facts
    {
        float start = 0.0f, end = 1.0f;
        float defaultValue = 0.0f; // in the parameter's own units
    };

    explicit PresetParameters (const juce::AudioProcessorValueTreeState& tree);

    // The process's copy, made from the first tree it is asked with.
    static std::shared_ptr<const PresetParameters> of (const juce::AudioProcessorValueTreeState& tree);

    // Null for an id the instrument does not have.
    const Facts* find (const juce::String& id) const;

private:
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };
    std::unordered_map<juce::String, Facts, StringHash> facts;
};
} // namespace veskand::ui
