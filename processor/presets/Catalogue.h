#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

// The factory sound library as its embedded manifest orders it: categories of presets with their
// display names, tags and availability. A plain value: every user builds its own copy.
namespace veskand::presets
{
struct SignaturePair
{
    juce::String label;
    juce::String value;
};

struct PresetEntry
{
    juce::String xml;
    juce::String displayName;
    bool flagship = false;
    juce::String description;
    std::vector<juce::String> tags;
    std::vector<SignaturePair> signature;
    juce::String preview;
    bool available = false;
    juce::String problem;   // why an unavailable entry cannot be loaded, in a few words; may be empty
};

struct PresetCategory
{
    juce::String id;
    juce::String name;
    int displayCount = 0;
    std::vector<PresetEntry> entries;
};

// Looks an embedded resource up by its name ("init_clean_xml"); data null when there is none.
struct ResourceData
{
    const char* data = nullptr;
    int size = 0;
};
using ResourceLookup = std::function<ResourceData (const juce::String& resourceName)>;

// The resource table compiled into the program.
ResourceData findEmbeddedResource (const juce::String& resourceName);
juce::String resourceNameFor (const juce::String& fileName);

class Catalogue
{
public:
    std::vector<PresetCategory> categories;

    static Catalogue loadEmbedded();
    static Catalogue load (const ResourceLookup& lookup);

    std::vector<const PresetEntry*> getAllEntries() const;
    int getNumEntries() const;
    const PresetEntry* findByXml (const juce::String& name) const;

private:
    static Catalogue parseManifest (const juce::XmlElement& root, const ResourceLookup& lookup);
    static PresetCategory readCategory (const juce::XmlElement& element, const ResourceLookup& lookup);
    static PresetEntry readEntry (const juce::XmlElement& element, const ResourceLookup& lookup);
    static void readSignature (const juce::XmlElement& element, PresetEntry& entry);
    static void addTagList (const juce::String& text, std::vector<juce::String>& tags);
    static void addTag (const juce::String& text, std::vector<juce::String>& tags);
};

std::unique_ptr<juce::XmlElement> loadResourceXml (const juce::String& fileName);
std::unique_ptr<juce::XmlElement> loadResourceXml (const juce::String& fileName, const ResourceLookup& lookup);
} // namespace veskand::presets
