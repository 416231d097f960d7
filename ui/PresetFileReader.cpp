#include "ui/PresetFileReader.h"

#include "processor/XmlReading.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
  #include <sys/stat.h>
  #define VESKAND_POSIX_FILES 1
#else
  #define VESKAND_POSIX_FILES 0
#endif

namespace veskand::ui
{
namespace
{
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
    auto read = readXmlFile (file, maxPresetFileBytes);
    result.wasRead = read.wasRead();
    using Outcome = XmlFileRead::Outcome;
    switch (read.outcome)
    {
        case Outcome::read:       result.root = std::move (read.root); break;
        case Outcome::missing:    result.problem = named (file) + " does not exist."; break;
        case Outcome::notAFile:   result.problem = named (file) + " is not a preset file."; break;
        case Outcome::tooLarge:   result.problem = named (file) + " is too large to be a preset."; break;
        case Outcome::unreadable: result.problem = named (file) + " could not be read: " + read.detail + "."; break;
        case Outcome::notXml:     result.problem = named (file) + " is not a preset: " + read.detail + "."; break;
    }
    return result;
}
} // namespace veskand::ui
