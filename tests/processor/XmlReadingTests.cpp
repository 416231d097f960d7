// The one XML reader every document from outside goes through: it measures what JUCE's reader
// would do (nesting reached, errors, time) without doing it, refuses what would hurt, and reads the
// rest exactly as JUCE reads it.
#include "processor/VeskandAudioProcessor.h"
#include "processor/XmlReading.h"
#include "support/HostileInput.h"
#include "support/JuceAssertionLogger.h"
#include "support/ScratchFolder.h"

#include <VeskandBinaryData.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sys/stat.h>

namespace xml_reading_tests
{

using veskand::XmlProblem;
namespace hostile = veskand::test::hostile;

namespace
{
// Element levels, as JUCE's reader descends through them: text does not count.
int depthOf (const juce::XmlElement& element)
{
    // A lone element gives 1 and each level of children adds one, whatever text lies between. The
    // function itself recurses, so it needs a tree of moderate depth: its callers have one from
    // small test documents or from under the reader's own limit.
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}

juce::String savedState()
{
    // The macro name holds a character beyond ASCII and the marks that XML must escape, so the
    // saved text contains escapes for the damage and truncation tests to work on.
    VeskandAudioProcessor p;
    p.setMacroName (1, juce::String::fromUTF8 ("h\xc3\xa9lice & <co>"));
    p.setPatternStep (3, 40, true, false, 0.5f);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // The state comes wrapped in JUCE's binary form; this unwraps it to the bare XML text.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->toString();
}

// Runs the reader on a thread whose stack is far smaller than the main one, as a host's may be.
veskand::XmlRead readOnASmallStack (const juce::MemoryBlock& bytes)
{
    // A recursion that goes too deep crashes here, where a larger main stack might hide it. The
    // thread works on the caller's bytes by reference and leaves its result in a member, so the
    // function waits for it to end before taking the result.
    struct Reader : juce::Thread
    {
        explicit Reader (const juce::MemoryBlock& b) : juce::Thread ("xml reader", 256 * 1024), bytes (b) {}
        void run() override { read = veskand::readXml (bytes.getData(), bytes.getSize()); }
        const juce::MemoryBlock& bytes;
        veskand::XmlRead read;
    } reader (bytes);
    EXPECT_TRUE (reader.startThread());
    EXPECT_TRUE (reader.waitForThreadToExit (60000));
    return std::move (reader.read);
}

std::vector<std::pair<juce::String, juce::String>> embeddedDocuments()
{
    std::vector<std::pair<juce::String, juce::String>> documents;
    for (int i = 0; i < VeskandBinaryData::namedResourceListSize; ++i)
    {
        // The generated resource name has its dot replaced, as in a_xml, so the ending has to be
        // checked on the original file name. Both lists share one index.
        const juce::String file (VeskandBinaryData::originalFilenames[i]);
        if (! file.endsWithIgnoreCase (".xml"))
            continue;
        int size = 0;
        const auto* data = VeskandBinaryData::getNamedResource (VeskandBinaryData::namedResourceList[i], size);
        documents.emplace_back (file, juce::String::fromUTF8 (data, size));
    }
    return documents;
}
} // namespace

TEST (HostileXmlReader, EveryNestingTrickIsMeasuredAtTheDepthJucesReaderReaches)
{
    // These depths all lie under the default limit of 64, so a closed document that is not refused
    // as unsupported must be read.
    for (int depth : { 1, 2, 5, 40 })
    {
        for (const auto& trick : hostile::nestingTricks (depth))
        {
            const auto text = trick.text();
            const auto shape = veskand::inspectXml (text);
            const auto juceTree = juce::parseXML (text);
            ASSERT_NE (juceTree, nullptr) << trick.name << " at " << depth;
            // Checks the trick itself: if JUCE's reader did not really reach this depth, comparing
            // the measurement with it would prove nothing.
            EXPECT_EQ (depthOf (*juceTree), depth) << trick.name;
            if (shape.kind == XmlProblem::unsupported)
                continue; // refused whole: JUCE's reader would expand an entity into the nesting
            EXPECT_EQ (shape.kind, XmlProblem::none) << trick.name << ": " << shape.problem;
            EXPECT_EQ (shape.depth, depth) << trick.name;
            const auto read = veskand::readXml (text);
            ASSERT_NE (read.root, nullptr) << trick.name;
            // The false makes the order of attributes count, so the trees must agree in that too.
            EXPECT_TRUE (read.root->isEquivalentTo (juceTree.get(), false)) << trick.name;
        }
        // left open, JUCE's reader descends all the way and then gives up: so does the measurement
        for (const auto& trick : hostile::nestingTricks (depth, false))
        {
            const auto text = trick.text();
            const auto shape = veskand::inspectXml (text);
            // Left open, a document must end in one of these two refusals, except at depth 1,
            // where any verdict passes. JUCE's reader is then consulted only about those called
            // notXml.
            EXPECT_TRUE (shape.kind == XmlProblem::notXml || shape.kind == XmlProblem::unsupported || depth == 1)
                << trick.name << " at " << depth << ": " << shape.problem;
            if (shape.kind == XmlProblem::notXml)
            {
                EXPECT_EQ (juce::parseXML (text), nullptr) << trick.name;
            }
        }
    }
}

TEST (HostileXmlReader, NestingBeyondTheLimitIsRefusedWhateverTheTrick)
{
    struct Limit
    {
        veskand::XmlLimits limits;
        int deepestRead;
    };
    veskand::XmlLimits three;
    three.maxDepth = 3;
    // The limit itself is still allowed and one level more is not: 64 reads and 65 fails, 3 reads
    // and 4 fails. The empty braces take the default limits, so this also pins the default at 64.
    for (const auto& [limits, deepestRead] : { Limit { {}, 64 }, Limit { three, 3 } })
    {
        for (const auto& trick : hostile::nestingTricks (deepestRead))
        {
            const auto read = veskand::readXml (trick.text(), limits);
            // Tricks that nest through an entity are refused whole at any depth, so unsupported is
            // accepted on both sides of the limit.
            EXPECT_TRUE (read.root != nullptr || read.kind == XmlProblem::unsupported) << trick.name << ": " << read.problem;
        }
        for (const auto& trick : hostile::nestingTricks (deepestRead + 1))
        {
            const auto read = veskand::readXml (trick.text(), limits);
            EXPECT_EQ (read.root, nullptr) << trick.name;
            EXPECT_TRUE (read.kind == XmlProblem::tooDeep || read.kind == XmlProblem::unsupported) << trick.name << ": " << read.problem;
            if (read.kind == XmlProblem::tooDeep)
            {
                EXPECT_TRUE (read.problem.contains ("nested far too deep")) << read.problem;
            }
        }
    }
}

// The table pairs cases to show where the line runs. One value with 20,000 escaped quotes passes
// and one with 64,000 is too slow, yet 100,000 of them as text pass, because only a quoted value
// is copied again for each escape.
TEST (HostileXmlReader, EveryHostileDocumentIsRefusedWithAReasonOrReadShallowOnASmallStack)
{
    // what each family must come to; every nesting trick is far too deep or refused for its entity
    const std::vector<std::pair<std::string, XmlProblem>> expected {
        { "plain elements, 60000 levels, closed", XmlProblem::tooDeep },
        { "a preset root, then 90,000 elements", XmlProblem::tooDeep },
        { "plain elements in UTF-16", XmlProblem::tooDeep },
        { "a UTF-8 byte-order mark", XmlProblem::tooDeep },
        { "100,000 duplicate parameter entries", XmlProblem::none },
        { "100,000 parameter entries naming nothing", XmlProblem::none },
        { "100,000 empty siblings", XmlProblem::none },
        { "an attribute value of 2 MB", XmlProblem::none },
        { "an element name of 100,000 characters", XmlProblem::none },
        { "1,000 attributes on one element", XmlProblem::none },
        { "50,000 distinct attribute names", XmlProblem::tooLarge },
        { "10,000 repeats of one attribute", XmlProblem::tooLarge },
        { "50,000 distinct element names", XmlProblem::tooLarge },
        { "a start tag full of comments that never end", XmlProblem::tooSlow },
        { "a start tag full of instructions that never end", XmlProblem::tooSlow },
        { "text full of & without ;", XmlProblem::tooSlow },
        { "an attribute value of 64,000 &quot;", XmlProblem::tooSlow },
        { "an attribute value of 40,000 characters beyond ASCII", XmlProblem::tooSlow },
        { "an attribute value of 20,000 &quot;", XmlProblem::none },
        { "2,000 attribute values of 100 &quot;", XmlProblem::none },
        { "text of 100,000 &quot;", XmlProblem::none },
        { "text full of & with one ; at the very end", XmlProblem::none },
        { "100,000 errors the reader goes on after", XmlProblem::notXml },
        { "an instruction followed by text", XmlProblem::tooSlow },
        { "closing tags without > under 60 open elements", XmlProblem::tooSlow },
        { "a document type entity expanding into itself", XmlProblem::unsupported },
        { "a document type declaring 50,000 entities", XmlProblem::unsupported },
        { "an unfinished hexadecimal character reference", XmlProblem::unsupported },
        { "character references to no character", XmlProblem::unsupported },
        { "an element name starting with a digit", XmlProblem::unsupported },
        { "an attribute named base64:", XmlProblem::unsupported },
        { "nothing at all", XmlProblem::empty },
        { "white space only", XmlProblem::notXml },
        { "a comment only", XmlProblem::notXml },
        { "an XML declaration only", XmlProblem::notXml },
        { "a document element that is never closed", XmlProblem::notXml },
        { "a NUL byte inside the document", XmlProblem::notXml },
        { "bytes that are not UTF-8", XmlProblem::none },
        { "64 KB of random bytes", XmlProblem::notXml },
    };
    const auto expectationFor = [&] (const std::string& name) -> std::optional<XmlProblem>
    {
        // An entry matches by the beginning of the name, and the first match wins. The table has
        // to come before the general rule below: "a document element that is never closed" is
        // notXml here, but that rule would expect tooDeep.
        for (const auto& [start, kind] : expected)
            if (name.rfind (start, 0) == 0)
                return kind;
        // Covers the nesting tricks that are left open, which the table does not list one by one.
        // A name that fits neither place gives no expectation and fails the assertion in the loop,
        // so a new hostile document needs an entry first.
        if (name.find ("never closed") != std::string::npos)
            return name.find ("entity") != std::string::npos ? XmlProblem::unsupported : XmlProblem::tooDeep;
        return std::nullopt;
    };

    for (const auto& c : hostile::xmlDocuments())
    {
        const auto read = readOnASmallStack (c.bytes);
        const auto kind = expectationFor (c.name);
        ASSERT_TRUE (kind.has_value()) << "no expectation for " << c.name;
        EXPECT_EQ (read.kind, *kind) << c.name << ": " << read.problem;
        if (read.root != nullptr)
        {
            // Looks at the returned tree and not just at the verdict, so a depth that was measured
            // too low would still show.
            EXPECT_LE (depthOf (*read.root), veskand::XmlLimits().maxDepth) << c.name;
        }
        else
        {
            EXPECT_TRUE (read.problem.isNotEmpty()) << c.name;
        }
    }
}

// JUCE's reader copies a quoted value whole again for each escaped character in it and each
// piece of text before one; text between tags it reads without that. Small limits keep the texts
// small: what counts, and that the limit grows with the document.
TEST (HostileXmlReader, ValuesFullOfEscapesAreRefusedOutOfProportionToTheDocument)
{
    // If each escape copies the value so far, 300 escaped quotes in one value copy 1 + 2 + ... +
    // 300 = 45,150 bytes. That text is 1,809 bytes long, so 20,000 plus 4 for each byte makes
    // 27,236, and it is refused. Spread over 30 values of 10, the same escapes copy only 30 * 55 =
    // 1,650 bytes.
    veskand::XmlLimits limits;
    limits.valueCopyingPerByte = 4;
    limits.valueCopyingAllowance = 20000;
    const auto times = [] (const char* text, int count) { return juce::String::repeatedString (text, count); };
    // A value without escapes adds size but no copying. With it the document has about 11,800
    // bytes, which lifts the limit to some 67,000, above the 45,150 that the escapes cost.
    const auto padding = "<c d=\"" + times ("x", 10000) + "\"/>";

    // What counts is how many bytes each reference leaves in the value. 200 letters copy 20,100
    // bytes, within the 24,036 that their text of 1,009 bytes earns; 200 characters of three bytes
    // copy 60,300 and are refused. An unknown entity leaves its name behind, so a name of one
    // letter costs as much as a letter and a name of six letters six times that.
    const struct
    {
        const char* name;
        juce::String text;
        bool refused;
    } cases[] = {
        { "300 &quot; in one value", "<a b=\"" + times ("&quot;", 300) + "\"/>", true },
        { "300 &quot; as text", "<a>" + times ("&quot;", 300) + "</a>", false },
        { "300 &quot; over 30 values", "<a>" + times (("<b c=\"" + times ("&quot;", 10) + "\"/>").toRawUTF8(), 30) + "</a>", false },
        { "300 &quot; in one value of a document ten times as large",
          "<a b=\"" + times ("&quot;", 300) + "\">" + padding + "</a>", false },
        { "1,800 plain bytes in one value", "<a b=\"" + times ("x", 1800) + "\"/>", false },
        { "300 pieces of text, each before an &amp;", "<a b='" + times ("x&amp;", 300) + "'/>", true },
        { "200 references to a letter", "<a b=\"" + times ("&#65;", 200) + "\"/>", false },
        { "200 references to a character three bytes long", "<a b=\"" + times ("&#20013;", 200) + "\"/>", true },
        { "200 unknown entities", "<a b=\"" + times ("&e;", 200) + "\"/>", false },
        { "200 unknown entities with long names", "<a b=\"" + times ("&entity;", 200) + "\"/>", true },
    };
    for (const auto& c : cases)
    {
        const auto read = veskand::readXml (c.text, limits);
        EXPECT_EQ (read.root == nullptr, c.refused) << c.name << ": " << read.problem;
        if (c.refused)
        {
            EXPECT_EQ (read.kind, XmlProblem::tooSlow) << c.name;
            EXPECT_TRUE (read.problem.contains ("far too many escaped characters")) << read.problem;
            EXPECT_TRUE (read.problem.endsWith ("the value on line 1 does")) << read.problem;
        }
        else
        {
            ASSERT_NE (read.root, nullptr) << c.name;
            EXPECT_TRUE (read.root->isEquivalentTo (juce::parseXML (c.text).get(), false)) << c.name;
        }
    }
}

// Damage of every kind the reader must measure through, dropped at random into a real saved
// state: whatever the reader calls not valid XML, JUCE's reader returns nothing for (and finishes:
// it is only asked about what the walk saw it finish); whatever it reads is JUCE's own tree,
// measured at the depth JUCE's reader reaches.
TEST (HostileXmlReader, RandomDamageIsJudgedAsJucesReaderJudgesIt)
{
    veskand::test::JuceAssertionLogger::instance().allowAssertions = true; // JUCE asserts on odd names it reads
    // Held as bytes and not as characters, so a change can fall inside a multi-byte character.
    const auto document = savedState().toStdString();
    const std::vector<std::string> pieces {
        "<", ">", "/>", "</", "</>", "<a>", "</a>", "<b/>", "< c>", "<!--", "-->", "<?", "?>", "<?x ?>", "<![CDATA[", "]]>",
        "\"", "'", "=", "&", ";", "&amp;", "&#x41;", "&#65;", "&#", "&#x", "&e;", "&<b/>;", "&<b>;", "b='", "b=\"x\"",
        " ", "\r", "\r\n", "<!DOCTYPE a>", "<!DOCTYPE a [<!ENTITY e 'x'>]>", "<!-- </PARAMS> -->", "x", "1", "-", ":",
        "\xc3\xa9", "<\xc3\xa9>", "\xc2\xa0", "\xe3\x80\x80" };
    // A fixed seed brings a failing round back on the next run of the same build, as long as the
    // saved state stays the same.
    std::mt19937 random (4607);
    int judged = 0;
    for (int round = 0; round < 3000; ++round)
    {
        auto damaged = document;
        const auto changes = 1 + (int) (random() % 4);
        for (int i = 0; i < changes; ++i)
        {
            // The + 1 lets a change land after the last byte as well.
            const auto at = random() % (damaged.size() + 1);
            switch (random() % 3)
            {
                // The three kinds are about equally likely: a piece from the list goes in, up to
                // 23 bytes go out, or up to 63 bytes from elsewhere in the text are repeated,
                // which can double real tags and attributes. Each change works on the result of
                // the one before.
                case 0: damaged.insert (at, pieces[random() % pieces.size()]); break;
                case 1: damaged.erase (at, random() % 24); break;
                default: damaged.insert (at, damaged.substr (random() % damaged.size(), random() % 64)); break;
            }
        }
        // as a file's bytes are read: a sequence cut in half is taken as Windows-1252
        const auto text = juce::String::createStringFromData (damaged.data(), (int) damaged.size());
        const auto shape = veskand::inspectXml (text);
        if (shape.kind != XmlProblem::none && shape.kind != XmlProblem::notXml)
            continue; // refused for what only a crafted document holds
        ++judged;
        const auto juceTree = juce::parseXML (text);
        if (shape.kind == XmlProblem::notXml)
        {
            EXPECT_EQ (juceTree, nullptr) << shape.problem << "\n" << damaged.substr (0, 300);
            continue;
        }
        ASSERT_NE (juceTree, nullptr) << damaged.substr (0, 300);
        // the reader may descend one level more than its tree shows: into an element it then
        // fails to make (and forgets failing, at a later unknown entity)
        EXPECT_GE (shape.depth, depthOf (*juceTree)) << damaged.substr (0, 300);
        EXPECT_LE (shape.depth, depthOf (*juceTree) + 1) << damaged.substr (0, 300);
        const auto read = veskand::readXml (text);
        ASSERT_NE (read.root, nullptr);
        EXPECT_TRUE (read.root->isEquivalentTo (juceTree.get(), false));
    }
    // Skipped rounds check nothing, so the test fails if a third or more of the 3000 drop out.
    EXPECT_GT (judged, 2000);
}

TEST (HostileXmlReader, EverythingWeShipAndSaveReadsAsJucesReaderReadsIt)
{
    auto documents = embeddedDocuments();
    // Demands at least 129 documents, so that an empty or shrunken resource list cannot pass by
    // leaving the loop little to do.
    ASSERT_GT (documents.size(), 128u);
    documents.emplace_back ("a saved state", savedState());
    for (const auto& [name, text] : documents)
    {
        const auto read = veskand::readXml (text);
        ASSERT_NE (read.root, nullptr) << name << ": " << read.problem;
        EXPECT_TRUE (read.root->isEquivalentTo (juce::parseXML (text).get(), false)) << name;
        // far inside the limit for the values JUCE copies, however small the document
        EXPECT_LT (veskand::inspectXml (text).valueCopying, veskand::XmlLimits().valueCopyingAllowance / 1000) << name;
    }
}

TEST (HostileXmlReader, ARealDocumentCutShortIsRefusedAsJucesReaderRefusesIt)
{
    const auto text = savedState();
    // The size leaves out the terminating zero, so the cuts are made in the XML text alone.
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    for (const auto& cut : hostile::truncations (bytes))
    {
        const auto read = veskand::readXml (cut.bytes.getData(), cut.bytes.getSize());
        EXPECT_EQ (read.root, nullptr) << cut.name;
        EXPECT_EQ (read.kind, XmlProblem::notXml) << cut.name << ": " << read.problem;
        EXPECT_EQ (juce::parseXML (cut.text()), nullptr) << cut.name;
    }
}

TEST (HostileXmlReader, BinaryStatesAreReadFromExactlyTheBytesJuceWouldTake)
{
    const auto text = savedState();
    const auto good = hostile::binaryState (text);
    // A binary state starts with four bytes of magic and a four-byte length, lowest byte first;
    // the text follows at byte 8. A length of 20 is thus written as 14 00 00 00 in hexadecimal.
    // The blob is taken by value, so the good one stays unchanged for the next case.
    const auto setLength = [] (juce::MemoryBlock blob, juce::uint32 length)
    {
        for (int i = 0; i < 4; ++i)
            blob[4 + i] = (char) ((length >> (8 * i)) & 0xff);
        return blob;
    };
    juce::MemoryBlock withoutMagic (good);
    withoutMagic[0] = 'X';
    const auto cut = [] (juce::MemoryBlock blob, size_t size)
    {
        blob.setSize (size);
        return blob;
    };
    juce::MemoryBlock trailingJunk (good);
    trailingJunk.append ("<<<>>> & \xff", 10);
    // The byte ff occurs in no valid UTF-8. A plain document with bytes that are not UTF-8 is
    // still read, but a binary state holding them is refused as notText.
    juce::MemoryBlock notUtf8 (hostile::binaryState (juce::MemoryBlock ("<a b=\"\xff\"/>", 10)));

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        bool read;
        XmlProblem kind;
    };
    // JUCE takes the length as a signed number and reads no further than the bytes present. So
    // 0x7fffffff is cut down to what is there and reads, while 0x80000000 is negative and leaves
    // no text. A length of 20 does give text, but the XML breaks off, hence notXml. Eight bytes
    // are a header with nothing behind it.
    const Case cases[] = {
        { "as saved", good, true, XmlProblem::none },
        { "junk after the length it gives", trailingJunk, true, XmlProblem::none },
        { "a length far past its end", setLength (good, 0x7fffffff), true, XmlProblem::none },
        { "a length cut into the text", setLength (good, 20), false, XmlProblem::notXml },
        { "a length of zero", setLength (good, 0), false, XmlProblem::notText },
        { "a negative length", setLength (good, 0x80000000), false, XmlProblem::notText },
        { "the header only", cut (good, 8), false, XmlProblem::notText },
        { "without its magic", withoutMagic, false, XmlProblem::notText },
        { "text that is not UTF-8", notUtf8, false, XmlProblem::notText },
        { "nothing", {}, false, XmlProblem::notText },
    };
    for (const auto& c : cases)
    {
        const auto read = veskand::readXmlFromBinary (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (read.root != nullptr, c.read) << c.name << ": " << read.problem;
        EXPECT_EQ (read.kind, c.kind) << c.name;
        if (read.root != nullptr)
        {
            // JUCE gets the same blob, altered header included, so both must pick the same bytes
            // out of it.
            EXPECT_TRUE (read.root->isEquivalentTo (juce::AudioProcessor::getXmlFromBinary (c.blob.getData(), (int) c.blob.getSize()).get(), false))
                << c.name;
        }
    }
}

TEST (HostileXmlReader, FilesAreReadOnlyWhenTheyAreSmallRegularFiles)
{
    const auto folder = veskand::test::makeScratchFolder ("veskand-xml-files");
    const auto regular = folder.getChildFile ("regular.xml");
    ASSERT_TRUE (regular.replaceWithText ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>"));
    const auto large = folder.getChildFile ("large.xml");
    // This makes 5,007 bytes of valid XML, so only the limit of 4096 passed below can refuse it.
    ASSERT_TRUE (large.replaceWithText ("<a>" + juce::String::repeatedString ("x", 5000) + "</a>"));
    const auto pipe = folder.getChildFile ("pipe.xml");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0); // opening it would wait for a writer
    const auto linkToRegular = folder.getChildFile ("link.xml");
    // The file it is called on is the target and the argument is the link to create; true replaces
    // one that is already there.
    ASSERT_TRUE (regular.createSymbolicLink (linkToRegular, true));
    const auto linkLoop = folder.getChildFile ("loop.xml");
    // A link to itself never leads to a file. It must come out as unreadable and not as missing,
    // since the link does exist.
    ASSERT_TRUE (linkLoop.createSymbolicLink (linkLoop, true));
    const auto notXml = folder.getChildFile ("not.xml");
    ASSERT_TRUE (notXml.replaceWithText ("<PARAMS><PARAM"));

    using Outcome = veskand::XmlFileRead::Outcome;
    // A link is judged by what it leads to. A folder, a pipe and a device must be told apart from
    // a file before any reading starts: /dev/zero, for one, never comes to an end.
    const struct
    {
        juce::File file;
        Outcome outcome;
    } cases[] = {
        { regular, Outcome::read },
        { linkToRegular, Outcome::read },
        { large, Outcome::tooLarge },
        { folder.getChildFile ("missing.xml"), Outcome::missing },
        { juce::File(), Outcome::missing },
        { folder, Outcome::notAFile },
        { pipe, Outcome::notAFile },
        { juce::File ("/dev/zero"), Outcome::notAFile },
        { linkLoop, Outcome::unreadable },
        { notXml, Outcome::notXml },
    };
    for (const auto& c : cases)
    {
        const auto read = veskand::readXmlFile (c.file, 4096);
        EXPECT_EQ (read.outcome, c.outcome) << c.file.getFullPathName() << ": " << read.detail;
        EXPECT_EQ (read.root != nullptr, c.outcome == Outcome::read) << c.file.getFullPathName();
        // wasRead tells whether the content was obtained, not whether it made a tree: not.xml
        // counts as read although its root is null.
        EXPECT_EQ (read.wasRead(), c.outcome == Outcome::read || c.outcome == Outcome::notXml) << c.file.getFullPathName();
        // A detail is demanded for these two outcomes only; the others may leave it empty.
        if (c.outcome == Outcome::unreadable || c.outcome == Outcome::notXml)
        {
            EXPECT_TRUE (read.detail.isNotEmpty()) << c.file.getFullPathName();
        }
    }
    folder.deleteRecursively();
}

} // namespace xml_reading_tests
