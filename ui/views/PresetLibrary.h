#pragma once

// What the preset browser knows about every preset it can list: the user presets found in the
// user folder, and for each entry (factory or user) its descriptor and the lower-case text the
// search looks in. Both are kept from one filter pass to the next, so typing reads no file.
// What was read of a user file is kept for the whole process (every editor and browser shares it)
// and read again only when a scan finds the file's kind, size or modification time changed; a
// rescan gives exactly what a fresh library would. The folder is scanned on a thread of its own
// (UserPresetScanner) or, for tools and tests, on the calling thread. Message thread only, apart
// from what says otherwise.

#include "processor/presets/Catalogue.h"
#include "ui/PresetFileReader.h"
#include "ui/views/PresetDescriptor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace veskand::ui::views
{
class UserPresetScanner;

// The user preset folder's file as a browser entry, read from its document when it would load
// (none: the entry is unavailable, and reason says why in a few words).
presets::PresetEntry userPresetEntry (const juce::File& file, const juce::XmlElement* root, const juce::String& reason = {});

// Reads the file (safely, with the loading test) and makes its entry.
presets::PresetEntry parseUserPresetFile (const juce::File& file, const PresetParameters* parameters);

// True when a precedes b in the browser's order: natural order of the names, case ignored
// ("Bass 2" before "Bass 10").
bool listsBefore (const presets::PresetEntry& a, const presets::PresetEntry& b);

// One preset as the browser knows it. Never changed once made, so any thread may hold it.
struct PresetRecord
{
    PresetFileInfo file;                         // of a user preset: what the file system said before it was read
    const PresetParameters* describedWith = nullptr;
    presets::PresetEntry entry;
    PresetDescriptor descriptor;
    juce::String searchText;
};
using SharedRecord = std::shared_ptr<const PresetRecord>;

// The record of an entry from its document (none: it would not load).
PresetRecord makePresetRecord (const presets::PresetEntry& entry, const juce::XmlElement* document, const PresetParameters* parameters);

// What one scan of a folder found.
struct UserFolderListing
{
    std::vector<SharedRecord> presets;   // in the browser's order
    juce::String problem;                // the folder could not be read, in words for the user
};

// The records of user preset files by path, kept across scans and shared by every library of the
// process. Any thread.
class PresetRecordStore
{
public:
    static PresetRecordStore& shared();

    // The record of the file when it was read with the same parameters and the file system reports
    // the same kind, size and time for it as then.
    SharedRecord find (const juce::String& path, const PresetFileInfo& info, const PresetParameters* parameters) const;
    void keep (const juce::String& path, SharedRecord record);

    // The last complete listing of a folder, and a number that changes whenever a listing that
    // differs from the last one is stored.
    struct Known
    {
        std::shared_ptr<const UserFolderListing> listing;   // null: never scanned to its end
        uint64_t generation = 0;
    };
    Known known (const juce::File& folder) const;
    // Stores a complete listing; records of the folder's files that it no longer holds are let go.
    void storeListing (const juce::File& folder, UserFolderListing listing);
    // Lets everything go: the next scan of any folder reads every file, as the first of a process.
    void forget();

private:
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };
    struct Folder
    {
        std::shared_ptr<const UserFolderListing> listing;
        uint64_t generation = 0;
        uint64_t lastUse = 0;
    };

    mutable std::mutex mutex;
    std::unordered_map<juce::String, SharedRecord, StringHash> records;
    std::unordered_map<juce::String, Folder, StringHash> folders;
    uint64_t uses = 0, generations = 0;
};

// Scans a folder on the calling thread: lists its "*.xml" files that are not folders, takes the
// store's record of each unchanged one and reads the others. Between files it asks stop() and ends
// early (nothing is stored then); progress, when given, is handed the presets read so far now and
// then, in the browser's order. The complete listing is stored.
std::optional<UserFolderListing> scanUserFolder (const juce::File& folder, const PresetParameters* parameters, PresetRecordStore& store,
                                                 const std::function<bool()>& stop = {},
                                                 const std::function<void (const UserFolderListing&)>& progress = {});

class PresetLibrary
{
public:
    // The parameter tree gives the ranges values are kept to and the loading test (may be null,
    // see describePreset); the store is the process's unless one is given (then it must outlive
    // every scan started with it: the scanner's thread may still be filling it).
    explicit PresetLibrary (const juce::AudioProcessorValueTreeState* tree, PresetRecordStore& store = PresetRecordStore::shared());
    ~PresetLibrary();

    // Lists the folder's "*.xml" files (hidden ones too, subfolders not entered, links followed
    // to files only), in the browser's order, on the calling thread. A missing folder gives no
    // user presets.
    void scanUserPresets (const juce::File& folder);

    // Shows what the process already knows of the folder at once and has it scanned on the
    // process's scanner thread; takeScanResults takes in what the scan has found so far (true
    // when the list changed). The scanner broadcasts a change when there is something to take.
    void startScan (const juce::File& folder);
    bool takeScanResults();
    // True until the presets of the last startScan's scan are taken in.
    bool isScanning() const;
    juce::ChangeBroadcaster& getScanner() noexcept;

    const std::vector<presets::PresetEntry>& getUserPresets() const noexcept { return userPresets; }
    // Why the user folder could not be read on the last scan; empty when it could (or is missing).
    const juce::String& getFolderProblem() const noexcept { return folderProblem; }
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
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };

    // Replaces the user presets with a listing's; false when it holds the same records.
    bool show (const UserFolderListing& listing);
    const PresetRecord& recordFor (const presets::PresetEntry& entry);

    std::shared_ptr<const PresetParameters> parameters;
    PresetRecordStore& store;
    std::unique_ptr<juce::SharedResourcePointer<UserPresetScanner>> scanner;   // made on the first startScan
    juce::File scannedFolder;
    uint64_t scanTicket = 0;          // of the last startScan
    uint64_t shownGeneration = 0;     // of the store's listing shown; 0: none (or a partial one)

    std::vector<SharedRecord> userRecords;
    std::vector<presets::PresetEntry> userPresets;
    juce::String folderProblem;
    // factory records by their file name, made on their first filter pass
    std::unordered_map<juce::String, PresetRecord, StringHash> factoryRecords;
    // every record by the entries the lists hold; user entries' pointers change on every scan
    std::unordered_map<const presets::PresetEntry*, const PresetRecord*> recordsByEntry;
};
} // namespace veskand::ui::views
