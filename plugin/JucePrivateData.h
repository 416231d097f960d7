#pragma once

// JUCE's VST3 wrapper appends a trailer to every state it saves for the instrument: a zero, its own
// private data (a value tree holding the host's bypass), that data's 64-bit size and the text
// "JUCEPrivateData". Restoring, Debian's JUCE 7.0.5 trusts the size and the tree: a damaged or
// crafted state made it read far outside the blob and took the host down. The plug-in is built
// from a copy of the wrapper that asks these two first (cmake/patches/juce-vst3-private-data.patch).

#include <juce_core/juce_core.h>

#include <cstring>
#include <limits>
#include <vector>

namespace veskand::vst3
{
inline constexpr char privateDataIdentifier[] = "JUCEPrivateData";

// The size of the trailer's private data when the blob ends in a trailer that fits in it; -1 when
// it does not, and the whole blob is the instrument's own.
inline juce::int64 privateDataSizeIfTrailer (const void* data, size_t size)
{
    constexpr size_t identifierSize = sizeof (privateDataIdentifier) - 1;
    constexpr size_t trailerAroundData = sizeof (juce::uint64) + sizeof (juce::uint64) + identifierSize;
    if (data == nullptr || size < trailerAroundData)
        return -1;
    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes + size - identifierSize, privateDataIdentifier, identifierSize) != 0)
        return -1;
    juce::uint64 dataSize = 0;
    std::memcpy (&dataSize, bytes + size - identifierSize - sizeof (dataSize), sizeof (dataSize));
    dataSize = juce::ByteOrder::swapIfBigEndian (dataSize);
    if (dataSize > size - trailerAroundData)
        return -1;
    return (juce::int64) dataSize;
}

// True when the bytes are a value tree as JUCE writes one there, so that reading it with
// ValueTree::readFromData allocates, loops and descends only as far as the bytes go: every count
// within the bytes that follow it, every value exactly as long as its kind, text in UTF-8, no
// arrays (read with no bound on their length), a few levels deep, and a few kilobytes at most
// (JUCE writes a few dozen bytes).
inline bool isReadablePrivateData (const void* data, size_t numBytes)
{
    constexpr size_t maxBytes = 16 * 1024;
    constexpr size_t maxDepth = 8;
    if (data == nullptr || numBytes == 0 || numBytes > maxBytes)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    size_t at = 0;
    const auto left = [&] { return numBytes - at; };

    // OutputStream::writeCompressedInt: a byte with the count of bytes that follow (and the sign in
    // its top bit), then those bytes, lowest first. Only counts of 0 or more are read here.
    const auto readCount = [&] (size_t& count)
    {
        if (left() < 1)
            return false;
        const auto sizeByte = bytes[at++];
        const auto length = (size_t) (sizeByte & 0x7f);
        if ((sizeByte & 0x80) != 0 || length > 4 || left() < length)
            return false;
        juce::uint32 value = 0;
        for (size_t i = 0; i < length; ++i)
            value |= (juce::uint32) bytes[at++] << (8 * i);
        count = value;
        return value <= (juce::uint32) std::numeric_limits<int>::max() && count <= left();
    };
    // OutputStream::writeString: UTF-8 and a terminating zero
    const auto readText = [&] (bool mayBeEmpty)
    {
        const auto* end = static_cast<const juce::uint8*> (std::memchr (bytes + at, 0, left()));
        if (end == nullptr)
            return false;
        const auto length = (size_t) (end - (bytes + at));
        const auto valid = (mayBeEmpty || length > 0)
                           && juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes + at), (int) length);
        at += length + 1;
        return valid;
    };
    // var::writeToStream: its length, a kind, and as many bytes as the kind takes
    const auto readValue = [&]
    {
        size_t length = 0;
        if (! readCount (length))
            return false;
        if (length == 0)
            return true;
        const auto kind = bytes[at];
        switch (kind)
        {
            case 1: return length == 5 && (at += length, true);                    // int
            case 2: case 3: return length == 1 && (at += length, true);            // true, false
            case 4: case 6: return length == 9 && (at += length, true);            // double, int64
            case 5:                                                                 // text
            {
                const auto valid = juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes + at + 1), (int) length - 1);
                at += length;
                return valid;
            }
            case 7: return false;                                                   // an array
            default: at += length; return true;                                     // binary, and what JUCE skips
        }
    };

    std::vector<size_t> childrenLeft { 1 };
    while (! childrenLeft.empty())
    {
        if (childrenLeft.back() == 0)
        {
            childrenLeft.pop_back();
            continue;
        }
        --childrenLeft.back();
        if (childrenLeft.size() > maxDepth || ! readText (false))
            return false;
        size_t properties = 0;
        if (! readCount (properties))
            return false;
        for (size_t i = 0; i < properties; ++i)
            if (! readText (false) || ! readValue())
                return false;
        size_t children = 0;
        if (! readCount (children))
            return false;
        childrenLeft.push_back (children);
    }
    return true;
}
} // namespace veskand::vst3
