#include "ui/PresetFileReader.h"

#include "processor/VeskandAudioProcessor.h"
#include "processor/XmlNesting.h"

#include <algorithm>
#include <cstring>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
  #include <cerrno>
  #include <dirent.h>
  #include <fcntl.h>
  #include <sys/stat.h>
  #include <unistd.h>
  #define VESKAND_POSIX_FILES 1
#else
  #define VESKAND_POSIX_FILES 0
#endif

namespace veskand::ui
{
namespace
{
// Our documents are three levels deep.
constexpr int maxPresetNesting = 64;

juce::String named (const juce::File& file) { return "The file " + file.getFileName(); }

juce::String systemError (int error) { return juce::String (std::strerror (error)); }

// Fills in why the document has no root: "<The file x.xml><sentence>" and the few words.
void refuse (PresetFileDocument& result, const juce::File& file, const juce::String& sentence, const juce::String& reason)
{
    result.root.reset();
    result.problem = named (file) + sentence;
    result.reason = reason;
}

const juce::String tooLargeSentence { " is too large to be a preset (over 1 MB)." }, tooLargeReason { "Too large to be a preset (over 1 MB)" };
const juce::String tooDeepSentence { " is not a preset: its elements are nested far too deep." },
    tooDeepReason { "Nested far too deep to be a preset" };

// Why a file the file system describes so cannot be read; empty for a regular file.
void refuseByKind (PresetFileDocument& result, const juce::File& file, const PresetFileInfo& info)
{
    using Kind = PresetFileInfo::Kind;
    switch (info.kind)
    {
        case Kind::missing: refuse (result, file, " does not exist.", "File not found"); return;
        case Kind::folder: refuse (result, file, " is a folder, not a preset file.", "A folder, not a preset file"); return;
        case Kind::device: refuse (result, file, " is a device, not a preset file.", "A device, not a preset file"); return;
        case Kind::pipe: refuse (result, file, " is a pipe or socket, not a preset file.", "A pipe or socket, not a preset file"); return;
        case Kind::danglingLink:
            refuse (result, file, " is a link to a file that does not exist.", "A link to a file that does not exist");
            return;
        case Kind::linkLoop:
            refuse (result, file, " is a link that leads round in a loop.", "A link that leads round in a loop");
            return;
        case Kind::unreachable:
            refuse (result, file, " cannot be reached: " + systemError (info.error) + ".", "Cannot be reached: " + systemError (info.error));
            return;
        case Kind::regular: break;
    }
    if (! info.canBeRead())
        refuse (result, file, tooLargeSentence, tooLargeReason);
}

#if VESKAND_POSIX_FILES
PresetFileInfo infoOf (const struct stat& s)
{
    PresetFileInfo info;
    info.kind = S_ISREG (s.st_mode) ? PresetFileInfo::Kind::regular
              : S_ISDIR (s.st_mode) ? PresetFileInfo::Kind::folder
              : S_ISCHR (s.st_mode) || S_ISBLK (s.st_mode) ? PresetFileInfo::Kind::device
                                    : PresetFileInfo::Kind::pipe;
    info.size = (juce::int64) s.st_size;
   #if JUCE_MAC
    info.modifiedNanoseconds = (juce::int64) s.st_mtimespec.tv_sec * 1000000000 + (juce::int64) s.st_mtimespec.tv_nsec;
   #else
    info.modifiedNanoseconds = (juce::int64) s.st_mtim.tv_sec * 1000000000 + (juce::int64) s.st_mtim.tv_nsec;
   #endif
    return info;
}

// Opens without waiting (a pipe swapped in after the look would otherwise block the open) and
// checks again on the open file that it is regular and small enough; reads at most one byte more
// than the limit.
bool readBytes (const juce::File& file, juce::MemoryBlock& bytes, PresetFileDocument& result)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        const auto error = errno;
        refuse (result, file, " could not be opened: " + systemError (error) + ".", "Cannot be opened: " + systemError (error));
        return false;
    }
    struct stat s {};
    const auto opened = ::fstat (fd, &s) == 0 ? infoOf (s) : PresetFileInfo {};
    if (! opened.canBeRead())
    {
        ::close (fd);
        refuseByKind (result, file, opened);
        return false;
    }

    // room for the size the file has now and one byte more, so that a file that grew since is
    // noticed; the buffer grows up to one byte past the limit
    bytes.setSize ((size_t) std::min (opened.size, maxPresetFileBytes) + 1);
    size_t filled = 0;
    for (;;)
    {
        if (filled == bytes.getSize())
        {
            if (bytes.getSize() > (size_t) maxPresetFileBytes)
                break;
            bytes.setSize (std::min (bytes.getSize() * 2, (size_t) maxPresetFileBytes + 1));
        }
        const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const auto error = errno;
            ::close (fd);
            refuse (result, file, " could not be read: " + systemError (error) + ".", "Cannot be read: " + systemError (error));
            return false;
        }
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    ::close (fd);
    if (filled > (size_t) maxPresetFileBytes)
    {
        refuse (result, file, tooLargeSentence, tooLargeReason);
        return false;
    }
    bytes.setSize (filled);
    return true;
}
#else
bool readBytes (const juce::File& file, juce::MemoryBlock& bytes, PresetFileDocument& result)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        refuse (result, file, " could not be opened.", "Cannot be opened");
        return false;
    }
    in.readIntoMemoryBlock (bytes, (juce::ssize_t) maxPresetFileBytes + 1);
    if ((juce::int64) bytes.getSize() > maxPresetFileBytes)
    {
        refuse (result, file, tooLargeSentence, tooLargeReason);
        return false;
    }
    return true;
}
#endif
} // namespace

PresetFileInfo inspectPresetFile (const juce::File& file)
{
    if (file == juce::File())
        return {};
#if VESKAND_POSIX_FILES
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat s {};
    if (::stat (path, &s) == 0)
        return infoOf (s);
    PresetFileInfo info;
    const auto error = errno;
    if (error == ELOOP)
        info.kind = PresetFileInfo::Kind::linkLoop;
    else if (error == ENOENT || error == ENOTDIR)
        info.kind = ::lstat (path, &s) == 0 ? PresetFileInfo::Kind::danglingLink : PresetFileInfo::Kind::missing;
    else
    {
        info.kind = PresetFileInfo::Kind::unreachable;
        info.error = error;
    }
    return info;
#else
    PresetFileInfo info;
    if (file.isDirectory())
        info.kind = PresetFileInfo::Kind::folder;
    else if (file.existsAsFile())
        info.kind = PresetFileInfo::Kind::regular;
    info.size = file.getSize();
    info.modifiedNanoseconds = file.getLastModificationTime().toMilliseconds() * 1000000;
    return info;
#endif
}

PresetFileDocument readPresetFile (const juce::File& file)
{
    PresetFileDocument result;
    const auto info = inspectPresetFile (file);
    refuseByKind (result, file, info);
    if (result.problem.isNotEmpty())
        return result;

    juce::MemoryBlock bytes;
    if (! readBytes (file, bytes, result))
        return result;
    result.wasRead = true;
    if (bytes.isEmpty())
    {
        refuse (result, file, " is empty.", "An empty file");
        return result;
    }

    // the stream reader takes a byte-order mark, UTF-16 included, as a text editor would have written it
    juce::MemoryInputStream in (bytes, false);
    const auto text = in.readEntireStreamAsString();
    const auto* utf8 = text.toRawUTF8();
    if (! xmlNestedNoDeeperThan (utf8, (int) std::strlen (utf8), maxPresetNesting))
    {
        refuse (result, file, tooDeepSentence, tooDeepReason);
        return result;
    }
    result.root = juce::parseXML (text);
    if (result.root == nullptr)
        refuse (result, file, " could not be read as XML: it is cut short or damaged.", "Not XML: cut short or damaged");
    return result;
}

PresetFileDocument readLoadablePresetFile (const juce::File& file, const PresetParameters* parameters)
{
    auto result = readPresetFile (file);
    if (result.root == nullptr)
        return result;
    if (! VeskandAudioProcessor::makesTree (*result.root))
    {
        refuse (result, file, tooDeepSentence, tooDeepReason);
        return result;
    }
    if (parameters == nullptr)
        return result;
    for (auto* child : result.root->getChildWithTagNameIterator ("PARAM"))
        if (parameters->find (child->getStringAttribute ("id")) != nullptr)
            return result;
    refuse (result, file, " holds no sound of this instrument.", "Holds no sound of this instrument");
    return result;
}

PresetFolderListing listPresetFolder (const juce::File& folder)
{
    PresetFolderListing listing;
    const auto wildcardIgnoresCase = ! juce::File::areFileNamesCaseSensitive();
    const auto wanted = [&] (const juce::String& name) { return name.matchesWildcard ("*.xml", wildcardIgnoresCase); };
#if VESKAND_POSIX_FILES
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
    {
        const auto error = errno;
        if (error == ENOENT)
            return listing; // nothing saved yet
        const auto why = error == ENOTDIR ? juce::String ("it is not a folder")
                       : error == ELOOP   ? juce::String ("it is a link that leads round in a loop")
                                          : systemError (error);
        listing.problem = "The user preset folder " + folder.getFullPathName() + " cannot be read: " + why + ".";
        return listing;
    }
    for (;;)
    {
        errno = 0;
        const auto* item = ::readdir (dir);
        if (item == nullptr)
        {
            if (const auto error = errno; error != 0)
                listing.problem = "The user preset folder " + folder.getFullPathName() + " could not be read to its end: "
                                + systemError (error) + ".";
            break;
        }
        const auto name = juce::String::fromUTF8 (item->d_name);
        if (name != "." && name != ".." && wanted (name))
            listing.files.push_back (folder.getChildFile (name));
    }
    ::closedir (dir);
#else
    if (! folder.exists())
        return listing;
    if (! folder.isDirectory())
    {
        listing.problem = "The user preset folder " + folder.getFullPathName() + " cannot be read: it is not a folder.";
        return listing;
    }
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (wanted (entry.getFile().getFileName()))
            listing.files.push_back (entry.getFile());
#endif
    return listing;
}
} // namespace veskand::ui
