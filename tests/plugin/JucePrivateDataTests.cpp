// What of a VST3 state's trailer the plug-in's copy of JUCE's wrapper trusts: a trailer only when
// its size fits the blob, and private data only when JUCE's value tree reader can take it without
// allocating, looping or descending past its bytes.
#include "plugin/JucePrivateData.h"
#include "support/JuceAssertionLogger.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <random>

namespace juce_private_data_tests
{

using veskand::vst3::isReadablePrivateData;
using veskand::vst3::privateDataSizeIfTrailer;

namespace
{
// The block holds the tree in the binary form ValueTree::readFromData takes, so a test can damage
// it or measure it byte by byte.
juce::MemoryBlock written (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    // A memory stream may grow the block ahead of what it has written. Flushing trims it to the
    // exact length, which the tests then state as the data's size.
    out.flush();
    return block;
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    // Copies one byte out of each int, which is its low byte on a little-endian machine: 0xff
    // arrives as the single byte ff.
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

juce::MemoryBlock rootThen (const juce::MemoryBlock& afterName)
{
    // The 16 bytes are the 15 letters and their terminating zero, so `afterName` begins at the
    // root's property count. For example { 0, 1, 1 } says no properties, then a child count one
    // byte long with the value 1.
    juce::MemoryBlock block ("JUCEPrivateData", 16);
    block.append (afterName.getData(), afterName.getSize());
    return block;
}

// A state of `own` bytes and a trailer holding `data`, stating `statedSize`.
juce::MemoryBlock blob (size_t own, const juce::MemoryBlock& data, juce::uint64 statedSize)
{
    juce::MemoryBlock block (own, true);
    juce::MemoryOutputStream out (block, true);
    // These eight zero bytes stand between the state and the data and belong to neither:
    // `statedSize` is meant to cover `data` alone.
    out.writeInt64 (0);
    out << data;
    out.writeInt64 ((juce::int64) statedSize);
    // Streaming a literal writes no terminating zero, so the blob ends with the identifier's last
    // letter.
    out << "JUCEPrivateData";
    out.flush();
    return block;
}
} // namespace

TEST (HostileVst3PrivateData, ATrailerCountsOnlyWhenItsSizeFitsTheBlob)
{
    // With 100 bytes in front, the blob is 100 + 8 + size + 8 + 15 bytes long. Taking off the two
    // 8-byte words and the 15 letters leaves size + 100, the largest size accepted; size + 101 is
    // refused.
    const auto data = written (juce::ValueTree ("JUCEPrivateData", { { "Bypass", true } }));
    const auto size = (juce::uint64) data.getSize();
    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
        // -1 means there is no usable trailer, which differs from 0, a trailer that states empty
        // data. A stated size that fits is returned as it stands, even when it is one short of the
        // real data.
        juce::int64 expected;
    } cases[] = {
        { "as JUCE writes it", blob (100, data, size), (juce::int64) size },
        { "no state in front", blob (0, data, size), (juce::int64) size },
        { "a size one too small", blob (100, data, size - 1), (juce::int64) size - 1 },
        { "a size of zero", blob (100, data, 0), 0 },
        { "the largest size that fits", blob (100, data, size + 100), (juce::int64) size + 100 },
        { "one more than fits", blob (100, data, size + 101), -1 },
        { "an absurd size", blob (100, data, 0x7ffffffffff0ull), -1 },
        { "the largest size there is", blob (100, data, ~0ull), -1 },
        { "only the identifier", juce::MemoryBlock ("JUCEPrivateData", 15), -1 },
        { "no identifier", juce::MemoryBlock (200, true), -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (privateDataSizeIfTrailer (c.blob.getData(), c.blob.getSize()), c.expected) << c.name;
    // A null pointer must be refused even when the length given with it is not zero.
    EXPECT_EQ (privateDataSizeIfTrailer (nullptr, 100), -1);
}

TEST (HostileVst3PrivateData, PrivateDataIsReadOnlyWhenJuceCouldHaveWrittenIt)
{
    // The root announces one child, and each of the 20 links is a name, no properties and one more
    // child. The lengths are passed explicitly because the literals contain zeros.
    juce::MemoryBlock deep (rootThen (bytes ({ 0, 1, 1 })));
    for (int i = 0; i < 20; ++i)
        deep.append ("a\0\0\1\1", 5);
    // The innermost node has no properties and no children, so the chain is complete and its depth
    // is the reason to refuse it.
    deep.append ("a\0\0\0", 4);

    // Puts a bool, an int, a 64-bit int, a double, a text and binary data on the root and a false
    // on the child, so the check is shown to accept each of these encodings.
    juce::ValueTree everyKind ("JUCEPrivateData", { { "Bypass", true }, { "i", 3 }, { "l", (juce::int64) 1 << 40 }, { "d", 0.5 },
                                                    { "s", "text" }, { "b", juce::var (juce::MemoryBlock ("xy", 2)) } });
    everyKind.appendChild (juce::ValueTree ("child", { { "off", false } }), nullptr);
    // JUCE can write an array too, yet the table expects it to be refused: this is stricter than
    // what the reader itself understands.
    juce::ValueTree withArray ("JUCEPrivateData", { { "a", juce::Array<juce::var> { 1, 2 } } });

    // A count or length is one byte giving how many bytes follow, then those bytes, lowest first.
    // So { 4, 0xff, 0xff, 0xff, 0x7f } is 2147483647, and 0x81 followed by 1 is -1, because the
    // top bit of the first byte is the sign.
    const struct
    {
        const char* name;
        juce::MemoryBlock data;
        bool readable;
    } cases[] = {
        { "what JUCE's wrapper writes", written (juce::ValueTree ("JUCEPrivateData", { { "Bypass", false } })), true },
        { "every kind of value and a child", written (everyKind), true },
        { "an array", written (withArray), false },
        { "nested 20 deep", deep, false },
        { "two billion children", rootThen (bytes ({ 0, 4, 0xff, 0xff, 0xff, 0x7f })), false },
        { "two billion properties", rootThen (bytes ({ 4, 0xff, 0xff, 0xff, 0x7f, 0 })), false },
        { "a value of 2 GB", rootThen (bytes ({ 1, 1, 'B', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 })), false },
        { "an int shorter than an int", rootThen (bytes ({ 1, 1, 'B', 0, 1, 2, 1, 7, 0 })), false },
        { "a true longer than a true", rootThen (bytes ({ 1, 1, 'B', 0, 1, 3, 2, 0, 0, 0 })), false },
        { "a negative count", rootThen (bytes ({ 0x81, 1, 0 })), false },
        { "a count of five bytes", rootThen (bytes ({ 5, 1, 0, 0, 0, 0, 0 })), false },
        { "a property without a name", rootThen (bytes ({ 1, 1, 0, 1, 1, 2, 0 })), false },
        { "a name that is not UTF-8", rootThen (bytes ({ 1, 1, 0xff, 0, 1, 1, 2, 0 })), false },
        { "text that is not UTF-8", rootThen (bytes ({ 1, 1, 'B', 0, 1, 3, 5, 0xc3, 0x28, 0 })), false },
        { "cut before its children", rootThen (bytes ({ 0 })), false },
        { "no root name", bytes ({ 0, 0, 0 }), false },
        { "nothing", {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isReadablePrivateData (c.data.getData(), c.data.getSize()), c.readable) << c.name;
}

// Whatever the check lets through, JUCE's reader takes without a single assertion: damage of every
// kind to private data JUCE wrote.
TEST (HostileVst3PrivateData, EverythingLetThroughReadsWithoutComplaint)
{
    juce::ValueTree tree ("JUCEPrivateData", { { "Bypass", true }, { "i", 3 }, { "s", "text" }, { "d", 0.25 } });
    tree.appendChild (juce::ValueTree ("child", { { "b", juce::var (juce::MemoryBlock ("xyz", 3)) } }), nullptr);
    const auto original = written (tree);

    // The fixed seed and plain remainders give the same damage on each run, so a round number from
    // a failure leads back to the same bytes.
    std::mt19937 random (46);
    int letThrough = 0;
    for (int round = 0; round < 20000; ++round)
    {
        auto damaged = original;
        for (int i = 0, n = 1 + (int) (random() % 4); i < n; ++i)
        {
            const auto at = random() % damaged.getSize();
            switch (random() % 3)
            {
                case 0: damaged[at] = (char) (random() % 256); break;
                // Favours small counts and the edges of the sign bit, which upset lengths and type
                // marks far more often than a random byte does.
                case 1: damaged[at] = (char) std::vector<int> { 0, 1, 2, 4, 5, 7, 8, 0x7f, 0x80, 0x84, 0xff }[random() % 11]; break;
                // Cuts the block at `at` but keeps at least one byte; an empty block would make
                // the next remainder divide by zero.
                default: damaged.setSize (juce::jmax ((size_t) 1, at)); break;
            }
        }
        if (! isReadablePrivateData (damaged.getData(), damaged.getSize()))
            continue;
        ++letThrough;
        // The tree read is dropped, since the test is about the assertions raised while reading
        // it.
        juce::ValueTree::readFromData (damaged.getData(), damaged.getSize());
        ASSERT_EQ (veskand::test::JuceAssertionLogger::instance().assertionCount(), 0)
            << veskand::test::JuceAssertionLogger::instance().firstAssertion() << " at round " << round;
    }
    // Guards against a check that refuses nearly everything, with which the loop above would pass
    // without having tested the reader.
    EXPECT_GT (letThrough, 1000);
}

} // namespace juce_private_data_tests
