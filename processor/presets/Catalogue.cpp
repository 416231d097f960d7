/*
 * Turns an embedded XML manifest into plain category and entry values, and fetches single presets'
 * XML by file name. Loading runs from load through parseManifest and readCategory to readEntry,
 * with one lookup function handed down all the way, so the source of the resources can be swapped
 * without touching the parsing. A manifest that is absent, unparsable or wrongly rooted gives an
 * empty catalogue. Smaller faults are logged and the incomplete category or entry stays in the
 * result, so callers must check an entry's availability themselves.
 */
#include "processor/presets/Catalogue.h"
#include "processor/XmlReading.h"

#include <VeskandBinaryData.h>

namespace veskand::presets
{
// The size is forced to 0 for an unknown name, so the two fields agree. The bytes belong to the
// compiled-in table and must not be freed.
ResourceData findEmbeddedResource (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = VeskandBinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return { data, data != nullptr ? size : 0 };
}

// Turns "init_clean.xml" into "init_clean_xml". Only dots change, so a name with other special
// characters passes through as it is, and "a.b" and "a_b" meet at the same resource.
juce::String resourceNameFor (const juce::String& fileName) { return fileName.replaceCharacter ('.', '_'); }

Catalogue Catalogue::loadEmbedded() { return load (findEmbeddedResource); }

namespace
{
void logFault (const juce::String& message) { juce::Logger::writeToLog ("preset manifest: " + message); }

// The manifest is hand-written, so element names are matched the forgiving way; JUCE's own
// name lookups insist on exact case.
bool isNamed (const juce::XmlElement& element, const char* name) { return element.getTagName().equalsIgnoreCase (name); }

// Searches direct children only. The result still belongs to the parent's tree and dies with it.
const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const char* name)
{
    for (auto* child : parent.getChildIterator())
        if (isNamed (*child, name))
            return child;
    return nullptr;
}

juce::String textOf (const juce::XmlElement& element) { return element.getAllSubText(); }

// Checks only that the resource exists and has bytes. It isn't parsed here, so an available entry
// can still give null from loadResourceXml.
bool isAvailable (const juce::String& xml, const ResourceLookup& lookup)
{
    if (xml.isEmpty())
        return false;
    const auto resource = lookup (resourceNameFor (xml));
    return resource.data != nullptr && resource.size > 0;
}
} // namespace

Catalogue Catalogue::load (const ResourceLookup& lookup)
{
    const auto manifest = lookup ("manifest_xml");
    if (manifest.data == nullptr || manifest.size <= 0)
    {
        logFault ("manifest_xml not embedded in BinaryData");
        return {};
    }

    const auto read = veskand::readXml (manifest.data, (size_t) manifest.size);
    if (read.root == nullptr)
    {
        logFault ("failed to parse embedded manifest_xml: " + read.problem);
        return {};
    }
    // The tree is freed when this function returns, which is fine because the catalogue keeps
    // strings and numbers and no pointers into the XML.
    return parseManifest (*read.root, lookup);
}

Catalogue Catalogue::parseManifest (const juce::XmlElement& root, const ResourceLookup& lookup)
{
    Catalogue catalogue;
    if (! isNamed (root, "presetManifest"))
    {
        logFault ("root element is '" + root.getTagName() + "', expected 'presetManifest'");
        return catalogue;
    }
    for (auto* child : root.getChildIterator())
        if (isNamed (*child, "category"))
            catalogue.categories.push_back (readCategory (*child, lookup));
    return catalogue;
}

PresetCategory Catalogue::readCategory (const juce::XmlElement& element, const ResourceLookup& lookup)
{
    PresetCategory category;
    category.id = element.getStringAttribute ("id");
    category.name = element.getStringAttribute ("name");
    // Kept as written, with no check against the number of entries read below.
    category.displayCount = element.getIntAttribute ("displayCount", 0);
    if (category.id.isEmpty())
        logFault ("category missing id");
    if (category.name.isEmpty())
        logFault ("category '" + category.id + "' missing name");

    for (auto* child : element.getChildIterator())
        if (isNamed (*child, "preset"))
            category.entries.push_back (readEntry (*child, lookup));
    return category;
}

PresetEntry Catalogue::readEntry (const juce::XmlElement& element, const ResourceLookup& lookup)
{
    PresetEntry entry;
    entry.xml = element.getStringAttribute ("xml");
    entry.displayName = element.getStringAttribute ("displayName");
    entry.flagship = element.getBoolAttribute ("flagship", false);
    if (entry.xml.isEmpty())
        logFault ("entry '" + entry.displayName + "' missing xml attribute");
    if (entry.displayName.isEmpty())
        logFault ("entry with xml='" + entry.xml + "' missing displayName attribute");

    if (auto* description = firstChildNamed (element, "description"))
        entry.description = textOf (*description).trim();

    // Tags come from the attribute first, then from the child element. Since addTag drops repeats
    // regardless of case, the attribute's spelling wins: "Warm; pad" followed by a tag element
    // "warm" leaves Warm and pad.
    addTagList (element.getStringAttribute ("tags"), entry.tags);
    if (auto* tags = firstChildNamed (element, "tags"))
    {
        // Loose text inside the tags element counts as a list only when it has no tag children.
        // Even one empty tag child turns that reading off.
        bool sawTagElement = false;
        for (auto* tag : tags->getChildIterator())
        {
            if (! isNamed (*tag, "tag"))
                continue;
            sawTagElement = true;
            // A name attribute wins even when it is empty; the element's text is then not
            // consulted and no tag is added.
            addTag (tag->hasAttribute ("name") ? tag->getStringAttribute ("name") : textOf (*tag), entry.tags);
        }
        if (! sawTagElement)
            addTagList (textOf (*tags), entry.tags);
    }

    if (auto* signature = firstChildNamed (element, "signature"))
        readSignature (*signature, entry);

    if (auto* preview = firstChildNamed (element, "preview"))
        entry.preview = preview->getStringAttribute ("src");

    // An empty file name is unavailable too, so an entry without one is logged twice, above and
    // here.
    entry.available = isAvailable (entry.xml, lookup);
    // JUCE's plain char constructor expects ASCII, so the non-ASCII bytes go through
    // CharPointer_UTF8.
    if (! entry.available)
        logFault ("referenced xml '" + entry.xml + "' not available " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94"))
                  + " entry '" + entry.displayName + "' marked unavailable");
    return entry;
}

void Catalogue::readSignature (const juce::XmlElement& element, PresetEntry& entry)
{
    for (auto* child : element.getChildIterator())
        if (isNamed (*child, "pair"))
            entry.signature.push_back ({ child->getStringAttribute ("label"), child->getStringAttribute ("value") });

    // a signature is either absent or the full set of six readouts the browser shows
    constexpr int expectedPairs = 6;
    // A wrong count is only logged. With five pairs the entry keeps all five, so readers of the
    // signature can't rely on six.
    const auto count = (int) entry.signature.size();
    if (count != 0 && count != expectedPairs)
        logFault ("'" + entry.displayName + "' has " + juce::String (count) + " signature pairs (expected 0 or "
                  + juce::String (expectedPairs) + ")");
}

// Splits at commas and semicolons alike: "bass; dark,,Bass" gives four pieces, of which addTag
// keeps "bass" and "dark", trimming the space and dropping the empty piece and the repeat.
void Catalogue::addTagList (const juce::String& text, std::vector<juce::String>& tags)
{
    juce::StringArray pieces;
    pieces.addTokens (text.replaceCharacter (';', ','), ",", {});
    for (auto& piece : pieces)
        addTag (piece, tags);
}

void Catalogue::addTag (const juce::String& text, std::vector<juce::String>& tags)
{
    const auto tag = text.trim();
    if (tag.isEmpty())
        return;
    for (auto& existing : tags)
        if (existing.equalsIgnoreCase (tag))
            return;
    tags.push_back (tag);
}

// The pointers lead into this catalogue's own vectors, in manifest order and with unavailable
// entries included. They dangle once the catalogue is destroyed or its categories or entries are
// reallocated, so don't call this on a temporary.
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

// Unlike element names and tags, file names must match in exact case. If two entries share one,
// the first in manifest order is returned, under the same lifetime rule as getAllEntries.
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
    // A parse failure also ends as null, and its problem text is dropped, so callers can't tell it
    // from an absent resource.
    return veskand::readXml (resource.data, (size_t) resource.size).root;
}
} // namespace veskand::presets
