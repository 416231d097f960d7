/*
 * Builds named XML inputs that are deeply nested, oversized, malformed or oddly encoded, for tests
 * of code that reads saved state. Each case pairs a readable name with raw bytes, because some
 * hold NULs or invalid UTF-8 that a text type would not carry faithfully. One group is a fixed
 * list; truncations and wrongTypes derive theirs from a document the caller supplies. The results
 * can then be wrapped as a binary state or written to a file. The random bytes come from a fixed
 * seed, so each run sees the same cases.
 */
#include "support/HostileInput.h"

#include <functional>
#include <string>

namespace veskand::test::hostile
{
namespace
{
// Large texts are built as standard strings: a juce::String copies itself whole on every append.
std::string repeated (const std::string& text, int times)
{
    std::string result;
    // Reserved in full first, so the appends do not move the text as it grows. A negative count
    // gives an empty text.
    result.reserve (text.size() * (size_t) juce::jmax (0, times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

Case fromText (std::string name, const std::string& text)
{
    Case c { std::move (name), {} };
    // Copied by size rather than up to a terminator, so a NUL inside the text would be kept.
    c.bytes.append (text.data(), text.size());
    return c;
}

Case fromText (std::string name, const char* text) { return fromText (std::move (name), std::string (text)); }

// Takes the size from the caller, since a plain character pointer would be read only up to its
// first NUL.
Case fromBytes (std::string name, const char* bytes, size_t size)
{
    Case c { std::move (name), {} };
    c.bytes.append (bytes, size);
    return c;
}

// Little-endian UTF-16 with its byte-order mark, as a Windows editor may save a file (ASCII text).
Case asUtf16 (std::string name, const std::string& text)
{
    Case c { std::move (name), {} };
    juce::MemoryOutputStream out (c.bytes, false);
    // The mark FF FE comes first, then two bytes per character, low byte first: '<' becomes 3C 00.
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xfe);
    for (auto ch : text)
        out.writeShort ((short) ch);
    // The stream may have grown the block beyond what was written. Flushing trims it to the exact
    // size before the case is returned.
    out.flush();
    return c;
}

// One way of nesting: what comes before the first level, each level's opening and closing, and
// what comes after the last.
struct Trick
{
    std::string name;
    std::string before, open, close, after;
    int levelsOutside = 0; // levels the text before the nesting opens itself
};

// In many rows the nesting carries characters that would mislead a depth count made by scanning
// for brackets: in <a b="/>"> the slash and bracket belong to the value, so the element stays
// open. The plain row must remain first, because xmlDocuments takes it with front().
std::vector<Trick> tricks()
{
    return {
        { "plain elements", {}, "<a>", "</a>", {} },
        { "attributes holding > in double quotes", {}, "<a b=\">\">", "</a>", {} },
        { "attributes holding /> in double quotes", {}, "<a b=\"/>\">", "</a>", {} },
        { "attributes holding > in single quotes", {}, "<a b='>'>", "</a>", {} },
        { "attributes holding /> in single quotes", {}, "<a b='/>'>", "</a>", {} },
        { "single-quoted attributes holding a double quote", {}, "<a b='\"'>", "</a>", {} },
        { "double-quoted attributes holding a single quote", {}, "<a b=\"'\">", "</a>", {} },
        { "comments holding closing tags", {}, "<a><!--</a>-->", "</a>", {} },
        { "CDATA holding the start of a closing tag", {}, "<a><![CDATA[</]]>", "</a>", {} },
        { "processing instructions holding closing tags", {}, "<a><?p </a>?>", "</a>", {} },
        { "a gap after every <", {}, "< a>", "</a>", {} },
        { "text holding > and />", {}, "<a>/>", "</a>", {} },
        { "bare closing tags", {}, "<a>", "</>", {} },
        { "a document type whose internal subset holds closing tags",
          "<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a b CDATA \"</a></a></a>\">]>", "<a>", "</a>", {} },
        { "a declaration, a comment and an instruction holding tags before the document element",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- <a> </a> --><?p </a> ?>", "<a>", "</a>", {} },
        // the reader parses an unknown entity's name as elements when it starts with '<'
        { "an entity name holding the nesting", "<a>&", "<a>", "</a>", ";</a>", 1 },
        // the reader expands a declared entity into elements the same way
        { "a document type entity expanding into the nesting", "<!DOCTYPE a [<!ENTITY e \"", "<a>", "</a>", "\">]><a>&e;</a>", 1 },
    };
}

std::string nested (const Trick& trick, int depth, bool closed)
{
    // Keeps the total depth equal for every trick: at depth 10 a trick that already opens one
    // level itself repeats its opening 9 times. The closing part in `after` is added whether or
    // not the levels are closed.
    const auto levels = juce::jmax (0, depth - trick.levelsOutside);
    auto text = trick.before + repeated (trick.open, levels);
    if (closed)
        text += repeated (trick.close, levels);
    return text + trick.after;
}

// Distinct attribute names n0, n1 ...
std::string numberedAttributes (int count)
{
    // A count of 2 gives <a n0='0' n1='1'/>.
    std::string text ("<a");
    for (int i = 0; i < count; ++i)
        text += " n" + std::to_string (i) + "='" + std::to_string (i) + "'";
    return text + "/>";
}
} // namespace

// One case per trick, in the table's order, each nested to the same depth. With closed false the
// repeated openings get no closing tags.
std::vector<Case> nestingTricks (int depth, bool closed)
{
    std::vector<Case> cases;
    for (const auto& trick : tricks())
        cases.push_back (fromText (trick.name, nested (trick, depth, closed)));
    return cases;
}

std::vector<Case> xmlDocuments()
{
    const auto deep = std::to_string (hugeDepth);
    std::vector<Case> cases;
    // The loop works on a temporary list, so each case can be renamed and then moved out of it.
    for (auto& c : nestingTricks (hugeDepth, false))
    {
        c.name += ", " + deep + " levels, never closed";
        cases.push_back (std::move (c));
    }
    cases.push_back (fromText ("plain elements, " + deep + " levels, closed", nested (tricks().front(), hugeDepth, true)));
    cases.push_back (fromText ("a preset root, then 90,000 elements whose attributes hold />", "<PARAMS>" + repeated ("<a b=\"/>\">", 90000)));
    // A zero byte follows each character here, so a byte search for "<a>" finds nothing although
    // the nesting is the same.
    cases.push_back (asUtf16 ("plain elements in UTF-16, " + deep + " levels", repeated ("<a>", hugeDepth)));
    cases.push_back (fromText ("a UTF-8 byte-order mark, then plain elements " + deep + " levels deep", "\xef\xbb\xbf" + repeated ("<a>", hugeDepth)));

    // floods
    cases.push_back (fromText ("100,000 duplicate parameter entries",
                               "<PARAMS veskandStateVersion=\"2\">" + repeated ("<PARAM id=\"drive\" value=\"3\"/>", 100000) + "</PARAMS>"));
    {
        std::string text ("<PARAMS veskandStateVersion=\"2\">");
        // Every id differs, unlike in the flood of duplicates, so the entries cannot be folded
        // into one.
        for (int i = 0; i < 100000; ++i)
            text += "<PARAM id=\"x" + std::to_string (i) + "\" value=\"1\"/>";
        cases.push_back (fromText ("100,000 parameter entries naming nothing", text + "</PARAMS>"));
    }
    cases.push_back (fromText ("100,000 empty siblings", "<a>" + repeated ("<b/>", 100000) + "</a>"));
    cases.push_back (fromText ("an attribute value of 2 MB", "<a b=\"" + repeated ("x", 2 * 1024 * 1024) + "\"/>"));
    cases.push_back (fromText ("an element name of 100,000 characters", "<a" + repeated ("x", 100000) + "/>"));
    cases.push_back (fromText ("1,000 attributes on one element", numberedAttributes (1000)));
    // If each new name is compared with all earlier ones, 50,000 names cost about 1.25 billion
    // comparisons, against half a million for the 1,000 above.
    cases.push_back (fromText ("50,000 distinct attribute names on one element", numberedAttributes (50000)));
    cases.push_back (fromText ("10,000 repeats of one attribute on one element", "<a" + repeated (" b='1'", 10000) + "/>"));
    {
        std::string text ("<a>");
        for (int i = 0; i < 50000; ++i)
            text += "<n" + std::to_string (i) + "/>";
        cases.push_back (fromText ("50,000 distinct element names", text + "</a>"));
    }

    // values JUCE's reader copies whole again for every escaped character in them: refused past
    // what would take it out of proportion to the document's size, read below that; text between
    // tags is read in linear time, however many entities it holds
    cases.push_back (fromText ("an attribute value of 64,000 &quot;", "<a b=\"" + repeated ("&quot;", 64000) + "\"/>"));
    // Each reference is 8 characters long, so the value takes 320,000 characters in the document
    // and 40,000 once read.
    cases.push_back (fromText ("an attribute value of 40,000 characters beyond ASCII as references",
                               "<a b='" + repeated ("&#20013;", 40000) + "'/>"));
    cases.push_back (fromText ("an attribute value of 20,000 &quot;", "<a b=\"" + repeated ("&quot;", 20000) + "\"/>"));
    // Holds 200,000 escapes, more than the single value of 64,000, but no value is longer than 600
    // characters, so copying one whole stays cheap.
    cases.push_back (fromText ("2,000 attribute values of 100 &quot; each", "<a>" + repeated ("<b c=\"" + repeated ("&quot;", 100) + "\"/>", 2000) + "</a>"));
    cases.push_back (fromText ("text of 100,000 &quot;", "<a>" + repeated ("&quot;", 100000) + "</a>"));

    // texts on which JUCE's reader searches to the end again and again
    cases.push_back (fromText ("a start tag full of comments that never end", "<a " + repeated ("<!--x=' ", 100000)));
    cases.push_back (fromText ("a start tag full of instructions that never end", "<a " + repeated ("<?x=' ", 100000)));
    cases.push_back (fromText ("text full of & without ;", "<a>" + repeated ("&", 1000000)));
    // Here each search for the ; succeeds, but only after crossing the rest of the text, and the
    // first name found is nearly a million characters long.
    cases.push_back (fromText ("text full of & with one ; at the very end", "<a>" + repeated ("&", 1000000) + ";</a>"));
    // JUCE's reader goes on after an error, to the end of the text
    cases.push_back (fromText ("100,000 errors the reader goes on after", "<a>" + repeated ("<b c d/>", 100000) + "</a>"));
    // JUCE's reader skips the instruction to find the text, then reads the text from before it
    cases.push_back (fromText ("an instruction followed by text inside an element", "<a><?p?>text</a>"));
    // The tail is a million characters: a reader that looks for the missing > again at each open
    // level would cross it 60 times.
    cases.push_back (fromText ("closing tags without > under 60 open elements, before a long tail",
                               repeated ("<a>", 60) + "</a" + repeated (" x", 500000)));

    // entities and document types
    cases.push_back (fromText ("a document type entity expanding into itself", "<!DOCTYPE a [<!ENTITY e \"&&e;\">]><a>&e;</a>"));
    {
        std::string declarations, references;
        for (int i = 0; i < 50000; ++i)
        {
            declarations += "<!ENTITY e" + std::to_string (i) + " \"x\">";
            // The references run backwards through the declarations: i = 0 declares e0 and refers
            // to e49999. Each entity is still referred to exactly once.
            references += "&e" + std::to_string (49999 - i) + ";";
        }
        cases.push_back (fromText ("a document type declaring 50,000 entities, each referred to",
                                   "<!DOCTYPE a [" + declarations + "]><a>" + references + "</a>"));
    }
    cases.push_back (fromText ("an unfinished hexadecimal character reference at the very end", "<a b=\"&#x"));
    // In turn: zero, a lone surrogate, the first value past the last code point 10FFFF, and a
    // decimal number far beyond it.
    cases.push_back (fromText ("character references to no character", "<a>&#0;&#xD800;&#x110000;&#99999999;</a>"));
    cases.push_back (fromText ("an element name starting with a digit", "<a><1/></a>"));
    // When JUCE turns attributes into properties, a name starting with base64: marks a binary
    // value stored under the rest of the name, and here that rest is empty.
    cases.push_back (fromText ("an attribute named base64: and nothing more", "<a base64:=\"\"/>"));

    // scraps and encodings
    cases.push_back (fromText ("nothing at all", std::string()));
    cases.push_back (fromText ("white space only", " \r\n\t "));
    cases.push_back (fromText ("a comment only", "<!-- <PARAMS/> -->"));
    cases.push_back (fromText ("an XML declaration only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    cases.push_back (fromText ("a document element that is never closed", "<PARAMS><PARAM id=\"drive\" value=\"3\"/>"));
    {
        // The size of the array less one drops the literal's own terminator but keeps the NUL in
        // the middle. Measuring it as a C string would end after <PARAMS>.
        static const char withNul[] = "<PARAMS>\0<PARAM id=\"drive\" value=\"3\"/></PARAMS>";
        cases.push_back (fromBytes ("a NUL byte inside the document", withNul, sizeof (withNul) - 1));
        // FF and FE occur nowhere in UTF-8, C3 lacks the byte that must follow it, and E2 82 is a
        // three-byte character cut after two.
        static const char notUtf8[] = "<PARAMS name=\"\xff\xfe\xc3\"><PARAM id=\"drive\" value=\"3\xe2\x82\"/></PARAMS>";
        cases.push_back (fromBytes ("bytes that are not UTF-8 in attribute values", notUtf8, sizeof (notUtf8) - 1));
    }
    {
        Case garbage { "64 KB of random bytes", {} };
        garbage.bytes.setSize (64 * 1024);
        juce::Random (46).fillBitsRandomly (garbage.bytes.getData(), garbage.bytes.getSize());
        cases.push_back (std::move (garbage));
    }
    return cases;
}

std::vector<Case> truncations (const juce::MemoryBlock& document)
{
    std::vector<Case> cases;
    // Multiplies before dividing, so little is lost to rounding: 1005 bytes at 3/10 give 301. A
    // cut may fall inside a tag or in the middle of a character.
    for (int tenth = 1; tenth <= 9; ++tenth)
        cases.push_back (fromBytes ("cut after " + std::to_string (tenth) + "/10",
                                    static_cast<const char*> (document.getData()), document.getSize() * (size_t) tenth / 10));
    return cases;
}

std::vector<Case> wrongTypes (const juce::String& document)
{
    // A document that does not parse gives no cases at all, so a caller should check that the list
    // is not empty.
    const auto root = juce::parseXML (document);
    if (root == nullptr)
        return {};

    // every (element name, attribute name) the document holds, in document order
    std::vector<std::pair<juce::String, juce::String>> places;
    // A std::function rather than a plain lambda, because it has to call itself by name for the
    // children.
    std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& element)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const std::pair<juce::String, juce::String> place { element.getTagName(), element.getAttributeName (i) };
            // Each pair is kept once: a hundred PARAM elements with id and value make two places,
            // and with the twelve values below 24 cases.
            if (std::find (places.begin(), places.end(), place) == places.end())
                places.push_back (place);
        }
        for (auto* child : element.getChildIterator())
            collect (*child);
    };
    collect (*root);

    // Among them, 1e400 is too large for a double, -1e308 fits a double but not a float, and
    // 2147483648 is one more than a 32-bit int holds. The markup characters are escaped when the
    // copy is written, so the document itself stays well formed.
    const juce::StringArray values { "", "nan", "inf", "-inf", "1e400", "-1e308", "-1", "2147483648", "abc", "0x10",
                                     "<>&\"'", juce::String (repeated ("9", 100000)) };
    std::vector<Case> cases;
    for (const auto& [tag, attribute] : places)
    {
        for (const auto& value : values)
        {
            // Every case starts from a fresh copy, so it differs from the document in one kind of
            // place only.
            juce::XmlElement copy (*root);
            std::function<void (juce::XmlElement&)> replace = [&] (juce::XmlElement& element)
            {
                // Changes all elements that match, not just the first: one case sets the value of
                // every PARAM.
                if (element.hasTagName (tag) && element.hasAttribute (attribute))
                    element.setAttribute (attribute, value);
                for (auto* child : element.getChildIterator())
                    replace (*child);
            };
            replace (copy);
            // Shortens the long value in the case's name, giving "999... (100000 characters)".
            const auto shown = value.length() > 12 ? value.substring (0, 3) + "... (" + juce::String (value.length()) + " characters)" : value;
            cases.push_back (fromText ((tag + " " + attribute + "=\"" + shown + "\"").toStdString(), copy.toString().toStdString()));
        }
    }
    return cases;
}

juce::MemoryBlock binaryState (const juce::MemoryBlock& textBytes)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // The layout JUCE's copyXmlToBinary writes: marker, length, text and a closing zero, with both
    // numbers stored low byte first. The length counts the text alone, so 5 bytes of text make a
    // block of 14.
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) textBytes.getSize());
    out.write (textBytes.getData(), textBytes.getSize());
    out.writeByte (0);
    out.flush();
    return blob;
}

juce::MemoryBlock binaryState (const juce::String& text)
{
    // The byte count leaves out the terminator, which the other overload adds itself.
    return binaryState (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::String fileNameFor (const Case& c)
{
    juce::String name;
    // Each character other than a letter or digit becomes a dash: "cut after 3/10" gives
    // "cut-after-3-10". Names that differ only in which punctuation they use give the same file
    // name, and in one folder the later case then replaces the earlier.
    for (auto ch : juce::String (c.name))
        name << (juce::CharacterFunctions::isLetterOrDigit (ch) ? juce::String::charToString (ch) : juce::String ("-"));
    return name.substring (0, 100);
}

juce::File writeCase (const juce::File& folder, const Case& c, const juce::String& extension)
{
    // The extension is added after the name has been cut to 100 characters, so it is never lost.
    const auto file = folder.getChildFile (fileNameFor (c) + extension);
    file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
    return file;
}
} // namespace veskand::test::hostile
