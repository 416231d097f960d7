#include "ui/PresetFileReader.h"

#include "processor/XmlNesting.h"

#include <algorithm>
#include <cstring>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
  #include <cerrno>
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

#if VESKAND_POSIX_FILES
PresetFileInfo infoOf (const struct stat& s)
{
    PresetFileInfo info;
    info.kind = S_ISREG (s.st_mode) ? PresetFileInfo::Kind::regular
              : S_ISDIR (s.st_mode) ? PresetFileInfo::Kind::folder
                                    : PresetFileInfo::Kind::special;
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
bool readBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::String& problem)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        problem = named (file) + " could not be opened: " + juce::String (std::strerror (errno)) + ".";
        return false;
    }
    struct stat s {};
    const auto opened = ::fstat (fd, &s) == 0 ? infoOf (s) : PresetFileInfo {};
    if (! opened.canBeRead())
    {
        ::close (fd);
        problem = named (file) + (opened.isRegular() ? " is too large to be a preset." : " is not a preset file.");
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
            ::close (fd);
            problem = named (file) + " could not be read: " + juce::String (std::strerror (errno)) + ".";
            return false;
        }
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    ::close (fd);
    if (filled > (size_t) maxPresetFileBytes)
    {
        problem = named (file) + " is too large to be a preset.";
        return false;
    }
    bytes.setSize (filled);
    return true;
}
#else
bool readBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::String& problem)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        problem = named (file) + " could not be opened.";
        return false;
    }
    in.readIntoMemoryBlock (bytes, (juce::ssize_t) maxPresetFileBytes + 1);
    if ((juce::int64) bytes.getSize() > maxPresetFileBytes)
    {
        problem = named (file) + " is too large to be a preset.";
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
    struct stat s {};
    if (::stat (file.getFullPathName().toRawUTF8(), &s) != 0)
        return {};
    return infoOf (s);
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
    switch (info.kind)
    {
        case PresetFileInfo::Kind::missing: result.problem = named (file) + " does not exist."; return result;
        case PresetFileInfo::Kind::folder:
        case PresetFileInfo::Kind::special: result.problem = named (file) + " is not a preset file."; return result;
        case PresetFileInfo::Kind::regular: break;
    }
    if (! info.canBeRead())
    {
        result.problem = named (file) + " is too large to be a preset.";
        return result;
    }

    juce::MemoryBlock bytes;
    if (! readBytes (file, bytes, result.problem))
        return result;
    result.wasRead = true;

    // the stream reader takes a byte-order mark, UTF-16 included, as a text editor would have written it
    juce::MemoryInputStream in (bytes, false);
    const auto text = in.readEntireStreamAsString();
    const auto* utf8 = text.toRawUTF8();
    if (! xmlNestedNoDeeperThan (utf8, (int) std::strlen (utf8), maxPresetNesting))
    {
        result.problem = named (file) + " is not a preset: its elements are nested far too deep.";
        return result;
    }
    result.root = juce::parseXML (text);
    if (result.root == nullptr)
        result.problem = named (file) + " could not be read as XML.";
    return result;
}
} // namespace veskand::ui
