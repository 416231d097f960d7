#pragma once

// The editor's settings file: display scale, tooltips, theme, last page and the browser's
// favourites, beside the standalone shell's own keys. One object per file in a process, shared by
// every holder; processes that share the file (a standalone and a host, two hosts) write only the
// keys they changed into what the file holds, so none loses the other's. A file that cannot be
// read is kept aside, never written over. Message thread only.

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>
#include <map>
#include <memory>

namespace veskand::ui
{
// The lock every process holds on a settings file while it reads and writes it: a lock file beside
// it ("Veskand.settings.lock", left in place), so it goes wherever the settings file goes and is
// gone with its folder. Not for holding across calls: one enter, one exit.
class SettingsFileLock
{
public:
    explicit SettingsFileLock (const juce::File& settingsFile);
    ~SettingsFileLock();

    // False when another process held it for the whole time, or the lock file cannot be made.
    bool enter (int timeoutMs);
    void exit();

private:
    struct Held;
    juce::File lockFile;
    std::unique_ptr<Held> held;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};

// The keys and values of the file as this process holds them, each key found without walking the
// others (a favourite is a key, and a damaged or crafted file may hold a hundred thousand); what
// JUCE's standalone window keeps goes through a juce::PropertySet of the same keys.
class SettingsFile : private juce::Timer
{
public:
    // A larger file is not one of ours and is not read.
    static constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;
    // How long a save or the first read waits for another process that is writing the file.
    static constexpr int lockTimeoutMs = 2000;
    // A change that its writer does not save at once is saved after this delay (the standalone
    // shell's keys), and when the object goes.
    static constexpr int delayedSaveMs = 3000;

    // Reads the file. One that exists but cannot be read as a settings file is moved aside to a
    // free name beside it ("Veskand.settings.damaged"), and the set starts empty; when it cannot be
    // moved, it is left alone and nothing is ever written over it.
    explicit SettingsFile (const juce::File& file);
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    // The values as juce::PropertySet reads and writes them (numbers and booleans as text, an
    // element as its text on one line); an empty key is never set.
    juce::String getValue (juce::StringRef key, const juce::String& fallback = {}) const;
    int getIntValue (juce::StringRef key, int fallback = 0) const;
    double getDoubleValue (juce::StringRef key, double fallback = 0.0) const;
    bool getBoolValue (juce::StringRef key, bool fallback = false) const;
    std::unique_ptr<juce::XmlElement> getXmlValue (juce::StringRef key) const;
    bool containsKey (juce::StringRef key) const;
    int getNumKeys() const noexcept { return (int) held.size(); }
    void setValue (juce::StringRef key, const juce::var& value);
    void setValue (juce::StringRef key, const juce::XmlElement* xml);
    void removeValue (juce::StringRef key);

    // The same keys as a juce::PropertySet, for JUCE's standalone window: what either side changes,
    // the other holds at once. Made on first use (filling it costs more than reading the file, and
    // only the standalone program needs it); it lives as long as this object.
    juce::PropertySet& asPropertySet();

    // Writes the keys this process set or removed since it last read or wrote the file into what
    // the file holds now, under a lock every process takes, by replacing the file in one step; then
    // holds what it wrote. False when nothing was written: the changes stay and go with the next save,
    // which comes by itself after the delay when another process held the file too long (and,
    // made by itself, never waits for the file).
    // A file its reader would refuse is never written (the problem says why). With no change of its
    // own, it only takes in what another process wrote.
    bool save();
    bool saveIfNeeded();
    bool needsToBeSaved() const noexcept { return needsWriting; }

    // Takes in what another process wrote since this one last read or wrote the file, keeping this
    // process's unsaved changes. Costs one look at the file when it did not change.
    void reloadIfChanged();

    // What the user should be told about a file that could not be read, or settings that could not
    // be saved, once: the first caller gets it, later ones an empty text. The title is one of the two
    // below.
    bool hasProblem() const noexcept { return problem.isNotEmpty(); }
    const juce::String& getProblemTitle() const noexcept { return heading; }
    juce::String takeProblem();
    static inline const juce::String problemTitle { "Settings file not read" };
    static inline const juce::String notSavedTitle { "Settings not saved" };

    // Why a value could not be kept in the file, or nothing. The file's reader refuses a document
    // that would take JUCE's reader far too long, which a long value full of characters written as
    // escapes does (quotes, tabs, line breaks, &, < and >, and every character beyond ASCII); a
    // save that would write one is refused, and the file kept as it was. This asks whether the value
    // alone would take more than half of what a file is allowed, leaving the rest to the other keys:
    // ask it before taking a long text from outside that is meant to be kept (an imported theme).
    static juce::String whyValueCannotBeKept (const juce::String& value);

    // Keys in the order of their UTF-8 bytes, which is the order of their characters that
    // juce::String compares one at a time, found in a fraction of its time.
    struct KeyOrder
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept
        {
            return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
        }
    };
    using Values = std::map<juce::String, juce::String, KeyOrder>;

private:
    // What the file system says of the file: another version of it has another stamp (every write
    // replaces the file, so the new one is another file even within the same second and size).
    struct Stamp
    {
        bool exists = false;
        juce::uint64 identity = 0;
        juce::int64 size = 0, modified = 0;
        bool operator== (const Stamp& other) const
        {
            return exists == other.exists && identity == other.identity && size == other.size && modified == other.modified;
        }
    };
    Stamp stampNow() const;

    class ShellProperties;

    void timerCallback() override;
    // Waits at most that long for another process that holds the file.
    bool save (int lockWaitMs);
    const juce::String* find (juce::StringRef key) const;
    // A change of this process's own, to be written.
    void changed();
    void hold (Values values);
    void takeShellChanges (const juce::StringPairArray& shellValues);
    Values withOwnChanges (Values onDisk) const;
    // Moves the unreadable file aside and says so, with what follows; false when it could not be moved.
    bool keepAside (const juce::String& reason, const juce::String& outcome);

    juce::File file;
    SettingsFileLock processLock;
    Values held;         // what this process holds: what it last synced with its own changes over it
    Values lastSynced;   // what the file held when this process last read or wrote it
    juce::MemoryBlock lastSyncedBytes;   // the file's bytes then
    std::unique_ptr<ShellProperties> shellProperties;
    Stamp lastStamp;
    bool needsWriting = false;
    bool writable = true;
    juce::String problem, heading { problemTitle };
    juce::String lastSaveRefusal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};

// The file that openSettingsFile opens for these names: in the folder that VARRIN_SETTINGS_HOME
// names (a relative path counts from the home folder; an empty value is ignored), otherwise in
// the product folder of the user's application data.
juce::File settingsFileFor (const juce::String& applicationName, const juce::String& suffix);

// The file in the product folder of the user's application data, whatever VARRIN_SETTINGS_HOME
// says: where the standalone shell keeps its own keys.
juce::File defaultSettingsFileFor (const juce::String& applicationName, const juce::String& suffix);

// The shared object of that file: read from disk by its first holder; a later holder gets it with
// what other processes wrote since taken in. Null only when no file can be named.
std::shared_ptr<SettingsFile> openSettingsFile (const juce::String& applicationName, const juce::String& suffix);

// The same shared object for a file named directly (the standalone shell's own file).
std::shared_ptr<SettingsFile> openSharedSettingsFile (const juce::File& file);
} // namespace veskand::ui
