#pragma once

// Crafted and damaged input for every reader of files, host state and settings: each case is the
// bytes a file (or a host) would hand the reader, with a name that says what it tries. A reader
// under test must refuse or read each one without crashing, hanging or changing what it guards.
//
// The XML families cover every way JUCE's reader can be led deeper than a naive count sees
// (attributes holding '>' or '/>' in both quote styles, comments, CDATA, processing instructions,
// a document type with an internal subset, entities), nesting far beyond any document of ours,
// huge sibling counts, huge attributes and names, texts on which JUCE's reader searches again and
// again (or goes round for ever), and broken encodings. The general families work on any real document: cut at every tenth
// of its length, or with each attribute value replaced by values of the wrong type.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace veskand::test::hostile
{
struct Case
{
    std::string name;
    juce::MemoryBlock bytes;

    juce::String text() const { return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()); }
};

// Far deeper than any document of ours, and than a thread's stack can take in JUCE's reader.
constexpr int hugeDepth = 60000;

// An element nesting `depth` levels deep (the document element is level 1), reached through one
// trick each, and none holds more than 17 bytes a level. Closed, JUCE's own reader reads each to
// exactly that depth (or, for the tricks that only a crafted document holds, would); left open, it
// descends to that depth before it gives up.
std::vector<Case> nestingTricks (int depth, bool closed = true);

// Every XML family at sizes far beyond any document of ours: the nesting tricks hugeDepth deep
// (each under 1 MB, so a preset file of it is read, not refused for its size), sibling and
// attribute floods, texts that make JUCE's reader search to the end for every few bytes, values
// full of escaped characters (which it copies again for each), entity and document-type tricks,
// broken encodings. No case is larger than 4 MB.
std::vector<Case> xmlDocuments();

// The document cut at every tenth of its length (1/10 to 9/10).
std::vector<Case> truncations (const juce::MemoryBlock& document);

// The document once for every attribute and every wrong value: empty, not a number, infinite,
// huge, negative, text, markup-like, 100,000 characters long.
std::vector<Case> wrongTypes (const juce::String& document);

// The text in JUCE's binary wrapper (the magic "VC2!", its length, the text, a terminating zero),
// written by hand: wrapping it with JUCE would parse nothing, but the case must reach the reader as
// it stands.
juce::MemoryBlock binaryState (const juce::String& text);
juce::MemoryBlock binaryState (const juce::MemoryBlock& textBytes);

// The case written into the folder as a file named after it with the extension.
juce::File writeCase (const juce::File& folder, const Case& c, const juce::String& extension);

// A name fit for a file and for a test's failure message.
juce::String fileNameFor (const Case& c);
} // namespace veskand::test::hostile
