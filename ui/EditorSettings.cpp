#include "ui/EditorSettings.h"

#include "processor/XmlReading.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
  #include <cerrno>
  #include <fcntl.h>
  #include <sys/file.h>
  #include <unistd.h>
  #define VESKAND_POSIX_FILES 1
#else
  #define VESKAND_POSIX_FILES 0
#endif

namespace veskand::ui
{
namespace
{
// JUCE's properties file layout, which earlier versions of the instrument wrote (as identifiers, so
// that writing a hundred thousand keys does not look each name up again in JUCE's pool of names)
const juce::Identifier fileTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };

juce::String fileNameFor (const juce::String& applicationName, const juce::String& suffix)
{
    return suffix.startsWithChar ('.') ? applicationName + suffix : applicationName + "." + suffix;
}

// Live settings objects by full path. Entries of closed files expire with their last holder.
std::map<juce::String, std::weak_ptr<SettingsFile>>& openFiles()
{
    static std::map<juce::String, std::weak_ptr<SettingsFile>> files;
    return files;
}

bool looksLikeXml (const juce::String& value) { return value.trimStart().startsWithChar ('<'); }

// The text of a settings file holding the values. A value that holds an element is written as
// that element, as JUCE's own properties file does (the standalone shell's audio setup).
juce::String documentOf (const SettingsFile::Values& values)
{
    juce::XmlElement document (fileTag);
    // from the last key back, each put in front: an element finds its last child by walking them
    // all, so appending one key after another would take time growing with the square of their number
    for (auto it = values.rbegin(); it != values.rend(); ++it)
    {
        auto entry = std::make_unique<juce::XmlElement> (valueTag);
        entry->setAttribute (nameAttribute, it->first);
        if (auto element = looksLikeXml (it->second) ? readXml (it->second).root : nullptr)
            entry->addChildElement (element.release());
        else
            entry->setAttribute (valueAttribute, it->second);
        document.prependChildElement (entry.release());
    }
    return document.toString ({});
}

// The settings of a file as read: none when the file is missing, a reason when it exists but is no
// settings file we can read (a folder, a device, too large, unreadable, not XML, nested too deep,
// another document); the bytes of one that was read.
struct SettingsFileContents
{
    enum class State
    {
        missing,
        read,
        damaged
    };
    State state = State::missing;
    SettingsFile::Values values;
    juce::String reason;
    juce::MemoryBlock bytes;
};

SettingsFileContents damaged (const juce::String& reason)
{
    SettingsFileContents contents;
    contents.state = SettingsFileContents::State::damaged;
    contents.reason = reason;
    return contents;
}

// The settings of a document read whole; only whether it is one when the values are not wanted.
SettingsFileContents contentsOf (const juce::XmlElement& root, bool keepValues = true)
{
    SettingsFileContents contents;
    if (! root.hasTagName (fileTag))
        return damaged ("it is not a settings file");

    for (const auto* entry : root.getChildWithTagNameIterator (valueTag))
    {
        const auto name = entry->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;
        const juce::XmlElement* element = nullptr;
        for (const auto* child : entry->getChildIterator())
            if (! child->isTextElement())
            {
                element = child;
                break;
            }
        const auto value = element != nullptr ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                              : entry->getStringAttribute (valueAttribute);
        // a value is read as XML by its user (the shell's audio setup, through JUCE's reader): one
        // that reader would choke on is crafted; text it merely refuses is only text
        if (looksLikeXml (value))
        {
            const auto inside = readXml (value);
            if (inside.kind != XmlProblem::none && inside.kind != XmlProblem::notXml)
                return damaged ("a value in it cannot be read: " + inside.problem);
        }
        if (keepValues)
            contents.values.insert_or_assign (name, value);
    }
    contents.state = SettingsFileContents::State::read;
    return contents;
}

// The file's bytes are read as a document only when they are not the known ones (those this process
// last read or wrote, whose values it holds): every save reads the file, and reading a long one as
// a document would take most of the save.
SettingsFileContents readSettingsFile (const juce::File& file, const juce::MemoryBlock& knownBytes = {},
                                       const SettingsFile::Values& knownValues = {})
{
    juce::MemoryBlock bytes;
    auto read = readFileBytes (file, SettingsFile::maxFileBytes, bytes);
    const auto known = read.outcome == XmlFileRead::Outcome::read && ! bytes.isEmpty() && bytes == knownBytes;
    if (read.outcome == XmlFileRead::Outcome::read && ! known)
        read = readXmlBytes (bytes);
    switch (read.outcome)
    {
        case XmlFileRead::Outcome::missing: return {};
        case XmlFileRead::Outcome::notAFile: return damaged (file.isDirectory() ? "it is a folder" : "it is not a regular file");
        case XmlFileRead::Outcome::tooLarge: return damaged ("it is larger than any settings file");
        case XmlFileRead::Outcome::unreadable: return damaged ("it cannot be read: " + read.detail);
        case XmlFileRead::Outcome::notXml: return damaged (read.detail);
        case XmlFileRead::Outcome::read: break;
    }
    SettingsFileContents contents;
    if (known)
    {
        contents.state = SettingsFileContents::State::read;
        contents.values = knownValues;
    }
    else
    {
        contents = contentsOf (*read.root);
    }
    if (contents.state == SettingsFileContents::State::read)
        contents.bytes = std::move (bytes);
    return contents;
}

// Why the text would be refused, read as a settings file is read (within the limits), or nothing.
juce::String whyUnreadable (const juce::String& text, const XmlLimits& limits = {})
{
    if ((juce::int64) text.getNumBytesAsUTF8() > SettingsFile::maxFileBytes)
        return "it would be larger than any settings file";
    const auto read = readXml (text, limits);
    if (read.root == nullptr)
        return read.problem;
    return contentsOf (*read.root, false).reason;
}

// Through a temporary file in the same folder, renamed over the old one; never a text that would be
// refused when read again (refusal says why, and the file stays as it was).
bool writeText (const juce::File& file, const juce::String& text, juce::String& refusal)
{
    if (refusal = whyUnreadable (text); refusal.isNotEmpty())
        return false;

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

// ---------------------------------------------------------------------------------------------

#if VESKAND_POSIX_FILES
// An open lock file with flock on it: the lock goes with the descriptor, also when the process dies.
struct SettingsFileLock::Held
{
    int descriptor = -1;
};

bool SettingsFileLock::enter (int timeoutMs)
{
    jassert (held == nullptr);
    // never waits on the open: something other than a file in its place refuses the lock instead
    const auto descriptor = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (descriptor < 0)
        return false;
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            held = std::make_unique<Held> (Held { descriptor });
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounterHiRes() >= end)
            break;
        juce::Thread::sleep (2);
    }
    ::close (descriptor);
    return false;
}

void SettingsFileLock::exit()
{
    if (held == nullptr)
        return;
    ::flock (held->descriptor, LOCK_UN);
    ::close (held->descriptor);
    held.reset();
}
#else
struct SettingsFileLock::Held
{
    std::unique_ptr<juce::InterProcessLock> lock;
};

bool SettingsFileLock::enter (int timeoutMs)
{
    jassert (held == nullptr);
    auto lock = std::make_unique<juce::InterProcessLock> (lockFile.getFileName() + "-" + juce::String::toHexString (lockFile.getFullPathName().hashCode64()));
    if (! lock->enter (timeoutMs))
        return false;
    held = std::make_unique<Held> (Held { std::move (lock) });
    return true;
}

void SettingsFileLock::exit()
{
    if (held != nullptr)
        held->lock->exit();
    held.reset();
}
#endif

SettingsFileLock::SettingsFileLock (const juce::File& settingsFile)
    : lockFile (settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock"))
{
}

SettingsFileLock::~SettingsFileLock() { exit(); }

// ---------------------------------------------------------------------------------------------

// JUCE's standalone window reads and writes its keys through a juce::PropertySet: this one holds
// the settings' keys and hands what the window changes back to them.
class SettingsFile::ShellProperties : public juce::PropertySet
{
public:
    explicit ShellProperties (SettingsFile& s) : juce::PropertySet (false), settings (s) {}

    // Filled, set and removed from the settings' side directly, so that no change is handed back.
    void fill (const Values& values)
    {
        juce::StringPairArray pairs (false);
        pairs.addMap ({ values.begin(), values.end() });
        const juce::ScopedLock sl (getLock());
        getAllProperties() = std::move (pairs);
    }
    void set (const juce::String& key, const juce::String& value)
    {
        const juce::ScopedLock sl (getLock());
        getAllProperties().set (key, value);
    }
    void remove (const juce::String& key)
    {
        const juce::ScopedLock sl (getLock());
        getAllProperties().remove (juce::StringRef (key));
    }

protected:
    void propertyChanged() override { settings.takeShellChanges (getAllProperties()); }

private:
    SettingsFile& settings;
};

// ---------------------------------------------------------------------------------------------

SettingsFile::SettingsFile (const juce::File& f)
    : file (f), processLock (f)
{
    // under the lock, so that two processes starting on a damaged file do not both move it
    const auto locked = processLock.enter (lockTimeoutMs);
    lastStamp = stampNow();
    auto contents = readSettingsFile (file);
    if (contents.state == SettingsFileContents::State::damaged)
    {
        if (! locked || ! keepAside (contents.reason, "Its settings start again from the defaults"))
        {
            writable = false;
            heading = problemTitle;
            problem = "Veskand could not read its settings file " + file.getFullPathName() + ": " + contents.reason
                    + ". The file was left as it is, and the default settings are used without being kept.";
        }
        lastStamp = stampNow();
    }
    if (locked)
        processLock.exit();
    lastSynced = contents.values;
    lastSyncedBytes = std::move (contents.bytes);
    held = std::move (contents.values);
}

SettingsFile::~SettingsFile()
{
    stopTimer();
    saveIfNeeded();
}

bool SettingsFile::keepAside (const juce::String& reason, const juce::String& outcome)
{
    const auto aside = file.getParentDirectory().getNonexistentChildFile (file.getFileName() + ".damaged", {}, true);
    if (! file.moveFileTo (aside))
        return false;
    heading = problemTitle;
    problem = "Veskand could not read its settings file: " + reason + ". " + outcome + "; the file was kept as \""
            + aside.getFileName() + "\" in " + aside.getParentDirectory().getFullPathName() + ".";
    return true;
}

juce::String SettingsFile::whyValueCannotBeKept (const juce::String& value)
{
    XmlLimits half;
    half.valueCopyingAllowance /= 2;
    return whyUnreadable (documentOf ({ { "value", value } }), half);
}

juce::String SettingsFile::takeProblem()
{
    auto taken = problem;
    problem.clear();
    return taken;
}

SettingsFile::Stamp SettingsFile::stampNow() const
{
    Stamp stamp;
    stamp.exists = file.exists();
    if (stamp.exists)
    {
        stamp.identity = file.getFileIdentifier();
        stamp.size = file.getSize();
        stamp.modified = file.getLastModificationTime().toMilliseconds();
    }
    return stamp;
}

const juce::String* SettingsFile::find (juce::StringRef key) const
{
    const auto found = held.find (juce::String (key));
    return found != held.end() ? &found->second : nullptr;
}

juce::String SettingsFile::getValue (juce::StringRef key, const juce::String& fallback) const
{
    const auto* value = find (key);
    return value != nullptr ? *value : fallback;
}

int SettingsFile::getIntValue (juce::StringRef key, int fallback) const
{
    const auto* value = find (key);
    return value != nullptr ? value->getIntValue() : fallback;
}

double SettingsFile::getDoubleValue (juce::StringRef key, double fallback) const
{
    const auto* value = find (key);
    return value != nullptr ? value->getDoubleValue() : fallback;
}

bool SettingsFile::getBoolValue (juce::StringRef key, bool fallback) const
{
    const auto* value = find (key);
    return value != nullptr ? value->getIntValue() != 0 : fallback;
}

std::unique_ptr<juce::XmlElement> SettingsFile::getXmlValue (juce::StringRef key) const
{
    const auto* value = find (key);
    return value != nullptr ? readXml (*value).root : nullptr;
}

bool SettingsFile::containsKey (juce::StringRef key) const { return find (key) != nullptr; }

void SettingsFile::setValue (juce::StringRef key, const juce::var& value)
{
    jassert (key.isNotEmpty());
    if (key.isEmpty())
        return;
    const auto text = value.toString();
    const auto [entry, added] = held.try_emplace (juce::String (key), text);
    if (! added)
    {
        if (entry->second == text)
            return;
        entry->second = text;
    }
    if (shellProperties != nullptr)
        shellProperties->set (entry->first, text);
    changed();
}

void SettingsFile::setValue (juce::StringRef key, const juce::XmlElement* xml)
{
    setValue (key, xml == nullptr ? juce::var() : juce::var (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())));
}

void SettingsFile::removeValue (juce::StringRef key)
{
    const juce::String name (key);
    if (held.erase (name) == 0)
        return;
    if (shellProperties != nullptr)
        shellProperties->remove (name);
    changed();
}

juce::PropertySet& SettingsFile::asPropertySet()
{
    if (shellProperties == nullptr)
    {
        shellProperties = std::make_unique<ShellProperties> (*this);
        shellProperties->fill (held);
    }
    return *shellProperties;
}

void SettingsFile::changed()
{
    needsWriting = true;
    startTimer (delayedSaveMs);
}

// The window's set held what this object holds until the window changed it: what differs now is
// the window's.
void SettingsFile::takeShellChanges (const juce::StringPairArray& shellValues)
{
    Values values;
    for (int i = 0; i < shellValues.size(); ++i)
        values.insert_or_assign (shellValues.getAllKeys()[i], shellValues.getAllValues()[i]);
    if (values == held)
        return;
    held = std::move (values);
    changed();
}

void SettingsFile::hold (Values values)
{
    // after most saves the file holds just what was held; filling the shell's set again costs more
    // than reading the file
    if (values == held)
        return;
    held = std::move (values);
    if (shellProperties != nullptr)
        shellProperties->fill (held);
}

// What the file holds with this process's own changes since it last synced laid over it: keys it
// set to another value, and keys it removed (an un-starred favourite must not come back).
SettingsFile::Values SettingsFile::withOwnChanges (Values onDisk) const
{
    for (const auto& [key, value] : held)
    {
        const auto synced = lastSynced.find (key);
        if (synced == lastSynced.end() || synced->second != value)
            onDisk.insert_or_assign (key, value);
    }
    for (const auto& [key, value] : lastSynced)
        if (held.find (key) == held.end())
            onDisk.erase (key);
    return onDisk;
}

bool SettingsFile::save() { return save (lockTimeoutMs); }

bool SettingsFile::save (int lockWaitMs)
{
    stopTimer();
    if (! writable || file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;
    // the editor saves after every choice, also one that changed nothing: reading the whole file
    // under the lock for that would be the bulk of opening the editor with a long file
    if (! needsWriting)
    {
        reloadIfChanged();
        return true;
    }
    // another process kept the file for the whole limit: the change stays and is tried again
    // later by itself, since the musician who starred a preset may change nothing more
    if (! processLock.enter (lockWaitMs))
    {
        startTimer (delayedSaveMs);
        return false;
    }
    const juce::ScopeGuard unlock { [this] { processLock.exit(); } };

    auto contents = readSettingsFile (file, lastSyncedBytes, lastSynced);
    if (contents.state == SettingsFileContents::State::damaged)
    {
        if (! keepAside (contents.reason, "The settings it held when last read were written again"))
        {
            writable = false;
            return false;
        }
        // what it held before it was damaged is the best there is
        contents.values = lastSynced;
    }
    auto merged = withOwnChanges (contents.values);
    // nothing of ours differs from what the file holds: it stays as it is, byte for byte (a theme
    // the editor could not use is kept as the user left it, for instance)
    const auto unchanged = contents.state == SettingsFileContents::State::read && merged == contents.values;
    const auto text = unchanged ? juce::String() : documentOf (merged);
    juce::String refusal;
    if (! unchanged && ! writeText (file, text, refusal))
    {
        // the file stays as it was, and what changed stays in use here; said once for each reason
        // (a problem not yet told goes first)
        if (refusal.isNotEmpty() && refusal != lastSaveRefusal && problem.isEmpty())
        {
            lastSaveRefusal = refusal;
            heading = notSavedTitle;
            problem = "Veskand did not save its settings to " + file.getFullPathName() + ", since it could not have read them again: "
                    + refusal + ". The file was left as it was; the settings changed since are kept only while Veskand runs.";
        }
        return false;
    }

    lastStamp = stampNow();
    lastSynced = merged;
    lastSyncedBytes = unchanged ? std::move (contents.bytes) : juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    hold (std::move (merged));
    needsWriting = false;
    return true;
}

bool SettingsFile::saveIfNeeded() { return ! needsToBeSaved() || save(); }

void SettingsFile::reloadIfChanged()
{
    const auto stamp = stampNow();
    if (stamp == lastStamp)
        return;
    // no lock: every writer replaces the file whole, so this reads one version or the other; a
    // file that became unreadable is left to the next save, which keeps it aside
    auto contents = readSettingsFile (file, lastSyncedBytes, lastSynced);
    if (contents.state == SettingsFileContents::State::damaged)
        return;
    auto merged = withOwnChanges (contents.values);
    lastSynced = std::move (contents.values);
    lastSyncedBytes = std::move (contents.bytes);
    lastStamp = stamp;
    hold (std::move (merged));
}

// Nobody waits for a delayed save, so it never holds up the message thread for a file another
// process holds: it looks once and tries again after the delay.
void SettingsFile::timerCallback()
{
    if (needsToBeSaved())
        save (0);
}

// ---------------------------------------------------------------------------------------------

juce::File settingsFileFor (const juce::String& applicationName, const juce::String& suffix)
{
    const auto fileName = fileNameFor (applicationName, suffix);
    const auto home = juce::SystemStats::getEnvironmentVariable ("VARRIN_SETTINGS_HOME", {}).trim();
    if (home.isNotEmpty())
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (home).getChildFile (fileName);

    return defaultSettingsFileFor (applicationName, suffix);
}

// The product folder of the user's application data on every platform (JUCE's own default on
// Linux would be a hidden folder in the home folder instead).
juce::File defaultSettingsFileFor (const juce::String& applicationName, const juce::String& suffix)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (applicationName)
        .getChildFile (fileNameFor (applicationName, suffix));
}

std::shared_ptr<SettingsFile> openSharedSettingsFile (const juce::File& file)
{
    if (file == juce::File())
        return nullptr;
    auto& files = openFiles();
    const auto key = file.getFullPathName();
    if (auto existing = files[key].lock())
    {
        existing->reloadIfChanged();
        return existing;
    }

    auto opened = std::make_shared<SettingsFile> (file);
    files[key] = opened;
    return opened;
}

std::shared_ptr<SettingsFile> openSettingsFile (const juce::String& applicationName, const juce::String& suffix)
{
    return openSharedSettingsFile (settingsFileFor (applicationName, suffix));
}
} // namespace veskand::ui
