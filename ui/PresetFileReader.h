#pragma once

// Reading a preset file from the user's folder, which may hold anything: only a regular file (a
// link is followed to one, never to a device, pipe or socket) of at most maxPresetFileBytes is
// opened and read, and through the one XML reader (processor/XmlReading.h), which refuses what
// would hurt before it is parsed. The message thread can call it on every file of a folder without
// ever waiting on one.

#include <juce_core/juce_core.h>

#include <memory>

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
        special   // device, pipe, socket: never opened
    };

    Kind kind = Kind::missing;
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
    juce::String problem;   // why there is no root, in words for the user; empty with a root
    bool wasRead = false;   // the bytes were read (a root may still be missing: not XML)
};

// The parsed document of a preset file, or the reason there is none.
PresetFileDocument readPresetFile (const juce::File& file);
} // namespace veskand::ui
