#pragma once

// Reading a preset file from the user's folder, which may hold anything: only a regular file (a
// link is followed to one, never to a device, pipe or socket) of at most maxPresetFileBytes is
// opened and read, and through the one XML reader (processor/XmlReading.h), which refuses what
// would hurt before it is parsed. Whatever is refused comes with its reason, as a sentence and in a few words. Any thread can call
// it on every file of a folder without ever waiting on one.

#include "ui/PresetParameters.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace veskand::ui
{
// A preset is a few tens of kilobytes; a file far larger is not one, and is never read whole.
constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

struct PresetFileInfo
{
    enum class Kind
    {
        missing,
        regular,
        folder,
        device,
        pipe,          // or socket
        danglingLink,  // a link to nothing
        linkLoop,      // links that lead round in a circle, or too many in a row
        unreachable    // the file system refuses to say (a folder on the way may not be entered)
    };

    Kind kind = Kind::missing;
    int error = 0;     // unreachable: the system's error number
    juce::int64 size = 0;
    juce::int64 modifiedNanoseconds = 0;

    bool isRegular() const { return kind == Kind::regular; }
    bool canBeRead() const { return kind == Kind::regular && size <= maxPresetFileBytes; }
    // Same file contents as far as the file system tells: same kind, size and modification time.
    bool sameAs (const PresetFileInfo& other) const
    {
        return kind == other.kind && size == other.size && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

// What the file system says about the path, links followed, without opening it.
PresetFileInfo inspectPresetFile (const juce::File& file);

struct PresetFileDocument
{
    std::unique_ptr<juce::XmlElement> root;
    juce::String problem;   // why there is no root, in words for the user, naming the file; empty with a root
    juce::String reason;    // the same in a few words, for a list ("Too large to be a preset")
    bool wasRead = false;   // the bytes were read (a root may still be missing: not XML)
};

// The parsed document of a preset file, or the reason there is none.
PresetFileDocument readPresetFile (const juce::File& file);

// The document of a preset file when it would load into the instrument, else none and why not:
// it must be read as above, make a tree the instrument takes and hold at least one of its
// parameters. Loading a user preset and the browser's list both ask this, so the list never offers
// a file that would not load. Without parameters only the first two are asked.
PresetFileDocument readLoadablePresetFile (const juce::File& file, const PresetParameters* parameters);

// The "*.xml" files of a folder (hidden ones too, none of its subfolders), or why it cannot be
// listed; a missing folder lists nothing without a problem. Entries that are folders are left out
// by whoever inspects them; links are not followed here.
struct PresetFolderListing
{
    std::vector<juce::File> files;
    juce::String problem;   // in words for the user, naming the folder
};
PresetFolderListing listPresetFolder (const juce::File& folder);
} // namespace veskand::ui
