/*
 * Decides whether a path leads to a usable preset and, if not, words the reason for the user.
 * Reading goes in stages: the path is inspected without being opened, its kind and size are
 * checked, the XML reader runs under the same size limit, and the loadable variant then asks the
 * processor whether the document holds a sound. A stage that fails goes through refuse, which
 * drops the root and sets both the full sentence and the short reason. Listing a folder is
 * separate and goes by names alone, without judging what the entries are.
 */
#include "ui/PresetFileReader.h"

#include "processor/VeskandAudioProcessor.h"
#include "processor/XmlReading.h"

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
// The start of each refusal sentence, which is why the sentences handed to refuse begin with a
// space: "The file x.xml" and " is empty."
juce::String named (const juce::File& file) { return "The file " + file.getFileName(); }

// Takes a saved error number, because errno may change in the calls between the failure and this
// one.
juce::String systemError (int error) { return juce::String (std::strerror (error)); }

// Fills in why the document has no root: "<The file x.xml><sentence>" and the few words.
void refuse (PresetFileDocument& result, const juce::File& file, const juce::String& sentence, const juce::String& reason)
{
    // A document that parsed but was then rejected must not stay behind for a caller that tests
    // only the root.
    result.root.reset();
    result.problem = named (file) + sentence;
    result.reason = reason;
}

// Size and nesting can each be refused at two stages, and sharing the words makes both read alike
// to the user.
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
    // Only a regular file gets here, so size is all canBeRead can still refuse: 1048576 bytes
    // pass, 1048577 do not.
    if (! info.canBeRead())
        refuse (result, file, tooLargeSentence, tooLargeReason);
}

#if VESKAND_POSIX_FILES
PresetFileInfo infoOf (const struct stat& s)
{
    PresetFileInfo info;
    // The caller uses stat, which follows links, so a link is described by what it leads to.
    // Whatever is neither a regular file, a folder nor a device falls through to pipe, sockets
    // included.
    info.kind = S_ISREG (s.st_mode) ? PresetFileInfo::Kind::regular
              : S_ISDIR (s.st_mode) ? PresetFileInfo::Kind::folder
              : S_ISCHR (s.st_mode) || S_ISBLK (s.st_mode) ? PresetFileInfo::Kind::device
                                    : PresetFileInfo::Kind::pipe;
    info.size = (juce::int64) s.st_size;
   #if JUCE_MAC
    info.modifiedNanoseconds = (juce::int64) s.st_mtimespec.tv_sec * 1000000000 + (juce::int64) s.st_mtimespec.tv_nsec;
   #else
    // Seconds are widened to 64 bits before the multiplication, so the product cannot overflow a
    // narrower type: 2 s and 5 ns give 2000000005.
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
    // The pointer stays valid because getFullPathName returns a reference to the file's own
    // string.
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat s {};
    if (::stat (path, &s) == 0)
        return infoOf (s);
    PresetFileInfo info;
    // Saved at once, since the lstat below sets errno anew when it fails.
    const auto error = errno;
    // ENOENT covers both an absent name and a link whose target is gone. lstat looks at the link
    // itself, so its success tells the second case from the first.
    if (error == ELOOP)
        info.kind = PresetFileInfo::Kind::linkLoop;
    else if (error == ENOENT || error == ENOTDIR)
        info.kind = ::lstat (path, &s) == 0 ? PresetFileInfo::Kind::danglingLink : PresetFileInfo::Kind::missing;
    else
    {
        // For example a folder on the way that may not be searched (EACCES). The number is kept so
        // that the refusal can quote the system's words.
        info.kind = PresetFileInfo::Kind::unreachable;
        info.error = error;
    }
    return info;
#else
    // An absent path passes neither test below and keeps the default kind, missing.
    PresetFileInfo info;
    if (file.isDirectory())
        info.kind = PresetFileInfo::Kind::folder;
    else if (file.existsAsFile())
        info.kind = PresetFileInfo::Kind::regular;
    info.size = file.getSize();
    // Milliseconds scaled to nanoseconds, so on this branch two writes within one millisecond
    // carry the same time.
    info.modifiedNanoseconds = file.getLastModificationTime().toMilliseconds() * 1000000;
    return info;
#endif
}

PresetFileDocument readPresetFile (const juce::File& file)
{
    PresetFileDocument result;
    // The look comes before any opening, because opening a pipe can block the calling thread until
    // something writes to it.
    const auto info = inspectPresetFile (file);
    refuseByKind (result, file, info);
    if (result.problem.isNotEmpty())
        return result;

    auto read = readXmlFile (file, maxPresetFileBytes);
    result.wasRead = read.wasRead();
    using Outcome = XmlFileRead::Outcome;
    switch (read.outcome)
    {
        case Outcome::read: result.root = std::move (read.root); break;
        // The file went away between the look and the read. A default PresetFileInfo is of kind
        // missing, so the user reads the same words as for a file that was never there.
        case Outcome::missing: refuseByKind (result, file, PresetFileInfo {}); break;
        // swapped for something else since the look
        case Outcome::notAFile: refuse (result, file, " is not a preset file.", "Not a preset file"); break;
        // Possible although the size was tested above, as the file may have grown since.
        case Outcome::tooLarge: refuse (result, file, tooLargeSentence, tooLargeReason); break;
        case Outcome::unreadable: refuse (result, file, " could not be read: " + read.detail + ".", "Cannot be read: " + read.detail); break;
        case Outcome::notXml:
            switch (read.xmlProblem)
            {
                case XmlProblem::empty: refuse (result, file, " is empty.", "An empty file"); break;
                case XmlProblem::tooDeep: refuse (result, file, tooDeepSentence, tooDeepReason); break;
                // These causes share one answer: the reader's detail goes into the sentence, while
                // the short reason stays fixed.
                case XmlProblem::none:
                case XmlProblem::notText:
                case XmlProblem::notXml:
                case XmlProblem::tooLarge:
                case XmlProblem::tooSlow:
                case XmlProblem::unsupported:
                    refuse (result, file, " could not be read as XML: " + read.detail + ".", "Not XML: cut short or damaged");
                    break;
            }
            break;
    }
    return result;
}

PresetFileDocument readLoadablePresetFile (const juce::File& file, const PresetParameters* parameters)
{
    auto result = readPresetFile (file);
    if (result.root == nullptr)
        return result;
    std::function<bool (const juce::String&)> isParameter;
    // The lambda holds the caller's plain pointer, so the table must stay alive for the whole
    // call.
    if (parameters != nullptr)
        isParameter = [parameters] (const juce::String& id) { return parameters->find (id) != nullptr; };
    if (const auto why = VeskandAudioProcessor::whyNotASound (*result.root, isParameter); why.isNotEmpty())
    {
        // Recognised by the wording of the processor's answer: if that phrase changes there, this
        // case falls back to the general sentence.
        const auto tooDeepToLoad = why.contains ("nested far too deep");
        // This also discards the root parsed above, while wasRead stays as readPresetFile set it.
        refuse (result, file, tooDeepToLoad ? tooDeepSentence : " is not a preset: " + why + ".",
                tooDeepToLoad ? tooDeepReason : juce::String ("Holds no sound of this instrument"));
    }
    return result;
}

PresetFolderListing listPresetFolder (const juce::File& folder)
{
    PresetFolderListing listing;
    // Follows the file system: where names ignore case, LEAD.XML is listed along with lead.xml.
    const auto wildcardIgnoresCase = ! juce::File::areFileNamesCaseSensitive();
    const auto wanted = [&] (const juce::String& name) { return name.matchesWildcard ("*.xml", wildcardIgnoresCase); };
#if VESKAND_POSIX_FILES
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
    {
        // Saved before any string is built, which could change errno.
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
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Clearing it before each call is what tells the two apart.
        errno = 0;
        const auto* item = ::readdir (dir);
        if (item == nullptr)
        {
            // The names gathered before the failure stay in the listing beside the problem.
            if (const auto error = errno; error != 0)
                listing.problem = "The user preset folder " + folder.getFullPathName() + " could not be read to its end: "
                                + systemError (error) + ".";
            break;
        }
        const auto name = juce::String::fromUTF8 (item->d_name);
        // Only the name is tested, so a folder called x.xml is listed too and is refused when it
        // is read. The order is the system's own; nothing here sorts it.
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
    // Folders are asked for as well, so this branch lists the same kinds of entry as the one
    // above.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (wanted (entry.getFile().getFileName()))
            listing.files.push_back (entry.getFile());
#endif
    return listing;
}
} // namespace veskand::ui
