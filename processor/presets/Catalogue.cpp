#include "processor/presets/Catalogue.h"

#include <VeskandBinaryData.h>

namespace veskand::presets
{
ResourceData findEmbeddedResource (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = VeskandBinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return { data, data != nullptr ? size : 0 };
}

juce::String resourceNameFor (const juce::String& fileName) { return fileName.replaceCharacter ('.', '_'); }

Catalogue Catalogue::loadEmbedded() { return load (findEmbeddedResource); }

Catalogue Catalogue::load (const ResourceLookup&)
{
    return {};
}

std::vector<const PresetEntry*> Catalogue::getAllEntries() const
{
    std::vector<const PresetEntry*> all;
    for (auto& category : categories)
        for (auto& entry : category.entries)
            all.push_back (&entry);
    return all;
}

int Catalogue::getNumEntries() const
{
    int n = 0;
    for (auto& category : categories)
        n += (int) category.entries.size();
    return n;
}

const PresetEntry* Catalogue::findByXml (const juce::String& name) const
{
    for (auto& category : categories)
        for (auto& entry : category.entries)
            if (entry.xml == name)
                return &entry;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> loadResourceXml (const juce::String& fileName)
{
    return loadResourceXml (fileName, findEmbeddedResource);
}

std::unique_ptr<juce::XmlElement> loadResourceXml (const juce::String& fileName, const ResourceLookup& lookup)
{
    if (fileName.isEmpty())
        return nullptr;
    const auto resource = lookup (resourceNameFor (fileName));
    if (resource.data == nullptr || resource.size <= 0)
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (resource.data, resource.size));
}
} // namespace veskand::presets
