// The engine as the processor and the editor see it: controller inputs, the current note, the
// output meter and the scope ring.
#include "dsp/voice/EngineRig.h"

#include <gtest/gtest.h>

using namespace veskand::test;
using S = veskand::dsp::ModSource;

// The cases cover values beyond both limits, values already in range, and non-finite input.
// Infinity has to arrive as 0, not as the upper limit 1, so limiting the range alone would not
// satisfy the third case.
TEST (EngineFrontEnd, WheelAndPressureAreClampedIntoTheirSources)
{
    struct Case { float wheel, pressure, expectedWheel, expectedPressure; };
    const Case cases[] = {
        { 1.7f, -0.2f, 1.0f, 0.0f },
        { 0.25f, 0.6f, 0.25f, 0.6f },
        { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, so no controller value or ramp carries over from the one
        // before.
        EngineRig rig;
        rig.pureTone();
        rig.engine.setModWheel (c.wheel);
        rig.engine.setAftertouch (c.pressure);
        rig.engine.noteOn (60, 1.0f, false);
        rig.render (960); // past the 5 ms ramp
        const auto& monitor = rig.engine.getModulationMonitor();
        EXPECT_FLOAT_EQ (monitor.sourceValues[(int) S::modwheel].load(), c.expectedWheel) << c.wheel;
        EXPECT_FLOAT_EQ (monitor.sourceValues[(int) S::aftertouch].load(), c.expectedPressure) << c.pressure;
    }
}

TEST (EngineFrontEnd, CurrentNoteIsThePlayedNoteBeforeTheOctaveShift)
{
    EngineRig rig;
    // Choice index 3 is one octave up: note 60 sounds as 72, which is the value the key source
    // shows below.
    rig.set ("octave", 3.0f);
    EXPECT_EQ (rig.engine.getCurrentNote(), -1);
    rig.engine.noteOn (60, 1.0f, false);
    EXPECT_EQ (rig.engine.getCurrentNote(), 60);
    // The current note answers straight after noteOn, but the key source is read from the monitor
    // once a block has been rendered.
    rig.render (64);
    EXPECT_FLOAT_EQ (rig.engine.getModulationMonitor().sourceValues[(int) S::key].load(), 72.0f / 127.0f);
    rig.engine.noteOff();
    EXPECT_EQ (rig.engine.getCurrentNote(), -1);
    rig.engine.noteOff(); // on a released voice too
    EXPECT_EQ (rig.engine.getCurrentNote(), -1);
}

TEST (EngineFrontEnd, MeterRisesAtOnceAndFallsTwentyFourDecibelsASecond)
{
    EngineRig rig;
    // With the limiter off and the output gain at 0 dB, a full-scale sample reaches the meter at
    // its own level.
    rig.set ("limiterEnable", 0.0f);
    rig.set ("outputGain", 0.0f);
    EXPECT_FLOAT_EQ (rig.engine.getOutputLevelDb(), -120.0f);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    // One negative sample, on the right channel alone: the 0 dB reading needs both the absolute
    // value and the second channel.
    block.setSample (1, 100, -1.0f);
    EXPECT_NEAR (rig.engine.processMaster (block, 48000.0), 0.0f, 1.0e-3f);

    block.clear();
    const auto afterOne = rig.engine.processMaster (block, 48000.0);
    // 512 samples at 48 kHz last 10.67 ms, and at 24 dB a second that is a fall of 0.256 dB.
    EXPECT_NEAR (afterOne, -512.0f * 24.0f / 48000.0f, 1.0e-3f);

    // 2000 silent blocks would fall by 512 dB in all, so the reading must have stopped at the -120
    // dB floor.
    for (int i = 0; i < 2000; ++i)
        rig.engine.processMaster (block, 48000.0);
    EXPECT_FLOAT_EQ (rig.engine.getOutputLevelDb(), -120.0f);

    // a one-channel bus is metered too
    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();
    mono.setSample (0, 3, 0.5f);
    // A peak of 0.5 is 20 log10 (0.5) = -6.02 dB. The meter stood at its floor before, so the
    // reading comes from this block alone.
    EXPECT_NEAR (rig.engine.processMaster (mono, 48000.0), -6.02f, 0.05f);

    rig.engine.reset();
    EXPECT_FLOAT_EQ (rig.engine.getOutputLevelDb(), -120.0f);
}

TEST (EngineFrontEnd, ScopeKeepsTheLatestSamplesWithTheirRunningNumbers)
{
    EngineRig rig;
    rig.set ("limiterEnable", 0.0f);
    rig.set ("outputGain", 0.0f);
    const auto& scope = rig.engine.getScope();

    juce::AudioBuffer<float> big (2, 10000);
    for (int i = 0; i < 10000; ++i)
    {
        // The same ramp on both channels keeps their mean equal to the sample, and a different
        // value at each index shows which one a slot holds.
        big.setSample (0, i, (float) i / 10000.0f);
        big.setSample (1, i, (float) i / 10000.0f);
    }
    // One block longer than two turns of the 4096-slot ring, so early samples are overwritten
    // within a single call.
    rig.engine.processMaster (big, 48000.0);
    EXPECT_EQ (scope.getWriteCount(), 10000u);
    // sample 9999 (running number 10000) sits in slot 9999 mod 4096; the first kept is 10000 - 4096
    EXPECT_EQ (scope.getStamp (9999 % 4096), 10000u);
    // Running numbers start at 1, so index 5904 carries 5905. It sits in slot 1808, right after
    // the newest sample in slot 1807.
    EXPECT_EQ (scope.getStamp ((10000 - 4096) % 4096), (uint64_t) (10000 - 4096 + 1));
    EXPECT_FLOAT_EQ (scope.getSample (9999 % 4096), 0.9999f);

    juce::AudioBuffer<float> mono (1, 4);
    for (int i = 0; i < 4; ++i)
        mono.setSample (0, i, 0.125f * (float) (i + 1));
    // The count goes on across calls: these four samples are numbers 10001 to 10004, and the last,
    // at index 10003, is 0.125 * 4 = 0.5.
    rig.engine.processMaster (mono, 48000.0);
    EXPECT_EQ (scope.getWriteCount(), 10004u);
    EXPECT_FLOAT_EQ (scope.getSample (10003 % 4096), 0.5f); // ((x + x) / 2) stores the channel unchanged

    rig.engine.reset();
    EXPECT_EQ (scope.getWriteCount(), 0u);
    // As numbering starts at 1, a stamp of 0 can only mean a slot with no sample in it.
    EXPECT_EQ (scope.getStamp (9999 % 4096), 0u);
}

namespace
{
// The real parameter tree with some ids missing, as an older or smaller layout would have it.
struct TreeWithout : veskand::dsp::VoiceParameterSource
{
    TreeWithout (juce::AudioProcessorValueTreeState& tree, juce::StringArray missingIds) : real (tree), missing (std::move (missingIds)) {}

    // A null pointer is how a source reports an absent parameter. Its range then comes from the
    // caller's fallback.
    std::atomic<float>* getRawValue (const char* id) const override { return missing.contains (id) ? nullptr : real.getRawValue (id); }
    juce::NormalisableRange<float> getRange (const char* id, juce::NormalisableRange<float> fallback) const override
    {
        return missing.contains (id) ? fallback : real.getRange (id, fallback);
    }

    veskand::dsp::ApvtsVoiceParameterSource real;
    juce::StringArray missing;
};

// Plays the same note in the same eight blocks of 512 for any voice, from a reset state, so two
// voices can be compared sample by sample.
juce::AudioBuffer<float> play (veskand::dsp::MonoVoice& voice)
{
    voice.prepare (48000.0, 512);
    voice.reset();
    voice.noteOn (45, 1.0f, false);
    juce::AudioBuffer<float> out (2, 4096);
    out.clear();
    for (int start = 0; start < 4096; start += 512)
        voice.render (out, start, 512);
    return out;
}
} // namespace

TEST (EngineFrontEnd, MissingParametersFallBackToTheirDefaults)
{
    // The voice that cannot see id must sound like one that reads sameAs for it.
    struct Case { const char* id; float sameAs; };
    const Case cases[] = {
        { "filterEnabled", 0.0f },   // absent: off
        { "monoLowEnabled", 1.0f },  // absent: on
        { "osc1Level", 0.0f },       // absent: 0 dB
        { "monoLowFreq", 120.0f },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.pureTone();
        // The filter switch, osc 1 level and mono low frequency are set away from their expected
        // fallbacks, so a voice still reading the tree would not match. Osc 2 comes back because
        // pureTone turns it down to -90 dB.
        rig.set ("filterEnabled", 1.0f);
        rig.set ("filterCutoff", 300.0f);
        rig.set ("stereoWidth", 1.0f);
        rig.set ("osc2Level", -3.0f);
        rig.set ("osc2Detune", 30.0f);
        rig.set ("osc1Level", -12.0f);
        rig.set ("monoLowFreq", 250.0f);

        TreeWithout source (rig.host.state, { c.id });
        veskand::dsp::MonoVoice withoutIt (source, rig.macros);
        const auto missing = play (withoutIt);

        // Only the second voice sees this change. For osc1Level the tree held -12 dB, the first
        // voice got a null pointer, and this one reads 0 dB.
        rig.set (c.id, c.sameAs);
        veskand::dsp::ApvtsVoiceParameterSource full (rig.host.state);
        veskand::dsp::MonoVoice withDefault (full, rig.macros);
        const auto expected = play (withDefault);

        // Two silent renders would also be equal, so the comparison counts only if there is sound.
        EXPECT_GT (peak (channel (expected, 0)), 0.01f) << c.id;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (missing.getSample (ch, i), expected.getSample (ch, i)) << c.id << " " << ch << ":" << i;
    }
}

TEST (EngineFrontEnd, AVoiceWithoutAnyParameterRendersNothingBeforePrepareAndStaysFinite)
{
    struct Nothing : veskand::dsp::VoiceParameterSource
    {
        std::atomic<float>* getRawValue (const char*) const override { return nullptr; }
        juce::NormalisableRange<float> getRange (const char*, juce::NormalisableRange<float> fallback) const override { return fallback; }
    } nothing;
    FixedMacros macros;
    veskand::dsp::MonoVoice voice (nothing, macros);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // A note that arrives before prepare must do no harm; the same voice is prepared and played
    // afterwards.
    voice.noteOn (57, 1.0f, false);
    voice.render (buffer, 0, 512); // before prepare: nothing
    EXPECT_EQ (peak (channel (buffer, 0)), 0.0f);

    EXPECT_TRUE (allFinite (channel (play (voice), 0)));
}
