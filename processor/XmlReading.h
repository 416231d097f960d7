#pragma once

// The one way in for every XML document we read from outside: a host's state, preset files, the
// settings file, the embedded data. JUCE's XML reader descends once per nesting level on the
// caller's stack and does some of its searching again and again on crafted text, so a document is
// first walked the way that reader would walk it, without descending and without searching twice:
// what it would refuse, what would take it too deep or too long, and what only a crafted document
// holds is refused with a clear reason, before the reader ever sees it. What is left is read by
// JUCE's reader, and the element tree it builds stays as shallow as the limits say.
//
// Every function here is linear in the size of its input and may be called on any thread.

#include <juce_core/juce_core.h>

#include <memory>

namespace veskand
{
struct XmlLimits
{
    // Our documents are three or four levels deep; anything far deeper is not one of ours, and
    // every level costs stack in the reader, in the element tree's destruction and in a value
    // tree made from it.
    int maxDepth = 64;
    // Element and attribute names are pooled for the life of the process.
    int maxDistinctNames = 1024;
    int maxAttributesPerElement = 1024;
    // JUCE's reader copies a quoted value whole again for every escaped character in it (and for
    // every piece of text before one), so a value full of escapes takes time that grows with the
    // square of its length. What that copying comes to over the whole document, in bytes, may be
    // this much for each byte of the document and this much besides: at most about half as long
    // again as reading the document, plus some tens of milliseconds. Text between tags is read
    // without it.
    juce::int64 valueCopyingPerByte = 256;
    juce::int64 valueCopyingAllowance = (juce::int64) 1 << 30;
};

enum class XmlProblem
{
    none,
    empty,            // no text at all
    notText,          // not UTF-8 text, or not a document in JUCE's binary wrapper
    notXml,           // JUCE's reader would refuse it, or it holds no element
    tooDeep,          // nested deeper than the limit
    tooLarge,         // too many names or attributes
    tooSlow,          // reading it would take time out of proportion to its size (values full
                      // of escaped characters among others)
    unsupported       // entities declared in a document type, markup in entity names,
                      // character references that are not characters, names JUCE cannot hold
};

struct XmlRead
{
    std::unique_ptr<juce::XmlElement> root;
    XmlProblem kind = XmlProblem::none;
    // Why there is no root, as a clause that follows a subject and a colon ("The state could not
    // be read: " + problem + "."), e.g. "its elements are nested far too deep". Empty with a root.
    juce::String problem;

    explicit operator bool() const { return root != nullptr; }
};

// A document's text.
XmlRead readXml (const juce::String& text, const XmlLimits& limits = {});

// A document's bytes as a file holds them: a UTF-16 or UTF-8 byte-order mark is honoured, text
// that is not UTF-8 is taken as Windows-1252, as JUCE's streams read files.
XmlRead readXml (const void* bytes, size_t numBytes, const XmlLimits& limits = {});

// A document inside JUCE's binary wrapper (copyXmlToBinary: the magic "VC2!", a 32-bit length, the
// text), read from exactly the bytes JUCE's getXmlFromBinary would take.
XmlRead readXmlFromBinary (const void* data, int sizeInBytes, const XmlLimits& limits = {});

// What walking a document the way JUCE's reader does found, without reading it. For tests and
// tools that need the measurement itself.
struct XmlShape
{
    XmlProblem kind = XmlProblem::none;
    juce::String problem;
    int depth = 0;    // the deepest element level JUCE's reader would reach: 1 for a lone root element
    // The bytes JUCE's reader would copy building its quoted values, as far as the walk went
    // (held to the limits' valueCopying figures).
    juce::int64 valueCopying = 0;
};
XmlShape inspectXml (const juce::String& text, const XmlLimits& limits = {});

// A whole file read into a document, or why not. Only a regular file (a link is followed to one,
// never to a device, pipe or socket) of at most maxBytes is opened and read; the open never waits
// (a pipe swapped in after a look would otherwise block it).
struct XmlFileRead
{
    enum class Outcome
    {
        read,         // root holds the document
        missing,      // no such file
        notAFile,     // a folder, device, pipe or socket
        tooLarge,     // larger than maxBytes
        unreadable,   // could not be opened or read: detail holds the system's reason
        notXml        // read, but refused: detail and xmlProblem say why
    };

    Outcome outcome = Outcome::missing;
    std::unique_ptr<juce::XmlElement> root;
    XmlProblem xmlProblem = XmlProblem::none;
    juce::String detail;

    bool wasRead() const { return outcome == Outcome::read || outcome == Outcome::notXml; }
};
XmlFileRead readXmlFile (const juce::File& file, juce::int64 maxBytes, const XmlLimits& limits = {});

// The same in two steps, for a reader that looks at the bytes before it reads them as a document
// (and need not read them again when they are the ones it read before): the file's bytes, with the
// outcome read and no root when they were read, or why not; then the document in them.
XmlFileRead readFileBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);
XmlFileRead readXmlBytes (const juce::MemoryBlock& bytes, const XmlLimits& limits = {});
} // namespace veskand
