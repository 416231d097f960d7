#pragma once

// JUCE's XML reader, and the element tree it builds, descend once per nesting level on the
// calling thread's stack: a document from outside (a host's state, a preset file) that is nested
// far deeper than ours is refused before it is read. Counting openings and closings is enough for
// that; declarations and comments are passed over.

#include <algorithm>

namespace veskand
{
inline bool xmlNestedNoDeeperThan (const void* data, int sizeInBytes, int maxDepth)
{
    const auto* text = static_cast<const char*> (data);
    int depth = 0;
    for (int i = 0; i + 1 < sizeInBytes; ++i)
    {
        if (text[i] != '<' || text[i + 1] == '?' || text[i + 1] == '!')
            continue;
        if (text[i + 1] == '/')
        {
            depth = std::max (0, depth - 1);
            continue;
        }
        auto end = i + 1;
        while (end < sizeInBytes && text[end] != '>')
            ++end;
        if (end >= sizeInBytes || text[end - 1] != '/')
            if (++depth > maxDepth)
                return false;
        i = end;
    }
    return true;
}
} // namespace veskand
