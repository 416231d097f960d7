/*
 * Copies the range and default of each ranged parameter out of a tree into a table keyed by id,
 * and shares one such table across threads.
 */
#include "ui/PresetParameters.h"

#include <mutex>

namespace veskand::ui
{
PresetParameters::PresetParameters (const juce::AudioProcessorValueTreeState& tree)
{
    for (auto* p : tree.processor.getParameters())
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto& range = parameter->getNormalisableRange();
            // The tree gives the default as 0 to 1, so it is converted: 0.5 on a linear range of 0
            // to 200 is stored as 100.
            facts.emplace (parameter->getParameterID(),
                           Facts { range.start, range.end, parameter->convertFrom0to1 (parameter->getDefaultValue()) });
        }
    }
}

std::shared_ptr<const PresetParameters> PresetParameters::of (const juce::AudioProcessorValueTreeState& tree)
{
    static std::mutex mutex;
    static std::shared_ptr<const PresetParameters> shared;
    // When two threads ask first at once, one builds the table while the other waits.
    const std::lock_guard<std::mutex> lock (mutex);
    if (shared == nullptr)
        shared = std::make_shared<const PresetParameters> (tree);
    return shared;
}

const PresetParameters::Facts* PresetParameters::find (const juce::String& id) const
{
    const auto it = facts.find (id);
    return it != facts.end() ? &it->second : nullptr;
}
} // namespace veskand::ui
