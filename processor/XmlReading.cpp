#include "processor/XmlReading.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
  #include <cerrno>
  #include <fcntl.h>
  #include <sys/stat.h>
  #include <unistd.h>
  #define VESKAND_POSIX_FILES 1
#else
  #define VESKAND_POSIX_FILES 0
#endif

namespace veskand
{
namespace
{
using TextPointer = juce::String::CharPointerType;

// The characters JUCE's reader takes into element and attribute names.
bool isIdentifierChar (juce::juce_wchar c)
{
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
    if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
        return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

TextPointer findEndOfToken (TextPointer from)
{
    const auto* p = from.getAddress();
    for (;;)
    {
        const auto byte = (unsigned char) *p;
        if (byte < 0x80)
        {
            if (! isIdentifierChar ((juce::juce_wchar) byte))
                break;
            ++p;
            continue;
        }
        TextPointer character (p);
        if (! isIdentifierChar (*character))
            break;
        ++character;
        p = character.getAddress();
    }
    return TextPointer (p);
}

// The names an element or attribute may have without JUCE's element tree asserting on them.
bool isNameStartCharacter (juce::juce_wchar c)
{
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xd6)
           || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff) || (c >= 0x370 && c <= 0x37d) || (c >= 0x37f && c <= 0x1fff)
           || (c >= 0x200c && c <= 0x200d) || (c >= 0x2070 && c <= 0x218f) || (c >= 0x2c00 && c <= 0x2fef)
           || (c >= 0x3001 && c <= 0xd7ff) || (c >= 0xf900 && c <= 0xfdcf) || (c >= 0xfdf0 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0xeffff);
}

bool isNameCharacter (juce::juce_wchar c)
{
    return isNameStartCharacter (c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9') || (c >= 0x300 && c <= 0x36f)
           || (c >= 0x203f && c <= 0x2040);
}

bool isValidName (TextPointer from, TextPointer to)
{
    if (from == to || ! isNameStartCharacter (from.getAndAdvance()))
        return false;
    while (from.getAddress() < to.getAddress())
        if (! isNameCharacter (from.getAndAdvance()))
            return false;
    return true;
}

// A search JUCE's reader makes from wherever it stands, often again from the same place or a
// little further on. Where the last one ended answers every later one that starts before that end,
// so each byte is looked at once.
class ForwardSearch
{
public:
    explicit ForwardSearch (std::string_view textToFind) : pattern (textToFind) {}

    const char* find (const char* from, const char* end)
    {
        if (searchedFrom == nullptr || from < searchedFrom || (found != nullptr && found < from))
        {
            searchedFrom = from;
            const auto at = std::string_view (from, (size_t) (end - from)).find (pattern);
            found = at == std::string_view::npos ? nullptr : from + at;
        }
        return found;
    }

    int length() const { return (int) pattern.size(); }

private:
    std::string_view pattern;
    const char* searchedFrom = nullptr;
    const char* found = nullptr;
};

// Walks a document exactly as JUCE 7's XmlDocument reads one (juce_XmlDocument.cpp, followed step by
// step, with the same character functions), but with the nesting as a count instead of a call
// stack, searches that never look at a byte twice, and no tree. Like the reader it goes on after
// an error (the reader then returns nothing, but only at the end, however deep or long the rest
// takes it), so a document it calls not valid XML is one the reader would finish with nothing.
// It stops at once at what would take the reader too deep or too long (an instruction followed by
// text inside an element makes the reader go round for ever, and quoted values full of escaped
// characters make it copy each value again for each of them), and at what only a crafted document
// holds: entities a document type declares (the reader looks each one up through the whole
// declaration and expands them into each other without end), entity names holding markup (the
// reader parses them as elements), character references that are no character (the reader steps
// past the end of the text on an unfinished hexadecimal one), and names its element tree asserts on.
class ReaderWalk
{
public:
    ReaderWalk (const juce::String& text, const XmlLimits& l)
        : start (text.toRawUTF8()),
          end (start + std::strlen (start)),
          input (text.getCharPointer()),
          limits (l),
          // a document the reader can take needs each byte looked at about once; only unfinished
          // comments, instructions and closing tags make it search to the end again and again
          searchBudget (2 * (juce::int64) (end - start) + 4096),
          valueCopyingBudget (l.valueCopyingPerByte * (juce::int64) (end - start) + l.valueCopyingAllowance)
    {
    }

    XmlShape walk()
    {
        if (input.isEmpty())
            return stop (XmlProblem::empty, "it is empty");

        // the header: an XML declaration, which skipping white space has usually passed already
        skipNextWhiteSpace();
        if (stopped())
            return result;
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            if (! jumpPast (instructionEnd))
            {
                fail ("an XML declaration that never ends");
                return stopAtError();
            }
            skipNextWhiteSpace();
            if (stopped())
                return result;
        }

        // a document type, read up to the '>' that balances its '<'s, quotes and comments or not
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        {
            input += 9;
            const auto declarationStart = input;
            for (int open = 1; open > 0;)
            {
                const auto c = readNextChar();
                if (outOfData)
                {
                    fail ("a document type that never ends");
                    return stopAtError();
                }
                if (c == '<')
                    ++open;
                else if (c == '>')
                    --open;
            }
            declaresDocumentType = juce::String (declarationStart, input - 1).trim().isNotEmpty();
        }

        skipNextWhiteSpace();
        if (stopped())
            return result;
        if (outOfData || *input != '<')
            return stop (XmlProblem::notXml, "it holds no XML element");
        if (readElementHead() == Head::opened)
            readChildren();
        if (stopped())
            return result;
        if (error != nullptr)
            return stopAtError();
        result.depth = deepest;
        result.valueCopying = valueCopying;
        return result;
    }

private:
    enum class Head
    {
        closed,   // the element ended with its start tag, or the reader took it as ended there
        opened,   // children follow
        none      // the reader made no element
    };

    bool stopped() const { return result.kind != XmlProblem::none; }

    int lineOf (const char* at) const { return 1 + (int) std::count (start, std::max (start, std::min (at, end)), '\n'); }

    XmlShape stop (XmlProblem kind, const juce::String& why)
    {
        if (! stopped())
        {
            result.kind = kind;
            result.problem = why;
            result.valueCopying = valueCopying;
        }
        return result;
    }

    XmlShape stopAt (XmlProblem kind, const juce::String& why, const char* at)
    {
        return stop (kind, why + " on line " + juce::String (lineOf (at)));
    }

    // An error of the reader's: it goes on, and returns nothing at the end, unless a later error
    // it shrugs off (an unknown entity) takes this one's place, as the reader keeps only the last.
    // A document may hold an error every few bytes: its line is counted once, at the end.
    void fail (const char* what)
    {
        error = what;
        errorAt = input.getAddress();
    }

    XmlShape stopAtError()
    {
        return stop (XmlProblem::notXml, "it is not valid XML (" + juce::String (error) + " on line " + juce::String (lineOf (errorAt)) + ")");
    }

    // The reader's search from the current position: where the text is, or nullptr, with the
    // reader's cost of looking counted.
    const char* findFromHere (ForwardSearch& search)
    {
        const auto* from = input.getAddress();
        const auto* found = search.find (from, end);
        searchWork += (found != nullptr ? found - from : end - from) + 1;
        if (searchWork > searchBudget)
            stop (XmlProblem::tooSlow,
                  "it would take far too long to read: it is full of comments, instructions, closing tags or entities that never end");
        return found;
    }

    bool jumpPast (ForwardSearch& search)
    {
        const auto* found = findFromHere (search);
        if (found == nullptr || stopped())
            return false;
        input = TextPointer (found + search.length());
        return true;
    }

    juce::juce_wchar readNextChar()
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    // The reader's test for white space (iswspace, which the locale decides), asked once a walk for
    // each ASCII character.
    bool isWhiteSpace (unsigned char byte)
    {
        auto& known = asciiWhiteSpace[byte];
        if (known < 0)
            known = juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) byte) ? 1 : 0;
        return known != 0;
    }

    void incrementToEndOfWhitespace()
    {
        const auto* p = input.getAddress();
        for (;;)
        {
            const auto byte = (unsigned char) *p;
            if (byte < 0x80)
            {
                if (! isWhiteSpace (byte))
                    break;
                ++p;
                continue;
            }
            TextPointer character (p);
            if (! juce::CharacterFunctions::isWhitespace (*character))
                break;
            ++character;
            p = character.getAddress();
        }
        input = TextPointer (p);
    }

    // Where the next of the given ASCII characters (or the end) is. The text is valid UTF-8, so a
    // byte equal to one of them is that character and never part of another one.
    template <typename... Stops>
    static const char* nextOf (const char* p, Stops... stops)
    {
        while (*p != 0 && ((*p != stops) && ...))
            ++p;
        return p;
    }

    void skipNextWhiteSpace()
    {
        for (;;)
        {
            incrementToEndOfWhitespace();
            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }
            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    if (! jumpPast (commentEnd))
                    {
                        outOfData = true;
                        break;
                    }
                    continue;
                }
                if (input[1] == '?')
                {
                    input += 2;
                    if (! jumpPast (instructionEnd))
                    {
                        outOfData = true;
                        break;
                    }
                    continue;
                }
            }
            break;
        }
    }

    bool takeName (TextPointer from, TextPointer to, bool isAttribute)
    {
        const std::string_view name (from.getAddress(), (size_t) (to.getAddress() - from.getAddress()));
        // a document uses a handful of names over and over
        for (const auto& recent : recentNames)
            if (recent.first == name && recent.second == isAttribute)
                return true;
        recentNames[nextRecentName++ % recentNames.size()] = { name, isAttribute };

        if (names.count (name) == 0)
        {
            // a value tree takes the attribute "base64:x" as a property x: "base64:" alone names nothing
            if (! isValidName (from, to) || (isAttribute && name == "base64:"))
            {
                stopAt (XmlProblem::unsupported, "\"" + juce::String (from, to) + "\" is not a name an element or attribute can have",
                        from.getAddress());
                return false;
            }
            if ((int) names.size() >= limits.maxDistinctNames)
            {
                stop (XmlProblem::tooLarge, "it uses far more element and attribute names than any document of ours");
                return false;
            }
            names.insert (name);
        }
        else if (isAttribute && name == "base64:")
        {
            stopAt (XmlProblem::unsupported, "\"base64:\" is not a name an attribute can have", from.getAddress());
            return false;
        }
        return true;
    }

    // At a '<' that starts an element: its name and attributes, up to the end of its start tag.
    Head readElementHead()
    {
        ++input;
        auto endOfToken = findEndOfToken (input);
        if (endOfToken == input)
        {
            // the reader allows a gap after the '<'
            skipNextWhiteSpace();
            if (stopped())
                return Head::none;
            endOfToken = findEndOfToken (input);
            if (endOfToken == input)
            {
                fail ("an element without a name");
                return Head::none;
            }
        }
        if (! takeName (input, endOfToken, false))
            return Head::none;
        input = endOfToken;

        int attributes = 0;
        for (;;)
        {
            skipNextWhiteSpace();
            if (stopped())
                return Head::none;
            const auto c = *input;
            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Head::closed;
            }
            if (c == '>')
            {
                ++input;
                return Head::opened;
            }
            if (isIdentifierChar (c))
            {
                const auto nameStart = input;
                const auto nameEnd = findEndOfToken (input);
                input = nameEnd;
                skipNextWhiteSpace();
                if (stopped())
                    return Head::none;
                if (readNextChar() != '=')
                {
                    fail ("an attribute without '='");
                    return Head::closed;
                }
                skipNextWhiteSpace();
                if (stopped())
                    return Head::none;
                const auto quote = *input;
                if (quote == '"' || quote == '\'')
                {
                    if (! takeName (nameStart, nameEnd, true))
                        return Head::none;
                    if (++attributes > limits.maxAttributesPerElement)
                    {
                        stopAt (XmlProblem::tooLarge, "an element holds far too many attributes", nameStart.getAddress());
                        return Head::none;
                    }
                    readQuotedString();
                    if (stopped())
                        return Head::none;
                    continue;
                }
                // an attribute without a quoted value: the reader ends the element here, silently
            }
            else if (! outOfData)
            {
                fail ("a character that has no place in a start tag");
            }
            return Head::closed;
        }
    }

    // The reader's string for a value grows to the exact size at each append, which measures and
    // copies what it holds: the bytes held before each append are what it costs.
    void appendToValue (juce::int64 bytes, juce::int64& held, const char* valueStart)
    {
        if (bytes <= 0)
            return;
        valueCopying += held;
        held += bytes;
        if (valueCopying > valueCopyingBudget)
            stop (XmlProblem::tooSlow,
                  "it would take far too long to read: for its size, its values hold far too many escaped characters "
                  "(such as &quot; or &#10;), as the value on line " + juce::String (lineOf (valueStart)) + " does");
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();
        const auto* valueStart = input.getAddress();
        juce::int64 held = 0;
        while (! outOfData)
        {
            const auto c = readNextChar();
            if (c == quote)
                break;
            --input;
            if (c == '&')
            {
                const auto decoded = readEntity (false);
                if (! stopped())
                    appendToValue (decoded, held, valueStart);
                if (stopped())
                    return;
                continue;
            }
            const auto* pieceStart = input.getAddress();
            input = TextPointer (nextOf (input.getAddress(), (char) quote, '&'));
            const auto character = *input;
            if (character == quote || character == '&')
            {
                appendToValue (input.getAddress() - pieceStart, held, valueStart);
                if (stopped())
                    return;
            }
            if (character == quote)
            {
                ++input;
                return;
            }
            if (character == 0)
            {
                fail ("a quoted value that never ends");
                outOfData = true;
            }
        }
    }

    // Past an entity; the bytes the reader adds for it to the text or value being read.
    juce::int64 readEntity (bool inText)
    {
        const auto* at = input.getAddress();
        ++input;
        for (const auto* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (known);
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), length) == 0)
            {
                input += length;
                return 1;
            }
        }
        if (*input == '#')
            return readCharacterReference (at);

        if (declaresDocumentType)
        {
            stopAt (XmlProblem::unsupported, "it uses entities declared in its document type, which are not read", at);
            return 0;
        }
        const auto* semicolon = findFromHere (entityEnd);
        if (stopped())
            return 0;
        if (semicolon == nullptr)
        {
            // the reader keeps the '&' and, in text, searches again from every later one
            outOfData = true;
            return 1;
        }
        // unknown without a document type: the reader keeps the name as it stands, and its
        // "unknown entity" takes the place of any error before it
        const std::string_view name (input.getAddress(), (size_t) (semicolon - input.getAddress()));
        input = TextPointer (semicolon + 1);
        error = nullptr;
        if (inText && name.size() > 1 && name.front() == '<')
            stopAt (XmlProblem::unsupported, "an entity name holds markup", at);
        return (juce::int64) name.size();
    }

    // Only a reference to a character, finished with ';' within the reader's digit limits: the reader
    // goes on from a broken one by stepping over the character that broke it.
    juce::int64 readCharacterReference (const char* at)
    {
        ++input;
        juce::int64 code = 0;
        int digits = 0;
        bool finished = false;
        if (*input == 'x' || *input == 'X')
        {
            ++input;
            for (;; ++input)
            {
                if (*input == ';')
                {
                    finished = digits > 0;
                    break;
                }
                const auto value = juce::CharacterFunctions::getHexDigitValue (*input);
                if (value < 0 || ++digits > 8)
                    break;
                code = (code << 4) | value;
            }
        }
        else
        {
            for (;; ++input)
            {
                const auto c = *input;
                if (c == ';')
                {
                    finished = digits > 0;
                    break;
                }
                if (c < '0' || c > '9' || ++digits > 12)
                    break;
                code = code * 10 + (c - '0');
            }
        }
        if (! finished || code == 0 || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        {
            stopAt (XmlProblem::unsupported, "a character reference is not a character", at);
            return 0;
        }
        ++input;
        return (juce::int64) juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) code);
    }

    // After the start tag of the document element: its content, and the content of every element
    // it holds, as the reader's calls into itself would read them. `open` counts the elements whose
    // content the reader is reading; each ends where the reader's loop over it would end.
    void readChildren()
    {
        int open = 1;
        while (open > 0)
        {
            const auto beforeWhiteSpace = input;
            skipNextWhiteSpace();
            if (stopped())
                return;
            if (outOfData)
            {
                fail ("an element that is never closed");
                --open;
                continue;
            }

            if (*input == '<')
            {
                const auto next = input[1];
                if (next == '/')
                {
                    // a closing tag closes whichever element is open, whatever its name
                    if (const auto* close = findFromHere (tagEnd))
                        input = TextPointer (close + 1);
                    if (stopped())
                        return;
                    --open;
                    continue;
                }
                if (next == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;
                    const auto* p = input.getAddress();
                    while (*p != 0 && ! (p[0] == ']' && p[1] == ']' && p[2] == '>'))
                        ++p;
                    input = TextPointer (*p == 0 ? p : p + 3);
                    if (*p == 0)
                    {
                        fail ("a CDATA section that never ends");
                        outOfData = true;
                    }
                    continue;
                }

                // the reader descends once more for every element, with or without content
                if (open + 1 > limits.maxDepth)
                {
                    stopAt (XmlProblem::tooDeep,
                            "its elements are nested far too deep (more than " + juce::String (limits.maxDepth) + " levels)",
                            input.getAddress());
                    return;
                }
                deepest = std::max (deepest, open + 1);
                const auto head = readElementHead();
                if (stopped())
                    return;
                if (head == Head::none)
                    --open;
                else if (head == Head::opened)
                    ++open;
                continue;
            }

            input = beforeWhiteSpace;
            const auto endsElement = ! readCharacters();
            if (stopped())
                return;
            if (endsElement)
            {
                --open;
                continue;
            }
            // White space and instructions skipped to find text, then the text read from before
            // them, which stops at the instruction: the reader goes round this for ever.
            if (input == beforeWhiteSpace)
            {
                stopAt (XmlProblem::tooSlow, "it holds an instruction followed by text, which JUCE's reader never gets past",
                        beforeWhiteSpace.getAddress());
                return;
            }
        }
    }

    // Text up to the next tag that is not a comment; false where the reader ends the element's
    // content there (the text never ends).
    bool readCharacters()
    {
        for (;;)
        {
            const auto c = *input;
            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    if (! jumpPast (commentEnd))
                    {
                        fail ("a comment that never ends");
                        outOfData = true;
                        return false;
                    }
                    continue;
                }
                return true;
            }
            if (c == 0)
            {
                fail ("an element that is never closed");
                outOfData = true;
                return false;
            }
            if (c == '&')
            {
                readEntity (true);
                if (stopped())
                    return false;
                continue;
            }
            input = TextPointer (nextOf (input.getAddress(), '<', '&'));
            if (*input == 0)
            {
                fail ("an element that is never closed");
                outOfData = true;
                return false;
            }
        }
    }

    const char* const start;
    const char* const end;
    TextPointer input;
    const XmlLimits& limits;
    const juce::int64 searchBudget;
    juce::int64 searchWork = 0;
    const juce::int64 valueCopyingBudget;
    juce::int64 valueCopying = 0;

    bool outOfData = false;
    // the reader's last error and where, unless one it shrugs off came after it
    const char* error = nullptr;
    const char* errorAt = nullptr;
    bool declaresDocumentType = false;
    int deepest = 1;
    std::unordered_set<std::string_view> names;
    std::array<std::pair<std::string_view, bool>, 8> recentNames {};
    size_t nextRecentName = 0;
    std::array<signed char, 128> asciiWhiteSpace = makeUnknown();
    static std::array<signed char, 128> makeUnknown()
    {
        std::array<signed char, 128> unknown;
        unknown.fill (-1);
        return unknown;
    }
    ForwardSearch commentEnd { "-->" }, instructionEnd { "?>" }, tagEnd { ">" }, entityEnd { ";" };
    XmlShape result;
};

XmlRead refused (XmlProblem kind, const juce::String& why)
{
    XmlRead read;
    read.kind = kind;
    read.problem = why;
    return read;
}
} // namespace

XmlShape inspectXml (const juce::String& text, const XmlLimits& limits)
{
    const auto numBytes = std::strlen (text.toRawUTF8());
    if (numBytes > (size_t) INT_MAX)
        return { XmlProblem::tooLarge, "it is far too large", 0 };
    // the reader steps through the text by the lengths its lead bytes claim; ASCII needs no look
    const auto* bytes = text.toRawUTF8();
    const auto* firstOther = std::find_if (bytes, bytes + numBytes, [] (char c) { return (unsigned char) c >= 0x80; });
    if (! juce::CharPointer_UTF8::isValidString (firstOther, (int) (bytes + numBytes - firstOther)))
        return { XmlProblem::notText, "it is not UTF-8 text", 0 };
    return ReaderWalk (text, limits).walk();
}

XmlRead readXml (const juce::String& text, const XmlLimits& limits)
{
    const auto shape = inspectXml (text, limits);
    if (shape.kind != XmlProblem::none)
        return refused (shape.kind, shape.problem);
    XmlRead read;
    read.root = juce::parseXML (text);
    if (read.root == nullptr)
        return refused (XmlProblem::notXml, "it is not valid XML");
    return read;
}

XmlRead readXml (const void* bytes, size_t numBytes, const XmlLimits& limits)
{
    if (bytes == nullptr || numBytes == 0)
        return refused (XmlProblem::empty, "it is empty");
    if (numBytes > (size_t) INT_MAX)
        return refused (XmlProblem::tooLarge, "it is far too large");
    return readXml (juce::String::createStringFromData (bytes, (int) numBytes), limits);
}

XmlRead readXmlFromBinary (const void* data, int sizeInBytes, const XmlLimits& limits)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356; // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return refused (XmlProblem::notText, "it holds no XML document");
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return refused (XmlProblem::notText, "it holds no XML document");
    const auto numBytes = juce::jmin (sizeInBytes - 8, length);
    const auto* text = static_cast<const char*> (data) + 8;
    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return refused (XmlProblem::notText, "it is not UTF-8 text");
    return readXml (juce::String::fromUTF8 (text, numBytes), limits);
}

namespace
{
XmlFileRead fileFailure (XmlFileRead::Outcome outcome, const juce::String& detail = {})
{
    XmlFileRead read;
    read.outcome = outcome;
    read.detail = detail;
    return read;
}

#if VESKAND_POSIX_FILES
juce::String systemReason (int error) { return juce::String (std::strerror (error)); }

// What the file system says of an open or looked-at file: not a regular file, or too large.
std::optional<XmlFileRead> refusedByKind (const struct stat& s, juce::int64 maxBytes)
{
    if (! S_ISREG (s.st_mode))
        return fileFailure (XmlFileRead::Outcome::notAFile);
    if ((juce::int64) s.st_size > maxBytes)
        return fileFailure (XmlFileRead::Outcome::tooLarge);
    return std::nullopt;
}

// Reads at most one byte past the limit, so that a file that grew since it was looked at is noticed.
std::optional<XmlFileRead> readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat looked {};
    if (::stat (path, &looked) != 0)
        return errno == ENOENT || errno == ENOTDIR ? fileFailure (XmlFileRead::Outcome::missing)
                                                   : fileFailure (XmlFileRead::Outcome::unreadable, systemReason (errno));
    // a device is never opened: opening some of them does something
    if (auto refusal = refusedByKind (looked, maxBytes))
        return refusal;

    // without waiting: a pipe swapped in since the look would otherwise block the open
    const auto fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? fileFailure (XmlFileRead::Outcome::missing)
                               : fileFailure (XmlFileRead::Outcome::unreadable, systemReason (errno));
    struct stat opened {};
    if (::fstat (fd, &opened) != 0)
    {
        const auto error = errno;
        ::close (fd);
        return fileFailure (XmlFileRead::Outcome::unreadable, systemReason (error));
    }
    if (auto refusal = refusedByKind (opened, maxBytes))
    {
        ::close (fd);
        return refusal;
    }

    bytes.setSize ((size_t) std::min ((juce::int64) opened.st_size, maxBytes) + 1);
    size_t filled = 0;
    for (;;)
    {
        if (filled == bytes.getSize())
        {
            if ((juce::int64) bytes.getSize() > maxBytes)
                break;
            bytes.setSize ((size_t) std::min ((juce::int64) bytes.getSize() * 2, maxBytes + 1));
        }
        const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const auto error = errno;
            ::close (fd);
            return fileFailure (XmlFileRead::Outcome::unreadable, systemReason (error));
        }
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    ::close (fd);
    if ((juce::int64) filled > maxBytes)
        return fileFailure (XmlFileRead::Outcome::tooLarge);
    bytes.setSize (filled);
    return std::nullopt;
}
#else
std::optional<XmlFileRead> readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    if (file.isDirectory())
        return fileFailure (XmlFileRead::Outcome::notAFile);
    if (! file.existsAsFile())
        return fileFailure (XmlFileRead::Outcome::missing);
    if (file.getSize() > maxBytes)
        return fileFailure (XmlFileRead::Outcome::tooLarge);
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return fileFailure (XmlFileRead::Outcome::unreadable, in.getStatus().getErrorMessage());
    in.readIntoMemoryBlock (bytes, (juce::ssize_t) maxBytes + 1);
    if ((juce::int64) bytes.getSize() > maxBytes)
        return fileFailure (XmlFileRead::Outcome::tooLarge);
    return std::nullopt;
}
#endif
} // namespace

XmlFileRead readFileBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (file == juce::File())
        return fileFailure (XmlFileRead::Outcome::missing);
    if (auto failure = readBytes (file, std::max ((juce::int64) 0, maxBytes), bytes))
    {
        bytes.reset();
        return std::move (*failure);
    }
    XmlFileRead read;
    read.outcome = XmlFileRead::Outcome::read;
    return read;
}

XmlFileRead readXmlBytes (const juce::MemoryBlock& bytes, const XmlLimits& limits)
{
    auto xml = readXml (bytes.getData(), bytes.getSize(), limits);
    XmlFileRead read;
    read.outcome = xml.root != nullptr ? XmlFileRead::Outcome::read : XmlFileRead::Outcome::notXml;
    read.root = std::move (xml.root);
    read.xmlProblem = xml.kind;
    read.detail = xml.problem;
    return read;
}

XmlFileRead readXmlFile (const juce::File& file, juce::int64 maxBytes, const XmlLimits& limits)
{
    juce::MemoryBlock bytes;
    auto read = readFileBytes (file, maxBytes, bytes);
    return read.outcome == XmlFileRead::Outcome::read ? readXmlBytes (bytes, limits) : std::move (read);
}
} // namespace veskand
