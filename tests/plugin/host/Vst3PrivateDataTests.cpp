// A VST3 host hands back whatever bytes it kept for the plug-in's component: the instrument's own
// state followed by the VST3 client's trailer (a zero, JUCE's private data, that data's 64-bit
// size, "JUCEPrivateData"). Whatever the trailer says, the host must not go down, the instrument
// must not read outside what it was given, and an intact state of its own must still load.
#include "HostedInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace vst3_private_data_tests
{

using namespace veskand::test;

namespace
{
const juce::String identifier ("JUCEPrivateData");

struct Trailer
{
    size_t ownSize = 0;       // the instrument's own state in front of the trailer
    juce::uint64 dataSize = 0;
};

Trailer trailerOf (const juce::MemoryBlock& component)
{
    Trailer trailer;
    const auto identifierAt = component.getSize() - (size_t) identifier.length();
    std::memcpy (&trailer.dataSize, static_cast<const char*> (component.getData()) + identifierAt - 8, 8);
    trailer.ownSize = identifierAt - 8 - (size_t) trailer.dataSize - 8;
    return trailer;
}

// The instrument's own state with a trailer of the given private data, its size stated right.
juce::MemoryBlock withTrailer (const juce::MemoryBlock& component, const juce::MemoryBlock& privateData)
{
    const auto statedSize = (juce::uint64) privateData.getSize();
    juce::MemoryBlock result (component.getData(), trailerOf (component).ownSize);
    juce::MemoryOutputStream out (result, true);
    out.writeInt64 (0);
    out << privateData;
    out.writeInt64 ((juce::int64) statedSize);
    out << identifier;
    out.flush();
    return result;
}

juce::MemoryBlock withStatedSize (const juce::MemoryBlock& component, juce::uint64 statedSize)
{
    auto result = component;
    std::memcpy (static_cast<char*> (result.getData()) + result.getSize() - (size_t) identifier.length() - 8, &statedSize, 8);
    return result;
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

// Private data as JUCE's value tree streams write it, with a root of JUCE's own name.
juce::MemoryBlock privateData (const juce::MemoryBlock& afterRootName)
{
    juce::MemoryBlock data (identifier.toRawUTF8(), (size_t) identifier.length() + 1);
    data.append (afterRootName.getData(), afterRootName.getSize());
    return data;
}

juce::MemoryBlock nestedPrivateData (int depth)
{
    juce::MemoryBlock after = bytes ({ 0, 1, 1 }); // no properties, one child
    for (int i = 1; i < depth; ++i)
        after.append ("a\0\0\1\1", 5);
    return privateData (after);
}

bool playsFinite (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    plugin.processBlock (block, midi);
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (channel, i)))
                return false;
    return true;
}

// An instrument far from its defaults, saved by the host.
struct SavedInstrument
{
    SavedInstrument()
    {
        plugin = loadInstrument (48000.0, 256);
        if (plugin == nullptr)
            return;
        plugin->prepareToPlay (48000.0, 256);
        juce::Random random (46);
        for (auto* parameter : HostParameters (*plugin).own)
            parameter->setValue (random.nextFloat());
        settle (*plugin);
        hostState = stateOf (*plugin);
        component = componentState (hostState);

        // the values the state holds, as an instrument that loads it intact reads them
        auto reference = loadInstrument (48000.0, 256);
        if (reference == nullptr)
            return;
        reference->setStateInformation (hostState.getData(), (int) hostState.getSize());
        settle (*reference);
        values = valuesOf (HostParameters (*reference));
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::MemoryBlock hostState, component;
    std::vector<float> values;
};
} // namespace

TEST (HostileVst3State, ADamagedTrailerLeavesTheHostUpAndTheInstrumentsOwnStateWhole)
{
    SavedInstrument saved;
    ASSERT_NE (saved.plugin, nullptr);
    const auto trailer = trailerOf (saved.component);
    ASSERT_GT (trailer.dataSize, 0u);
    ASSERT_LT (trailer.ownSize, saved.component.getSize());
    const auto& component = saved.component;
    const auto largestThatFits = (juce::uint64) component.getSize() - 31;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool ownStateArrives;
    };
    auto noIdentifier = component;
    noIdentifier[noIdentifier.getSize() - 1] = 'x';
    const Case cases[] = {
        { "as saved", component, true },
        { "an absurd size", withStatedSize (component, 0x7ffffffffff0ull), true },
        { "the largest size there is", withStatedSize (component, ~0ull), true },
        { "a size one too large", withStatedSize (component, trailer.dataSize + 1), true },
        { "a size one too small", withStatedSize (component, trailer.dataSize - 1), true },
        { "a size of zero", withStatedSize (component, 0), true },
        { "the largest size that fits", withStatedSize (component, largestThatFits), false },
        { "one more than fits", withStatedSize (component, largestThatFits + 1), true },
        { "no identifier", noIdentifier, true },
        { "private data nested 100,000 deep", withTrailer (component, nestedPrivateData (100000)), true },
        { "private data claiming two billion children",
          withTrailer (component, privateData (bytes ({ 0, 4, 0xff, 0xff, 0xff, 0x7f }))), true },
        { "private data claiming two billion properties",
          withTrailer (component, privateData (bytes ({ 4, 0xff, 0xff, 0xff, 0x7f, 0 }))), true },
        { "private data with a value of 2 GB",
          withTrailer (component, privateData (bytes ({ 1, 1, 'B', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 }))), true },
        { "private data with an array of two billion values",
          withTrailer (component, privateData (bytes ({ 1, 1, 'B', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 }))), true },
        { "private data with a negative count", withTrailer (component, privateData (bytes ({ 0x81, 1, 0 }))), true },
    };

    // An instrument somewhere else (so a load shows) given the host's state with these component
    // bytes: the values it holds then, and whether it still plays.
    const auto restoredFrom = [&saved] (const juce::MemoryBlock& componentBytes, bool& plays)
    {
        auto other = loadInstrument (48000.0, 256);
        if (other == nullptr)
            return std::vector<float>();
        other->prepareToPlay (48000.0, 256);
        other->setCurrentProgram (7);
        settle (*other);
        const auto host = withComponentState (saved.hostState, componentBytes);
        other->setStateInformation (host.getData(), (int) host.getSize());
        settle (*other);
        plays = playsFinite (*other);
        return valuesOf (HostParameters (*other));
    };

    AssertionWatch watch;
    bool plays = false;
    // the host still restores its controller's part (the program) when the component holds nothing
    const auto withNothingOfItsOwn = restoredFrom ({}, plays);
    for (const auto& c : cases)
    {
        EXPECT_EQ (restoredFrom (c.bytes, plays), c.ownStateArrives ? saved.values : withNothingOfItsOwn) << c.name;
        EXPECT_TRUE (plays) << c.name;
    }
    EXPECT_EQ (watch.count(), 0) << watch.first();
}

TEST (HostileVst3State, RandomDamageToTheLastBytesOfARealStateIsSurvived)
{
    SavedInstrument saved;
    ASSERT_NE (saved.plugin, nullptr);
    // a new seed every run, printed; VESKAND_STRESS_SEED=<seed> replays one
    const auto* given = std::getenv ("VESKAND_STRESS_SEED");
    const auto seed = given != nullptr ? juce::String (given).getLargeIntValue() : juce::Random::getSystemRandom().nextInt64();
    std::cout << "seed " << seed << std::endl;
    juce::Random random (seed);

    AssertionWatch watch;
    auto& plugin = *saved.plugin;
    for (int round = 0; round < 400; ++round)
    {
        auto damaged = saved.component;
        const auto tail = std::min ((size_t) 120, damaged.getSize());
        for (int i = 0, n = 1 + random.nextInt (8); i < n; ++i)
            damaged[damaged.getSize() - 1 - (size_t) random.nextInt ((int) tail)] = (char) random.nextInt (256);
        if (random.nextInt (4) == 0)
            damaged.setSize (damaged.getSize() - (size_t) random.nextInt ((int) tail));
        const auto host = withComponentState (saved.hostState, damaged);
        plugin.setStateInformation (host.getData(), (int) host.getSize());
        ASSERT_TRUE (playsFinite (plugin)) << "round " << round << ", seed " << seed;
        for (auto* parameter : HostParameters (plugin).own)
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << "round " << round << ", seed " << seed;
    }
    EXPECT_EQ (watch.count(), 0) << watch.first();
}

} // namespace vst3_private_data_tests
