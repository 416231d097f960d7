#include "ui/views/PresetLibrary.h"

#include <algorithm>
#include <unordered_set>

namespace veskand::ui::views
{
namespace
{
// "dark; wide,dark" gives dark, wide, dark: semicolons count as commas, pieces are trimmed and
// kept as they come (empty ones too; the descriptor drops those).
void appendTagList (const juce::String& text, std::vector<juce::String>& tags)
{
    const auto list = text.replaceCharacter (';', ',');
    int start = 0;
    for (;;)
    {
        const auto comma = list.indexOfChar (start, ',');
        tags.push_back (list.substring (start, comma < 0 ? list.length() : comma).trim());
        if (comma < 0)
            break;
        start = comma + 1;
    }
}

void readTags (const juce::XmlElement& root, std::vector<juce::String>& tags)
{
    if (const auto attribute = root.getStringAttribute ("tags"); attribute.isNotEmpty())
        appendTagList (attribute, tags);

    const auto* element = root.getChildByName ("tags");
    if (element == nullptr)
        return;
    if (element->getChildByName ("tag") == nullptr)
    {
        appendTagList (element->getAllSubText(), tags);
        return;
    }
    for (auto* tag : element->getChildWithTagNameIterator ("tag"))
        tags.push_back ((tag->hasAttribute ("name") ? tag->getStringAttribute ("name") : tag->getAllSubText()).trim());
}

juce::String searchTextOf (const presets::PresetEntry& entry, const PresetDescriptor& descriptor)
{
    juce::String text;
    text << entry.displayName << ' ' << entry.description << ' ' << entry.xml;
    for (const auto& pair : entry.signature)
        text << ' ' << pair.label << ' ' << pair.value;
    for (const auto& tag : descriptor.tags)
        text << ' ' << tag;
    for (const auto& stage : descriptor.signalFlow)
        text << ' ' << stage;
    for (const auto& route : descriptor.routes)
        text << ' ' << route.sourceLabel << ' ' << route.destinationLabel;
    return text.toLowerCase();
}
} // namespace

presets::PresetEntry userPresetEntry (const juce::File& file, const juce::XmlElement* root, bool available)
{
    presets::PresetEntry entry;
    entry.xml = file.getFullPathName();
    entry.displayName = file.getFileNameWithoutExtension();
    entry.flagship = false;
    entry.available = available;
    if (root == nullptr)
        return entry;

    if (root->hasAttribute ("displayName"))
        entry.displayName = root->getStringAttribute ("displayName");
    if (const auto* description = root->getChildByName ("description"))
        entry.description = description->getAllSubText().trim();
    readTags (*root, entry.tags);
    if (const auto* preview = root->getChildByName ("preview"))
        entry.preview = preview->getStringAttribute ("src");
    return entry;
}

presets::PresetEntry parseUserPresetFile (const juce::File& file)
{
    const auto read = readPresetFile (file);
    return userPresetEntry (file, read.root.get(), read.wasRead);
}

bool listsBefore (const presets::PresetEntry& a, const presets::PresetEntry& b)
{
    return a.displayName.compareNatural (b.displayName, false) < 0;
}

PresetLibrary::PresetLibrary (const juce::AudioProcessorValueTreeState* tree) : parameters (tree) {}

void PresetLibrary::scanUserPresets (const juce::File& folder)
{
    userPresets.clear();
    recordsByEntry.clear();

    std::unordered_set<juce::String, StringHash> listed;
    if (folder.isDirectory())
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        {
            userPresets.push_back (userRecord (file).entry);
            listed.insert (file.getFullPathName());
        }
    }

    // records of files that are gone go with them; factory records stay
    for (auto it = records.begin(); it != records.end();)
    {
        if (juce::File::isAbsolutePath (it->first) && listed.count (it->first) == 0)
            it = records.erase (it);
        else
            ++it;
    }

    std::sort (userPresets.begin(), userPresets.end(), listsBefore);
    for (auto& entry : userPresets)
        recordsByEntry[&entry] = &records.at (entry.xml);
}

// The file is read again only when the file system reports another kind, size or time for it
// than when it was last read. Special files and files over the size limit are never opened.
const PresetLibrary::Record& PresetLibrary::userRecord (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto info = inspectPresetFile (file);
    if (const auto it = records.find (path); it != records.end() && it->second.file.sameAs (info))
        return it->second;

    std::unique_ptr<juce::XmlElement> root;
    auto available = false;
    if (info.canBeRead())
    {
        auto read = readPresetFile (file);
        root = std::move (read.root);
        available = read.wasRead;
    }
    auto record = makeRecord (userPresetEntry (file, root.get(), available), root.get());
    record.file = info;
    return records.insert_or_assign (path, std::move (record)).first->second;
}

PresetLibrary::Record PresetLibrary::makeRecord (const presets::PresetEntry& entry, const juce::XmlElement* document) const
{
    Record record;
    record.entry = entry;
    record.descriptor = describePreset (entry, document, parameters);
    record.searchText = searchTextOf (entry, record.descriptor);
    return record;
}

PresetLibrary::Record& PresetLibrary::recordFor (const presets::PresetEntry& entry)
{
    if (const auto it = recordsByEntry.find (&entry); it != recordsByEntry.end())
        return *it->second;

    auto it = records.find (entry.xml);
    if (it == records.end())
    {
        const auto document = loadPresetDocument (entry);
        it = records.emplace (entry.xml, makeRecord (entry, document.get())).first;
    }
    recordsByEntry[&entry] = &it->second;
    return it->second;
}

bool PresetLibrary::isUserPreset (const presets::PresetEntry* entry) const noexcept
{
    return entry != nullptr && ! userPresets.empty() && entry >= userPresets.data() && entry < userPresets.data() + userPresets.size();
}

const PresetDescriptor& PresetLibrary::descriptorFor (const presets::PresetEntry& entry) { return recordFor (entry).descriptor; }

const juce::String& PresetLibrary::searchTextFor (const presets::PresetEntry& entry) { return recordFor (entry).searchText; }

std::vector<const presets::PresetEntry*> PresetLibrary::filter (const std::vector<const presets::PresetEntry*>& source,
                                                                const juce::String& searchText, const juce::String& tagFilter)
{
    const auto query = searchText.trim().toLowerCase();
    std::vector<const presets::PresetEntry*> kept;
    kept.reserve (source.size());
    for (const auto* entry : source)
    {
        if (entry == nullptr)
            continue;
        const auto& record = recordFor (*entry);
        if (tagFilter.isNotEmpty())
        {
            const auto& tags = record.descriptor.tags;
            if (std::find (tags.begin(), tags.end(), tagFilter) == tags.end())
                continue;
        }
        if (query.isEmpty() || record.searchText.contains (query))
            kept.push_back (entry);
    }
    return kept;
}
} // namespace veskand::ui::views
