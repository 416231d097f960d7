/*
 * Turns preset files into records holding an entry, its descriptor and its search text, then lists
 * and searches presets from those records. A scan lists a folder, takes the records of unchanged
 * files from the store, reads the others, sorts them and stores the complete listing. The store
 * gives a listing that differs from the last one a new generation number, and a library compares
 * that number with the one it shows to see whether there is anything to take in. Factory presets
 * are read when a search or descriptor first needs them. The store's mutex guards its maps and
 * counters, while finished records are constant and shared without it.
 */
#include "ui/views/PresetLibrary.h"

#include "ui/views/UserPresetScanner.h"

#include <algorithm>
#include <unordered_set>

namespace veskand::ui::views
{
namespace
{
namespace limits = presetTextLimits;

// How often the first scan of a folder shows what it has read so far.
constexpr juce::uint32 progressIntervalMs = 100;
// Folders whose listing the store keeps (the user folder; tests and tools point it elsewhere).
constexpr size_t keptFolders = 4;

// Appends a trimmed piece, cut to the tag length, while there is room for it.
bool appendTag (juce::String piece, std::vector<juce::String>& tags)
{
    // Tested before adding as well as after, because the attribute may already have filled the
    // list when the element is read. The result says whether another tag still fits, so callers
    // stop at the first false.
    if ((int) tags.size() >= limits::maxTags)
        return false;
    tags.push_back (limits::kept (piece.trim(), limits::maxTagLength));
    return (int) tags.size() < limits::maxTags;
}

// "dark; wide,dark" gives dark, wide, dark: semicolons count as commas, pieces are trimmed and
// kept as they come (empty ones too; the descriptor drops those). One pass over the text, which
// ends once the tags are full.
void appendTagList (const juce::String& text, std::vector<juce::String>& tags)
{
    auto start = text.getCharPointer();
    for (auto p = start;;)
    {
        const auto here = p;
        const auto c = p.getAndAdvance();
        if (c == 0 || c == ',' || c == ';')
        {
            // The piece is added before the end is tested, so the text after the last separator
            // counts too: "a,b" gives b when c is the terminating zero. The piece ends at here, as
            // p already stands past the separator.
            if (! appendTag (juce::String (start, here), tags) || c == 0)
                return;
            start = p;
        }
    }
}

// The attribute's tags come first and the element's follow, both under the one limit.
void readTags (const juce::XmlElement& root, std::vector<juce::String>& tags)
{
    if (const auto attribute = root.getStringAttribute ("tags"); attribute.isNotEmpty())
        appendTagList (attribute, tags);

    const auto* element = root.getChildByName ("tags");
    if (element == nullptr)
        return;
    // Without tag children the element's text is split like the attribute. With them each child is
    // one tag, commas included, and its name attribute wins over its text.
    if (element->getChildByName ("tag") == nullptr)
    {
        appendTagList (element->getAllSubText(), tags);
        return;
    }
    for (auto* tag : element->getChildWithTagNameIterator ("tag"))
        if (! appendTag (tag->hasAttribute ("name") ? tag->getStringAttribute ("name") : tag->getAllSubText(), tags))
            return;
}

// Lower-cased once here so that filter only has to lower-case the query. The pieces are joined by
// single spaces, so a query can match across two of them: name "Deep Bass" and description "Warm"
// are found by "bass warm".
juce::String searchTextOf (const presets::PresetEntry& entry, const PresetDescriptor& descriptor)
{
    // a stream grows by doubling, where a String appended to grows by exactly each piece
    juce::MemoryOutputStream text;
    text << entry.displayName << ' ' << entry.description << ' ' << entry.xml;
    for (const auto& pair : entry.signature)
        text << ' ' << pair.label << ' ' << pair.value;
    for (const auto& tag : descriptor.tags)
        text << ' ' << tag;
    for (const auto& stage : descriptor.signalFlow)
        text << ' ' << stage;
    for (const auto& route : descriptor.routes)
        text << ' ' << route.sourceLabel << ' ' << route.destinationLabel;
    return text.toString().toLowerCase();
}

// The browser's order, made complete by the path so that two scans of the same files list them alike.
bool recordListsBefore (const SharedRecord& a, const SharedRecord& b)
{
    const auto byName = a->entry.displayName.compareNatural (b->entry.displayName, false);
    return byName != 0 ? byName < 0 : a->entry.xml < b->entry.xml;
}

// Compares the pointers, not the contents. An unchanged file keeps its record in the store and so
// compares equal; a file that was read again has a new record and counts as a change even if its
// text is the same.
bool sameRecords (const std::vector<SharedRecord>& a, const std::vector<SharedRecord>& b)
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin());
}
} // namespace

// ---------------------------------------------------------------------------------------------
// entries and records

presets::PresetEntry userPresetEntry (const juce::File& file, const juce::XmlElement* root, const juce::String& reason)
{
    presets::PresetEntry entry;
    entry.xml = file.getFullPathName();
    // The file name stands in until a displayName is found, so a file that would not load still
    // has a name to be listed and sorted by.
    entry.displayName = limits::kept (file.getFileNameWithoutExtension(), limits::maxNameLength);
    entry.flagship = false;
    entry.available = root != nullptr;
    if (root == nullptr)
    {
        entry.problem = reason;
        return entry;
    }

    if (root->hasAttribute ("displayName"))
        entry.displayName = limits::kept (root->getStringAttribute ("displayName"), limits::maxNameLength);
    // Trimmed before it is cut, so blanks at the front use up none of the allowed length.
    if (const auto* description = root->getChildByName ("description"))
        entry.description = limits::kept (description->getAllSubText().trim(), limits::maxDescriptionLength);
    readTags (*root, entry.tags);
    if (const auto* preview = root->getChildByName ("preview"))
        entry.preview = limits::kept (preview->getStringAttribute ("src"), limits::maxDescriptionLength);
    return entry;
}

presets::PresetEntry parseUserPresetFile (const juce::File& file, const PresetParameters* parameters)
{
    const auto read = readLoadablePresetFile (file, parameters);
    return userPresetEntry (file, read.root.get(), read.reason);
}

bool listsBefore (const presets::PresetEntry& a, const presets::PresetEntry& b)
{
    return a.displayName.compareNatural (b.displayName, false) < 0;
}

// Leaves the record's file field at its default; scanUserFolder fills it in for user presets
// before the record is shared.
PresetRecord makePresetRecord (const presets::PresetEntry& entry, const juce::XmlElement* document, const PresetParameters* parameters)
{
    PresetRecord record;
    record.describedWith = parameters;
    record.entry = entry;
    record.descriptor = describePreset (entry, document, parameters);
    record.searchText = searchTextOf (entry, record.descriptor);
    return record;
}

// ---------------------------------------------------------------------------------------------
// the store

PresetRecordStore& PresetRecordStore::shared()
{
    static PresetRecordStore store;
    return store;
}

// A record made with other parameters is a miss, since its descriptor was worked out from them.
// The caller gets a share of the record, which stays valid if another thread replaces or drops it
// in the store.
SharedRecord PresetRecordStore::find (const juce::String& path, const PresetFileInfo& info, const PresetParameters* parameters) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = records.find (path);
    if (it == records.end() || ! it->second->file.sameAs (info) || it->second->describedWith != parameters)
        return {};
    return it->second;
}

void PresetRecordStore::keep (const juce::String& path, SharedRecord record)
{
    const std::lock_guard<std::mutex> lock (mutex);
    records.insert_or_assign (path, std::move (record));
}

// An unknown folder gives a null listing and generation 0. Stored listings are numbered from 1, so
// 0 can also mean "nothing shown" in a library.
PresetRecordStore::Known PresetRecordStore::known (const juce::File& folder) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = folders.find (folder.getFullPathName());
    if (it == folders.end())
        return {};
    return { it->second.listing, it->second.generation };
}

void PresetRecordStore::storeListing (const juce::File& folder, UserFolderListing listing)
{
    const auto path = folder.getFullPathName();
    // The paths are gathered before the listing is moved into the store below, and outside the
    // lock to keep it short.
    std::unordered_set<juce::String, StringHash> listed;
    for (const auto& record : listing.presets)
        listed.insert (record->entry.xml);

    const std::lock_guard<std::mutex> lock (mutex);
    auto& kept = folders[path];
    kept.lastUse = ++uses;
    // The number moves on only when the listing differs, and one counter serves all folders. If A
    // is stored as 1 and B as 2, an unchanged rescan of A leaves it at 1 and a changed one makes
    // it 3.
    if (kept.listing == nullptr || ! sameRecords (kept.listing->presets, listing.presets) || kept.listing->problem != listing.problem)
    {
        kept.listing = std::make_shared<const UserFolderListing> (std::move (listing));
        kept.generation = ++generations; // never one a library has seen, even after forget()
    }

    // the records of files that are gone go with them, and so do the folders used longest ago
    const auto inFolder = [] (const juce::String& file, const juce::String& folderPath)
    { return juce::File (file).getParentDirectory().getFullPathName() == folderPath; };
    juce::String dropped;
    // A call adds at most one folder, so dropping one is enough to get back to the limit. The
    // folder just stored has the highest lastUse and is never the one chosen. Its path is copied
    // first because erase destroys the key.
    if (folders.size() > keptFolders)
    {
        auto oldest = folders.begin();
        for (auto it = folders.begin(); it != folders.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        dropped = oldest->first;
        folders.erase (oldest);
    }
    for (auto it = records.begin(); it != records.end();)
    {
        const auto gone = (inFolder (it->first, path) && listed.count (it->first) == 0) || (dropped.isNotEmpty() && inFolder (it->first, dropped));
        it = gone ? records.erase (it) : std::next (it);
    }
}

void PresetRecordStore::forget()
{
    const std::lock_guard<std::mutex> lock (mutex);
    records.clear();
    folders.clear();
}

// ---------------------------------------------------------------------------------------------
// scanning

std::optional<UserFolderListing> scanUserFolder (const juce::File& folder, const PresetParameters* parameters, PresetRecordStore& store,
                                                 const std::function<bool()>& stop,
                                                 const std::function<void (const UserFolderListing&)>& progress)
{
    auto listed = listPresetFolder (folder);
    UserFolderListing result;
    result.problem = std::move (listed.problem);
    result.presets.reserve (listed.files.size());
    auto lastProgress = juce::Time::getMillisecondCounter();

    for (const auto& file : listed.files)
    {
        // A stopped scan stores no listing, but the records it has already kept stay in the store,
        // so the next scan need not read those files again.
        if (stop && stop())
            return std::nullopt;

        // Taken before the file is read. If the file is changed in between, the record carries the
        // older size or time, the next scan sees a difference and reads it again.
        const auto info = inspectPresetFile (file);
        if (info.kind == PresetFileInfo::Kind::folder)
            continue; // the folder's files only
        const auto path = file.getFullPathName();
        auto record = store.find (path, info, parameters);
        if (record == nullptr)
        {
            const auto read = readLoadablePresetFile (file, parameters);
            auto made = makePresetRecord (userPresetEntry (file, read.root.get(), read.reason), read.root.get(), parameters);
            made.file = info;
            record = std::make_shared<const PresetRecord> (std::move (made));
            // a file that could not be opened may be let in later without any change the
            // file system reports for it: it is tried again on every scan
            const auto mayOpenLater = info.kind == PresetFileInfo::Kind::unreachable || (info.canBeRead() && ! read.wasRead);
            if (! mayOpenLater)
                store.keep (path, record);
        }
        result.presets.push_back (std::move (record));

        // The unsigned difference stays right when the 32-bit counter wraps: from 4294967290 to 94
        // it gives 100, so progress is due.
        if (progress && juce::Time::getMillisecondCounter() - lastProgress >= progressIntervalMs)
        {
            // A sorted copy is handed out, which copies pointers and not presets; result itself is
            // sorted once, at the end.
            auto soFar = result;
            std::sort (soFar.presets.begin(), soFar.presets.end(), recordListsBefore);
            progress (soFar);
            lastProgress = juce::Time::getMillisecondCounter();
        }
    }

    std::sort (result.presets.begin(), result.presets.end(), recordListsBefore);
    store.storeListing (folder, result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// the library

PresetLibrary::PresetLibrary (const juce::AudioProcessorValueTreeState* tree, PresetRecordStore& s)
    : parameters (tree != nullptr ? PresetParameters::of (*tree) : nullptr), store (s)
{
}

// Defined here because the header only declares UserPresetScanner, and destroying the scanner
// pointer needs the whole type.
PresetLibrary::~PresetLibrary() = default;

void PresetLibrary::scanUserPresets (const juce::File& folder)
{
    scannedFolder = folder;
    if (const auto listing = scanUserFolder (folder, parameters.get(), store))
        show (*listing);
    // Read after the scan has stored its listing, so takeScanResults does not offer the same one
    // again.
    shownGeneration = store.known (folder).generation;
}

void PresetLibrary::startScan (const juce::File& folder)
{
    // All libraries that hold this pointer share one scanner, which goes with the last of them. A
    // library that only scans on the calling thread never makes one.
    if (scanner == nullptr)
        scanner = std::make_unique<juce::SharedResourcePointer<UserPresetScanner>>();
    // Another folder's presets must not stay on show while this one is scanned, and generation 0
    // makes any stored listing count as new. A rescan of the same folder keeps its list.
    if (folder != scannedFolder)
    {
        shownGeneration = 0;
        show ({});
    }
    scannedFolder = folder;
    takeScanResults(); // what an earlier scan, or one under way for another browser, has found
    scanTicket = (*scanner)->request (folder, parameters, store);
}

// A complete listing goes before a partial one. Showing a partial one leaves shownGeneration
// alone, so the complete listing is still taken when it arrives. The result is true only when the
// records or the folder's problem differ from what is shown.
bool PresetLibrary::takeScanResults()
{
    if (scanner == nullptr)
        return false;
    const auto known = store.known (scannedFolder);
    if (known.listing != nullptr)
    {
        if (known.generation == shownGeneration)
            return false;
        shownGeneration = known.generation;
        return show (*known.listing);
    }
    if (const auto partial = (*scanner)->partial (scannedFolder, store))
        return show (*partial);
    return false;
}

// A finished ticket is not enough: if the scan stored generation 7 while 6 is shown, this stays
// true until takeScanResults has taken 7 in.
bool PresetLibrary::isScanning() const
{
    return scanner != nullptr
        && (! (*scanner)->hasFinished (scanTicket) || store.known (scannedFolder).generation != shownGeneration);
}

juce::ChangeBroadcaster& PresetLibrary::getScanner() noexcept
{
    if (scanner == nullptr)
        scanner = std::make_unique<juce::SharedResourcePointer<UserPresetScanner>>();
    return scanner->get();
}

// Refilling userPresets invalidates entry pointers handed out earlier, so callers must fetch them
// again after true. The map is cleared for the same reason; factory entries lose their shortcut
// too, but recordFor restores it from factoryRecords without reading a file.
bool PresetLibrary::show (const UserFolderListing& listing)
{
    const auto sameList = sameRecords (userRecords, listing.presets) && folderProblem == listing.problem;
    if (sameList)
        return false;

    userRecords = listing.presets;
    folderProblem = listing.problem;
    userPresets.clear();
    userPresets.reserve (userRecords.size());
    for (const auto& record : userRecords)
        userPresets.push_back (record->entry);

    recordsByEntry.clear();
    // Addresses are taken only once the vector is full and no longer moves. The raw record
    // pointers stay good because userRecords holds a share of each record.
    for (size_t i = 0; i < userPresets.size(); ++i)
        recordsByEntry[&userPresets[i]] = userRecords[i].get();
    return true;
}

const PresetRecord& PresetLibrary::recordFor (const presets::PresetEntry& entry)
{
    if (const auto it = recordsByEntry.find (&entry); it != recordsByEntry.end())
        return *it->second;

    // An entry not in the map is treated as a factory one and looked up by its file name. A
    // document that would not load gets a record too, so it is not tried again on the next pass.
    auto it = factoryRecords.find (entry.xml);
    if (it == factoryRecords.end())
    {
        const auto document = loadPresetDocument (entry, parameters.get());
        it = factoryRecords.emplace (entry.xml, makePresetRecord (entry, document.get(), parameters.get())).first;
    }
    // An unordered_map does not move its elements when it grows, so this pointer stays valid as
    // more factory records are added.
    recordsByEntry[&entry] = &it->second;
    return it->second;
}

// Goes by address, not content: a copy of a user entry gives false.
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
        // with nothing to match, no preset needs to be read or described
        if (query.isEmpty() && tagFilter.isEmpty())
        {
            kept.push_back (entry);
            continue;
        }
        const auto& record = recordFor (*entry);
        if (tagFilter.isNotEmpty())
        {
            const auto& tags = record.descriptor.tags;
            // The tag must match whole and in the same case, unlike the query: " Deep BA " becomes
            // "deep ba" and is found inside "deep bass".
            if (std::find (tags.begin(), tags.end(), tagFilter) == tags.end())
                continue;
        }
        if (query.isEmpty() || record.searchText.contains (query))
            kept.push_back (entry);
    }
    return kept;
}
} // namespace veskand::ui::views
