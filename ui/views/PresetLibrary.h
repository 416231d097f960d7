#pragma once

// What the preset browser knows about every preset it can list: the user presets found in the
// user folder, and for each entry (factory or user) its descriptor and the lower-case text the
// search looks in. Both are kept from one filter pass to the next, so typing reads no file: a
// factory preset is described once, a user file again only when a scan finds its size or
// modification time changed. A rescan gives exactly what a fresh library would. Message thread only.

#include "processor/presets/Catalogue.h"
#include "ui/PresetFileReader.h"
#include "ui/views/PresetDescriptor.h"

#include <unordered_map>
#include <vector>

namespace veskand::ui::views
{
// The user preset folder's file as a browser entry, read from its document (none: not XML, or
// not read). Unavailable entries are listed but cannot be loaded.
presets::PresetEntry userPresetEntry (const juce::File& file, const juce::XmlElement* root, bool available);

// Reads the file (safely) and makes its entry: a folder, device, pipe, a file too large or one
// that cannot be opened is unavailable; a file that is not XML is listed under its file name.
presets::PresetEntry parseUserPresetFile (const juce::File& file);

// True when a precedes b in the browser's order: natural order of the names, case ignored
// ("Bass 2" before "Bass 10").
bool listsBefore (const presets::PresetEntry& a, const presets::PresetEntry& b);

class PresetLibrary
{
public:
    // The parameter tree gives the ranges values are kept to (may be null, see describePreset).
    explicit PresetLibrary (const juce::AudioProcessorValueTreeState* parameters);

    // Lists the folder's "*.xml" files (hidden ones too, subfolders not entered, links followed
    // to files only), in the browser's order. A missing folder gives no user presets.
    void scanUserPresets (const juce::File& folder);
    const std::vector<presets::PresetEntry>& getUserPresets() const noexcept { return userPresets; }
    // True when the entry is one of this library's user presets (the record itself).
    bool isUserPreset (const presets::PresetEntry* entry) const noexcept;

    const PresetDescriptor& descriptorFor (const presets::PresetEntry& entry);
    // Names, texts, file name or path, signature, then tags, stages and routes, lower case.
    const juce::String& searchTextFor (const presets::PresetEntry& entry);

    // The entries of source (in order, null ones dropped) that carry the tag (when one is given)
    // and whose search text holds the trimmed, lower-cased query as it is written.
    std::vector<const presets::PresetEntry*> filter (const std::vector<const presets::PresetEntry*>& source,
                                                     const juce::String& searchText, const juce::String& tagFilter);

private:
    struct Record
    {
        PresetFileInfo file;          // of a user preset, when it was read
        presets::PresetEntry entry;   // of a user preset
        PresetDescriptor descriptor;
        juce::String searchText;
    };

    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };

    Record& recordFor (const presets::PresetEntry& entry);
    Record makeRecord (const presets::PresetEntry& entry, const juce::XmlElement* document) const;
    const Record& userRecord (const juce::File& file);

    const juce::AudioProcessorValueTreeState* parameters;
    std::vector<presets::PresetEntry> userPresets;
    // by entry id: a factory file name or a user file's full path (never the same text)
    std::unordered_map<juce::String, Record, StringHash> records;
    // the same records by the entries the lists hold; user entries' pointers change on every scan
    std::unordered_map<const presets::PresetEntry*, Record*> recordsByEntry;
};
} // namespace veskand::ui::views
