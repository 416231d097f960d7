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
// JUCE's properties file layout, which earlier versions of the instrument wrote
const juce::String fileTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };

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
    for (const auto& [key, value] : values)
    {
        auto* entry = document.createNewChildElement (valueTag);
        entry->setAttribute (nameAttribute, key);
        if (auto element = looksLikeXml (value) ? readXml (value).root : nullptr)
            entry->addChildElement (element.release());
        else
            entry->setAttribute (valueAttribute, value);
    }
    return document.toString ({});
}

// The settings of a file as read: none when the file is missing, a reason when it exists but is no
// settings file we can read (a folder, a device, too large, unreadable, not XML, nested too deep,
// another document).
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
};

SettingsFileContents damaged (const juce::String& reason)
{
    SettingsFileContents contents;
    contents.state = SettingsFileContents::State::damaged;
    contents.reason = reason;
    return contents;
}

// The settings of a document read whole.
SettingsFileContents contentsOf (const juce::XmlElement& root)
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
        contents.values.insert_or_assign (name, value);
    }
    contents.state = SettingsFileContents::State::read;
    return contents;
}

SettingsFileContents readSettingsFile (const juce::File& file)
{
    const auto read = readXmlFile (file, SettingsFile::maxFileBytes);
    switch (read.outcome)
    {
        case XmlFileRead::Outcome::missing: return {};
        case XmlFileRead::Outcome::notAFile: return damaged (file.isDirectory() ? "it is a folder" : "it is not a regular file");
        case XmlFileRead::Outcome::tooLarge: return damaged ("it is larger than any settings file");
        case XmlFileRead::Outcome::unreadable: return damaged ("it cannot be read: " + read.detail);
        case XmlFileRead::Outcome::notXml: return damaged (read.detail);
        case XmlFileRead::Outcome::read: break;
    }
    return contentsOf (*read.root);
}

// Why the text would be refused, read as a settings file is read (within the limits), or nothing.
juce::String whyUnreadable (const juce::String& text, const XmlLimits& limits = {})
{
    if ((juce::int64) text.getNumBytesAsUTF8() > SettingsFile::maxFileBytes)
        return "it would be larger than any settings file";
    const auto read = readXml (text, limits);
    if (read.root == nullptr)
        return read.problem;
    return contentsOf (*read.root).reason;
}

// Through a temporary file in the same folder, renamed over the old one; never a text that would be
// refused when read again (refusal says why, and the file stays as it was).
bool writeValues (const juce::File& file, const SettingsFile::Values& values, juce::String& refusal)
{
    const auto text = documentOf (values);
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

// ---------------------------------------------------------------------------------------------

SettingsFile::SettingsFile (const juce::File& f)
    : juce::PropertySet (false), file (f), processLock (f)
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
    hold (contents.values);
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

SettingsFile::Values SettingsFile::heldValues()
{
    const juce::ScopedLock sl (getLock());
    const auto& all = getAllProperties();
    Values values;
    for (int i = 0; i < all.size(); ++i)
        values.insert_or_assign (all.getAllKeys()[i], all.getAllValues()[i]);
    return values;
}

void SettingsFile::hold (const Values& values)
{
    juce::StringPairArray held (false);
    held.addMap (values);
    const juce::ScopedLock sl (getLock());
    getAllProperties() = held;
}

// What the file holds with this process's own changes since it last synced laid over it: keys it
// set to another value, and keys it removed (an un-starred favourite must not come back).
SettingsFile::Values SettingsFile::withOwnChanges (Values onDisk)
{
    const auto held = heldValues();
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

bool SettingsFile::save()
{
    stopTimer();
    if (! writable || file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;
    if (! processLock.enter (lockTimeoutMs))
        return false;
    const juce::ScopeGuard unlock { [this] { processLock.exit(); } };

    auto contents = readSettingsFile (file);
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
    const auto merged = withOwnChanges (contents.values);
    // nothing of ours differs from what the file holds: it stays as it is, byte for byte (a theme
    // the editor could not use is kept as the user left it, for instance)
    const auto unchanged = contents.state == SettingsFileContents::State::read && merged == contents.values;
    juce::String refusal;
    if (! unchanged && ! writeValues (file, merged, refusal))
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
    hold (merged);
    const juce::ScopedLock sl (getLock());
    needsWriting = false;
    return true;
}

bool SettingsFile::saveIfNeeded() { return ! needsToBeSaved() || save(); }

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl (getLock());
    return needsWriting;
}

void SettingsFile::reloadIfChanged()
{
    const auto stamp = stampNow();
    if (stamp == lastStamp)
        return;
    // no lock: every writer replaces the file whole, so this reads one version or the other; a
    // file that became unreadable is left to the next save, which keeps it aside
    auto contents = readSettingsFile (file);
    if (contents.state == SettingsFileContents::State::damaged)
        return;
    const auto merged = withOwnChanges (contents.values);
    lastSynced = std::move (contents.values);
    lastStamp = stamp;
    hold (merged);
}

void SettingsFile::propertyChanged()
{
    {
        const juce::ScopedLock sl (getLock());
        needsWriting = true;
    }
    startTimer (delayedSaveMs);
}

void SettingsFile::timerCallback() { saveIfNeeded(); }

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
