// Any sound a user, a preset or a host automation can make must stay finite: every parameter
// and every route at random, with notes, bends and controllers, at the common host rates.
#include "dsp/voice/EngineRig.h"
#include "processor/VeskandAudioProcessor.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using namespace veskand::test;

namespace
{
// Half of the matrix depths are exactly 1 or -1 and the rest are spread between them. Source, mode
// and curve belong to a slot, so each call for a further target replaces them and the draw for
// target 8 is the one that stays; destinations and depths are kept for each target.
void randomiseEverything (EngineRig& rig, juce::Random& random)
{
    // Takes normalised values, so a random number from 0 to 1 covers a parameter's whole range
    // whatever its unit. The routes are written afterwards, over what this loop drew for them.
    for (auto* parameter : rig.host.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    // every slot and macro routed, mostly at large depths
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j)
            rig.route (i, 1 + random.nextInt (16), j, 1 + random.nextInt (58), random.nextBool() ? (random.nextBool() ? 1.0f : -1.0f) : 2.0f * random.nextFloat() - 1.0f,
                       random.nextInt (4), random.nextInt (2));
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            rig.macroRoute (k, j, 1 + random.nextInt (58), random.nextBool() ? 1.0f : 2.0f * random.nextFloat() - 1.0f);
}

// Applies one gesture. Draws 6 and 7 both land in the default branch, so the macros move in a
// quarter of the calls.
void randomGestures (EngineRig& rig, juce::Random& random)
{
    switch (random.nextInt (8))
    {
        case 0: rig.engine.noteOn (random.nextInt (128), random.nextFloat(), random.nextBool()); break;
        case 1: rig.engine.noteOff(); break;
        // Covers the whole 14-bit bend range, 0 to 16383.
        case 2: rig.engine.setPitchBend (random.nextInt (16384)); break;
        case 3: rig.engine.setModWheel (random.nextFloat()); break;
        case 4: rig.engine.setAftertouch (random.nextFloat()); break;
        // Reaches down to a tempo of 0, where a beat has no finite length.
        case 5: rig.engine.setTempoBpm (random.nextFloat() * 300.0f); break;
        default: for (auto& m : rig.macros.values) m = random.nextFloat(); break;
    }
}
} // namespace

TEST (EngineFuzz, RandomSoundsAndRoutesStayFiniteAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int seed = 1; seed <= 6; ++seed)
        {
            // Gives each pair of rate and seed its own repeatable sequence, so the rate and seed
            // in a failure message are enough to find the run again.
            juce::Random random (seed * 7919 + (int) rate);
            EngineRig rig (rate, 256);
            randomiseEverything (rig, random);
            // The constructor prepared the engine with the default sound; preparing again starts
            // the run from the random one.
            rig.prepare();

            juce::AudioBuffer<float> buffer (2, 256);
            for (int block = 0; block < 200; ++block)
            {
                // At blocks 25, 75, 125 and 175 the whole sound jumps to new values without a
                // prepare, while notes may be sounding.
                if (block % 50 == 25)
                    randomiseEverything (rig, random);
                for (int g = random.nextInt (3); g > 0; --g)
                    randomGestures (rig, random);
                // A regular new note keeps the voice busy even when random gestures have released
                // it.
                if (block % 4 == 0)
                    rig.engine.noteOn (random.nextInt (128), random.nextFloat(), false);

                buffer.clear();
                // The split runs from 0 to 256, so either part can be empty and a render of zero
                // samples is exercised too.
                const auto split = random.nextInt (257);
                rig.engine.render (buffer, 0, split);
                rig.engine.render (buffer, split, 256 - split);
                // Checked before the master stage works on the same buffer, so a failure names the
                // stage where the bad value first appeared.
                ASSERT_TRUE (allFinite (channel (buffer, 0)) && allFinite (channel (buffer, 1)))
                    << "voice, rate " << rate << " seed " << seed << " block " << block;
                rig.engine.processMaster (buffer, rate);
                ASSERT_TRUE (allFinite (channel (buffer, 0)) && allFinite (channel (buffer, 1)))
                    << "master, rate " << rate << " seed " << seed << " block " << block;
                ASSERT_TRUE (std::isfinite (rig.engine.getOutputLevelDb()));
            }

            // after a reset nothing is left sounding, and a plain note plays again
            rig.engine.reset();
            buffer.clear();
            // Rendered without a note: the output must be exactly zero, and the block must not
            // publish old source values to the monitor.
            rig.engine.render (buffer, 0, 256);
            EXPECT_EQ (peak (channel (buffer, 0)), 0.0f) << "rate " << rate << " seed " << seed;
            for (const auto& v : rig.engine.getModulationMonitor().sourceValues)
                EXPECT_EQ (v.load(), 0.0f);

            // A bad value left in some internal state by the random run would show up in these 20
            // blocks.
            rig.engine.noteOn (45, 1.0f, false);
            for (int block = 0; block < 20; ++block)
            {
                buffer.clear();
                rig.engine.render (buffer, 0, 256);
                ASSERT_TRUE (allFinite (channel (buffer, 0))) << "after reset, rate " << rate << " seed " << seed;
            }
        }
    }
}

TEST (EngineFuzz, NegativeDetuneOnLowNotesKeepsResonantWavesBounded)
{
    // Hz detune below a low note's own frequency, and a modulated beat with spread, used to
    // run the oscillators backwards out of their phase range.
    EngineRig rig;
    rig.pureTone();
    rig.set ("osc1Wave", 5.0f);
    rig.set ("osc2Wave", 9.0f);
    rig.set ("osc1DcwDepth", 1.0f);
    rig.set ("osc2DcwDepth", 1.0f);
    rig.set ("osc2Level", 0.0f);
    rig.set ("detuneMode", 1.0f);
    // Note 0 is about 8.2 Hz, so without an octave shift 20 Hz down would be near -11.8 Hz, a
    // negative frequency.
    rig.set ("osc2DetuneHz", -20.0f);
    rig.set ("stereoWidth", 1.0f);
    rig.set ("reeseBeat", 20.0f);
    rig.route (1, 5, 1, 24, 1.0f); // LFO on reese beat
    rig.set ("lfo1Depth", 1.0f);
    rig.engine.noteOn (0, 1.0f, false);

    // Eight seconds let slow beats and the LFO pass through many combinations of phase.
    const auto out = rig.render ((int) (rig.rate * 8));
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto x = channel (out, ch);
        EXPECT_TRUE (allFinite (x));
        // A loose limit, about 18 dB over full scale: it catches a runaway wave, not a change of
        // level.
        EXPECT_LT (peak (x), 8.0f) << ch;
    }
}

TEST (EngineFuzz, StackedFullDepthRoutesStayFinite)
{
    // All 64 routes at full depth on one exponential destination: pitch, levels, output, drive
    // with its makeup, cutoff, envelope times, detune, oscillator pitch, notch.
    const int destinations[] = { 7, 8, 9, 6, 19, 20, 1, 15, 43, 44, 46, 35, 10, 11, 55, 57, 2, 34, 3 };
    for (int destination : destinations)
    {
        // The mode also picks the source and the note: mode 2 takes the LFO, the others the mod
        // wheel, and mode 1 plays the lowest note instead of the highest.
        for (int mode : { 0, 1, 2 })
        {
            EngineRig rig;
            rig.pureTone();
            // pureTone has turned these three down. They return at 0 dB so that routes to their
            // levels and pitch act on something that sounds.
            rig.set ("osc2Level", 0.0f);
            rig.set ("subLevel", 0.0f);
            rig.set ("noiseLevel", 0.0f);
            rig.set ("driveAutoMakeup", 1.0f);
            // Holds the wheel at its top, so each route from it contributes its full depth.
            rig.engine.setModWheel (1.0f);
            for (int i = 1; i <= 8; ++i)
                for (int j = 1; j <= 8; ++j)
                    rig.route (i, mode == 2 ? 5 : 3, j, destination, 1.0f, mode);
            rig.set ("lfo1Depth", 1.0f);
            rig.engine.noteOn (mode == 1 ? 0 : 127, 1.0f, false);
            const auto out = rig.render (4800);
            ASSERT_TRUE (allFinite (channel (out, 0)) && allFinite (channel (out, 1))) << "destination " << destination << " mode " << mode;
        }
    }
}

TEST (EngineRealtime, RenderingAllocatesNothingAndNeverLocks)
{
    if (! RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    juce::Random random (99);
    EngineRig rig (48000.0, 512);
    randomiseEverything (rig, random);
    // Set after the random draw, which may have left any of these off; their code has to run for
    // the counts to mean anything.
    for (const char* on : { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable", "filterEnabled" })
        rig.set (on, 1.0f);
    rig.prepare();

    juce::AudioBuffer<float> buffer (2, 2048);
    // Placed after the rig, its prepare and the buffer, which may all allocate. From here to the
    // reading of the counts nothing else may.
    RealtimeGuard guard;
    for (int block = 0; block < 40; ++block)
    {
        // Notes start every fifth block and releases come at 3, 10, 17 and so on, so block 10 has
        // both.
        if (block % 5 == 0)
            rig.engine.noteOn (30 + block, 0.8f, block % 10 == 0);
        if (block % 7 == 3)
            rig.engine.noteOff();
        rig.engine.setPitchBend (block * 300);
        rig.engine.setModWheel ((float) block / 40.0f);
        buffer.clear();
        rig.engine.render (buffer, 0, 1000);
        rig.engine.render (buffer, 1000, 1048); // longer than the prepared block: chunked
        rig.engine.processMaster (buffer, 48000.0);
    }
    // The reset is inside the counted stretch, so it is held to the same rule as rendering.
    rig.engine.reset();
    // Read before the expectations, whose own work must not be counted.
    const auto counts = guard.counts();
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST (EngineRealtime, TheAudioCallbackWithEveryBlockOnAllocatesNothing)
{
    if (! RealtimeGuard::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    VeskandAudioProcessor p;
    // An unknown id ends only this lambda, with a failure recorded; the test itself goes on.
    const auto set = [&p] (const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    for (const char* on : { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable",
                            "filterEnabled", "limiterEnable", "driveAutoMakeup", "syncOsc2", "reeseLock" })
        set (on, 1.0f);
    for (auto [id, value] : { std::pair { "osc2Level", 0.0f }, { "subLevel", -6.0f }, { "noiseLevel", -20.0f }, { "drive", 12.0f },
                              { "feedbackAmount", 0.5f }, { "lfo1Depth", 1.0f }, { "stereoWidth", 0.7f }, { "oscDrift", 0.5f },
                              { "glideTime", 0.05f }, { "lfo1Shape", 3.0f }, { "crushDither", 1.0f } })
        set (id, value);
    // The slots take sources 5 to 12, each of the four modes twice, and eight different
    // destinations: slot 1 gets 1 * 7 % 58 + 1 = 8, slot 8 gets 57.
    for (int i = 1; i <= 8; ++i)
    {
        set ("mod" + juce::String (i) + "Source", (float) (4 + i));
        set ("matrix" + juce::String (i) + "Mode", (float) (i % 4));
        set ("mod" + juce::String (i) + "Target1Dest", (float) (i * 7 % 58 + 1));
        set ("mod" + juce::String (i) + "Target1Depth", 0.7f);
    }

    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int64_t total = 0;
    for (int block = 0; block < 60; ++block)
    {
        midi.clear();
        // Events are added before the guard exists, because filling a MidiBuffer can allocate.
        // Notes start at samples 0 to 59, so a release at 400 follows the start in its block.
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 12, (juce::uint8) 100), block % 300);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 200), 17);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 99);
        if (block % 3 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + block % 12), 400);
        // A new guard for each block leaves the building of the MIDI and the checks out of the
        // total.
        RealtimeGuard guard;
        p.processBlock (buffer, midi);
        total += guard.counts().allocations + guard.counts().locks;
        ASSERT_TRUE (allFinite (channel (buffer, 0)));
    }
    EXPECT_EQ (total, 0);
}
