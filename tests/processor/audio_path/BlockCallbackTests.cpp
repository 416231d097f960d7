// What each block takes from the host and the parameters before it renders: tempo and transport,
// the macro values, and the load it reports.
#include "support/engine_double/RecordingProcessorFixture.h"

#include <limits>
#include <optional>

using namespace veskand::test;

// Each row builds a fresh processor, runs one block and reads the tempo at two places: the call
// the engine received and the bpm the sequencer keeps. The two are checked apart because a slow
// host tempo is limited for the step clock but not for the engine.
TEST (BlockCallback, TempoComesFromTheHostWhenItIsUsableElseFromSyncBpm)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        bool hasPosition;
        // Left empty, the play head still gives a position but with no tempo in it, which is a
        // different route to the fallback from having no position at all.
        std::optional<double> hostBpm;
        float syncBpm; // raw value of "lfoSyncBpm"
        float expectedEngine, expectedSequencer;
    };
    // 1.0e300 is finite as a double but exceeds the largest float, about 3.4e38, so testing the
    // double for finiteness alone would let it through. The 30 bpm row shows the lower limit of
    // the fallback, 40, while a host tempo of 10 reaches the engine unchanged.
    const Case cases[] = {
        { "fast host tempo is not clamped", true, 300.0, 120.0f, 300.0f, 300.0f },
        { "slow host tempo: the step clock stops at 20", true, 10.0, 120.0f, 10.0f, 20.0f },
        { "no host tempo: sync bpm, clamped", true, std::nullopt, 30.0f, 40.0f, 40.0f },
        { "no position at all", false, std::nullopt, 90.0f, 90.0f, 90.0f },
        { "NaN host tempo counts as none", true, std::numeric_limits<double>::quiet_NaN(), 90.0f, 90.0f, 90.0f },
        { "infinite host tempo counts as none", true, inf, 90.0f, 90.0f, 90.0f },
        { "zero host tempo counts as none", true, 0.0, 90.0f, 90.0f, 90.0f },
        { "negative host tempo counts as none", true, -120.0, 90.0f, 90.0f, 90.0f },
        { "tempo beyond float range counts as none", true, 1.0e300, 90.0f, 90.0f, 90.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingProcessor fixture;
        ScriptedPlayHead head;
        if (c.hasPosition)
        {
            juce::AudioPlayHead::PositionInfo info;
            if (c.hostBpm)
                info.setBpm (*c.hostBpm);
            head.position = info;
        }
        fixture.processor.setPlayHead (&head);
        // Writing to the raw value skips the parameter's own range mapping, so 30 arrives as 30
        // bpm and the clamp to 40 has to happen when the processor reads it.
        fixture.processor.apvts.getRawParameterValue ("lfoSyncBpm")->store (c.syncBpm);

        fixture.runBlock (128);

        const auto tempo = fixture.calls (Kind::Tempo);
        ASSERT_EQ (tempo.size(), 1u);
        EXPECT_FLOAT_EQ (tempo[0].value, c.expectedEngine);
        EXPECT_FLOAT_EQ (VeskandProcessorTestAccess::sequencer (fixture.processor).bpm, c.expectedSequencer);
        // The head is declared after the fixture and so is destroyed before it; the processor must
        // let go of the pointer first.
        fixture.processor.setPlayHead (nullptr);
    }
}

TEST (BlockCallback, TransportFollowsTheHostPositionWhenThereIsOne)
{
    RecordingProcessor fixture;
    auto& sequencer = VeskandProcessorTestAccess::sequencer (fixture.processor);

    fixture.runBlock (128);
    // -1 stands for "no position", so a reader of ppqPosition must test for it before doing
    // arithmetic on it.
    EXPECT_DOUBLE_EQ (sequencer.ppqPosition, -1.0) << "no play head";
    EXPECT_FALSE (sequencer.hostPlaying);

    ScriptedPlayHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setPpqPosition (16.5);
    info.setIsPlaying (true);
    head.position = info;
    fixture.processor.setPlayHead (&head);
    fixture.runBlock (128);
    EXPECT_DOUBLE_EQ (sequencer.ppqPosition, 16.5);
    EXPECT_TRUE (sequencer.hostPlaying);

    info.setPpqPosition (std::numeric_limits<double>::quiet_NaN());
    head.position = info;
    fixture.runBlock (128);
    EXPECT_DOUBLE_EQ (sequencer.ppqPosition, -1.0) << "a position that is not a number counts as none";
    fixture.processor.setPlayHead (nullptr);
}

TEST (BlockCallback, MacroValuesFollowTheirParametersIgnoringJitter)
{
    RecordingProcessor fixture;
    auto& p = fixture.processor;

    // Parameter names count macros from 1 and getMacroValue counts from 0, so "macro2Value" is
    // index 1 throughout this test.
    p.apvts.getParameter ("macro2Value")->setValueNotifyingHost (0.5f);
    fixture.runBlock (64);
    EXPECT_FLOAT_EQ (p.getMacroValue (1), 0.5f);

    // a difference below 1e-6 is left alone unless the macro was touched
    VeskandProcessorTestAccess::setMacroState (p, 1, 0.5f + 5.0e-7f, false);
    fixture.runBlock (64);
    // Floats just above 0.5 are about 6e-8 apart, so 5.0e-7 is roughly eight steps: enough to
    // survive rounding, and exact comparison shows that the stored value was not rewritten.
    EXPECT_EQ (p.getMacroValue (1), 0.5f + 5.0e-7f);

    // The difference is the same as before, but with the touched flag set the block must copy the
    // parameter again, down to exactly 0.5.
    VeskandProcessorTestAccess::setMacroState (p, 1, 0.5f + 5.0e-7f, true);
    fixture.runBlock (64);
    EXPECT_EQ (p.getMacroValue (1), 0.5f);
}

TEST (BlockCallback, CpuLoadMovesWithRenderedBlocksOnly)
{
    RecordingProcessor fixture;
    auto& p = fixture.processor;
    EXPECT_EQ (p.cpuLoadPercent.load(), 0.0f);

    fixture.runBlock (512);
    const auto afterBlock = p.cpuLoadPercent.load();
    EXPECT_GT (afterBlock, 0.0f);
    EXPECT_LT (afterBlock, 100.0f);

    // Zero samples last no time, so there is nothing to relate a render time to; the earlier
    // figure must stay exactly as it was instead of becoming zero or a division by zero.
    fixture.runBlock (0);
    EXPECT_EQ (p.cpuLoadPercent.load(), afterBlock) << "an empty block measures nothing";
}
