#include "processor/VeskandAudioProcessor.h"

std::unique_ptr<juce::XmlElement> VeskandAudioProcessor::buildPresetTree()
{
    auto tree = apvts.copyState();
    writeStateVersion (tree);
    return tree.createXml();
}

void VeskandAudioProcessor::applyPresetTree (const juce::XmlElement&) {}

void VeskandAudioProcessor::loadInitPreset()
{
    auto xml = veskand::presets::loadResourceXml ("init_clean.xml");
    if (xml == nullptr)
        return;
    applyPresetTree (*xml);
}

juce::String VeskandAudioProcessor::getPresetName() const
{
    const juce::ScopedLock lock (presetLock);
    return presetName;
}

juce::String VeskandAudioProcessor::getPresetSource() const
{
    const juce::ScopedLock lock (presetLock);
    return presetSource;
}

void VeskandAudioProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (presetLock);
    presetName = name;
}

void VeskandAudioProcessor::setPresetInfo (const juce::String& name, const juce::String& source)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = name;
        presetSource = source;
    }
    presetDirty.store (false, std::memory_order_relaxed);
}
