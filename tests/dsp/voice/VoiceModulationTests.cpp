// The matrix inside the voice: what a route does to the sound, the absolute mode, macros,
// envelope offsets, follow mode, and the live values the editor reads.
#include "dsp/voice/EngineRig.h"

#include <gtest/gtest.h>

using namespace veskand::test;
using D = veskand::dsp::ModDestination;
using S = veskand::dsp::ModSource;

namespace
{
// Both this test's reference and its cases go through here, so note, velocity and length are the
// same and the ratio of two results leaves just what the route did. The first 9600 samples are
// thrown away, which keeps the note's attack out of the level.
float settledRms (EngineRig& rig)
{
    rig.engine.noteOn (57, 1.0f, false);
    rig.render (9600);
    return rms (rig.renderLeft (19200));
}
} // namespace

// Each case is compared in dB with a rig that has no route. The absolute cases expect a level in
// dB directly from that ratio, so they hold as long as pureTone leaves osc 1's level and the
// output at 0 dB.
TEST (VoiceModulation, LevelRoutesScaleTheSoundAsTheirUnitsSay)
{
    struct Case { const char* what; int destination; float depth; int mode; float wheel; bool viaMacro; float expectedDb; };
    // In mode 0 the change is depth times source times the destination's span: -0.1 gives -6 dB on
    // a span of 60 dB, 0.25 gives +6 dB on a span of 24 dB. In mode 3 the source alone picks the
    // value within the parameter's range and the depth drops out, even a negative one: -90 + 0.25
    // * 96 = -66 dB, and -60 + 0.5 * 66 = -27 dB.
    const Case cases[] = {
        { "osc1 level -6 dB", (int) D::osc1Level, -0.1f, 0, 1.0f, false, -6.0f },
        { "osc1 level absolute", (int) D::osc1Level, 1.0f, 3, 0.25f, false, -66.0f },   // lin (0.25, -90, 6)
        { "output +6 dB", (int) D::output, 0.25f, 0, 1.0f, false, 6.0f },
        { "output absolute", (int) D::output, -1.0f, 3, 0.5f, false, -27.0f },        // lin (0.5, -60, 6)
        { "amp pulled half way to 0.5", (int) D::amp, 1.0f, 0, 0.5f, false, 20.0f * std::log10 (0.75f) },
        { "amp with negative depth", (int) D::amp, -1.0f, 0, 0.5f, false, 20.0f * std::log10 (0.75f) },
        { "amp absolute", (int) D::amp, 0.7f, 3, 0.5f, false, 20.0f * std::log10 (0.5f) },
        { "macro on output", (int) D::output, 0.5f, 0, 0.0f, true, 6.0f },
        { "macro target on a macro does nothing", (int) D::macro2, 1.0f, 0, 0.0f, true, 0.0f },
    };

    EngineRig reference;
    reference.pureTone();
    const auto referenceRms = settledRms (reference);

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.pureTone();
        if (c.viaMacro)
        {
            // The array counts macros from 0 and macroRoute from 1, so values[1] feeds macro 2. At
            // 0.5 with depth 0.5 it moves the output by 0.25 of its span, the same 6 dB as the
            // wheel case.
            rig.macros.values[1] = 0.5f;
            rig.macroRoute (2, 8, c.destination, c.depth);
        }
        else
        {
            rig.engine.setModWheel (c.wheel);
            rig.route (7, (int) S::modwheel, 3, c.destination, c.depth, c.mode);
        }
        EXPECT_NEAR (toDb (settledRms (rig) / referenceRms), c.expectedDb, 0.05f) << c.what;
    }
}

TEST (VoiceModulation, EnvelopeOffsetsMoveTheirEnvelopes)
{
    struct Case { const char* what; int destination; float depth; S source; float expected; };
    // With the wheel at 1 the whole depth is added to the sustain level: 1.0 - 0.5 = 0.5 for the
    // amp. The last two cases push past the ends, such as 0.6 + 1.0 = 1.6, and must stop at 1 and
    // 0.
    const Case cases[] = {
        { "amp sustain down by half", (int) D::ampSus, -0.5f, S::ampEnv, 0.5f },
        { "filter sustain up", (int) D::filterSus, 0.3f, S::filterEnv, 0.9f },       // 0.6 + 0.3
        { "filter sustain clamped at 1", (int) D::filterSus, 1.0f, S::filterEnv, 1.0f },
        { "dcw sustain clamped at 0", (int) D::osc1DcwSus, -1.0f, S::dcw1Env, 0.0f },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.pureTone();
        rig.engine.setModWheel (1.0f);
        rig.route (1, (int) S::modwheel, 1, c.destination, c.depth);
        rig.engine.noteOn (45, 1.0f, false);
        rig.render (96000); // past attack and decay
        // The envelope is read from the monitor instead of the sound, so the filter and dcw
        // envelopes can be checked without having to be audible.
        EXPECT_NEAR (rig.engine.getModulationMonitor().sourceValues[(int) c.source].load(), c.expected, 1.0e-3f) << c.what;
    }
}

// The wheel at 0.3 must replace the depth set to 1, so the LFO's peak is 0.3. Added or multiplied
// offsets in the route's own units would miss this value.
TEST (VoiceModulation, AbsoluteLfoDepthHoldsExactly)
{
    EngineRig rig;
    rig.pureTone();
    rig.set ("lfo1Depth", 1.0f);
    rig.set ("lfo1Rate", 10.0f);
    rig.engine.setModWheel (0.3f);
    rig.route (2, (int) S::modwheel, 4, (int) D::lfo1Depth, 1.0f, 3);
    rig.engine.noteOn (45, 1.0f, false);
    rig.render (960);

    auto largest = 0.0f;
    // 4800 samples are one full cycle at 10 Hz and 48 kHz, so both extremes are met. Rendering one
    // sample at a time keeps the peak from falling between two reads of the monitor.
    for (int i = 0; i < 4800; ++i)
    {
        rig.render (1, 1);
        largest = std::max (largest, std::abs (rig.engine.getModulationMonitor().sourceValues[(int) S::lfo1].load()));
    }
    EXPECT_NEAR (largest, 0.3f, 1.0e-3f);
}

// Osc 2 gets a dcw depth, wave and level of its own that differ from osc 1's. Changing its level,
// or routing the wheel to its dcw, must then leave the output identical to the last bit.
TEST (VoiceModulation, FollowingOsc2UsesOsc1sSettingsAndModulation)
{
    const auto renderWith = [] (float osc2Level, bool routeOsc2)
    {
        EngineRig rig;
        rig.pureTone();
        rig.set ("oscRelation", 2.0f);
        rig.set ("osc1DcwDepth", 0.4f);
        rig.set ("osc2DcwDepth", 0.9f);
        rig.set ("osc2Wave", 6.0f);
        rig.set ("osc2Level", osc2Level);
        rig.set ("osc2Semitone", 7.0f);
        rig.engine.setModWheel (1.0f);
        if (routeOsc2)
            rig.route (3, (int) S::modwheel, 1, (int) D::osc2Dcw, -0.5f);
        rig.engine.noteOn (45, 1.0f, false);
        return rig.renderLeft (9600);
    };

    const auto reference = renderWith (-90.0f, false);
    EXPECT_GT (peak (reference), 1.5f); // osc 2 sounds, at osc 1's level
    // The first variant raises osc 2's own level from -90 to 0 dB, the second modulates its own
    // dcw. The comparison is exact, and ASSERT stops at the first differing sample instead of
    // reporting thousands.
    for (const auto& other : { renderWith (0.0f, false), renderWith (-90.0f, true) })
        for (size_t i = 0; i < reference.size(); ++i)
            ASSERT_EQ (other[i], reference[i]) << i;
}

// Slot outputs are checked against the source values read after the same render, so the test
// doesn't depend on the wheel or aftertouch having reached their targets yet. The wheel's final
// 0.6 is checked once after the loop.
TEST (VoiceModulation, MonitorShowsTheSourcesAndEverySlotsOutput)
{
    EngineRig rig;
    rig.pureTone();
    rig.set ("lfo1Depth", 0.8f);
    rig.engine.setModWheel (0.6f);
    rig.engine.setAftertouch (0.3f);
    rig.route (1, (int) S::modwheel, 1, (int) D::cutoff, 0.5f);                // 0.3
    rig.route (2, (int) S::aftertouch, 2, (int) D::drive, 1.0f, 1);            // -0.3
    // This slot has two destinations, and its output is the sum of both: velocity 0.8 becomes 2 *
    // 0.8 - 1 = 0.6 in bidir, 0.36 after the exp curve, and (0.5 - 1.0) * 0.36 = -0.18.
    rig.route (3, (int) S::velocity, 1, (int) D::osc1Dcw, 0.5f, 2, 1);         // bidir, exp
    rig.route (3, (int) S::velocity, 2, (int) D::resonance, -1.0f, 2, 1);
    rig.route (5, (int) S::modwheel, 1, (int) D::resonance, 0.2f, 3);          // abs: counts the value
    rig.route (6, (int) S::lfo1, 1, (int) D::osc2Dcw, 1.0f);
    rig.route (8, (int) S::macro1, 1, (int) D::cutoff, 0.5f);
    rig.macros.values[0] = 0.4f;

    rig.engine.noteOn (60, 0.8f, false);
    const auto& monitor = rig.engine.getModulationMonitor();
    for (int block = 0; block < 20; ++block)
    {
        // The lengths run from 37 to 246 samples, so the monitor is read at uneven points in time
        // and must be consistent at each.
        rig.render (37 + block * 11);
        const auto source = [&monitor] (S s) { return monitor.sourceValues[(int) s].load(); };
        const auto slot = [&monitor] (int i) { return monitor.slotOutputs[i - 1].load(); };

        EXPECT_FLOAT_EQ (source (S::off), 0.0f);
        // Velocity and key must be right after the very first 37 samples: a note from silence
        // takes its values at once, with no glide.
        EXPECT_FLOAT_EQ (source (S::velocity), 0.8f);
        EXPECT_FLOAT_EQ (source (S::key), 60.0f / 127.0f);
        EXPECT_FLOAT_EQ (source (S::macro1), 0.4f);
        EXPECT_FLOAT_EQ (slot (1), 0.5f * source (S::modwheel));
        EXPECT_FLOAT_EQ (slot (2), -1.0f * source (S::aftertouch));
        const auto v = 2.0f * 0.8f - 1.0f;
        EXPECT_FLOAT_EQ (slot (3), (0.5f - 1.0f) * v * v);
        // No route uses slot 4, so it must read zero.
        EXPECT_FLOAT_EQ (slot (4), 0.0f);
        EXPECT_FLOAT_EQ (slot (5), source (S::modwheel));
        // In up mode the LFO's -1 to 1 is mapped to 0 to 1 before the depth applies, so an LFO at
        // 0 gives 0.5.
        EXPECT_NEAR (slot (6), 0.5f * source (S::lfo1) + 0.5f, 1.0e-6f);
        EXPECT_FLOAT_EQ (slot (8), 0.5f * 0.4f);
        EXPECT_FLOAT_EQ (monitor.filterEnvelopeValue.load(), source (S::filterEnv));
    }
    EXPECT_FLOAT_EQ (monitor.sourceValues[(int) S::modwheel].load(), 0.6f);
}

// A note that starts while the previous one still sounds takes over the voice at whatever level
// it stands: the per-note values (velocity, key, note random and what velocity scales) must not
// step the sound there, nor may the amp envelope turn a corner where a new attack takes over from a
// release. Each case plays two notes that differ in what the route reads, or restarts a note that is
// already fading; the high-passed difference around the second note's start stays near the steady
// tone's. The glide crosses chunk boundaries: rendered in other pieces it must give the same samples.
TEST (VoiceModulation, ANoteStartingOverAnotherDoesNotClick)
{
    struct Case
    {
        const char* what;
        int source, destination;
        int first, second;
        float secondVelocity;
        bool legato;
        // Read for non-legato cases only. At 0 the note-off and the new note fall on the same
        // sample.
        int releasedFor = 0;      // samples the first note releases before the second starts
        float attack = -1.0f;     // amp attack in seconds; negative keeps the default
    };
    const Case cases[] = {
        { "velocity on amp, legato", (int) S::velocity, (int) D::amp, 57, 57, 0.1f, true },
        { "velocity on amp, retriggered in the release", (int) S::velocity, (int) D::amp, 57, 57, 0.1f, false },
        { "velocity on drive", (int) S::off, (int) D::drive, 57, 57, 0.1f, true }, // through velToDrive
        { "key on cutoff", (int) S::key, (int) D::cutoff, 57, 93, 1.0f, true },
        { "note random on amp", (int) S::noteRandom, (int) D::amp, 57, 57, 1.0f, true },
        { "A2 restarted 100 ms into its release", (int) S::off, (int) D::amp, 45, 45, 1.0f, false, 4800 },
        { "E3 started 50 ms into the release of A2", (int) S::off, (int) D::amp, 45, 52, 1.0f, false, 2400 },
        { "A2 restarted in the release with the shortest attack", (int) S::off, (int) D::amp, 45, 45, 1.0f, false, 4800, 0.001f },
        { "A2 restarted late in the release, slow attack", (int) S::off, (int) D::amp, 45, 45, 1.0f, false, 19200, 0.05f },
    };

    const auto setUp = [] (EngineRig& rig, const Case& c)
    {
        rig.pureTone();
        // The release must outlast the longest wait in the cases, 19200 samples or 0.4 s, so that
        // the second note still finds a sounding voice.
        rig.set ("ampRelease", 0.5f);
        if (c.attack >= 0.0f)
            rig.set ("ampAttack", c.attack);
        // With the source off there is no route, and the destination just selects the setup below:
        // drive then gets velocity through velToDrive.
        if (c.source != (int) S::off)
            rig.route (1, c.source, 1, c.destination, 1.0f);
        if (c.destination == (int) D::cutoff)
        {
            // The key route needs the filter running, with a low cutoff that leaves room to open:
            // the key value goes from 57/127 = 0.45 to 93/127 = 0.73.
            rig.set ("filterEnabled", 1.0f);
            rig.set ("filterCutoff", 150.0f);
        }
        if (c.destination == (int) D::drive)
        {
            rig.set ("drive", 24.0f);
            rig.set ("velToDrive", 1.0f);
        }
        rig.engine.noteOn (c.first, 1.0f, false);
    };
    // The first note held, then released for a while when the case asks for it.
    const auto firstNote = [] (EngineRig& rig, const Case& c)
    {
        auto out = rig.renderLeft (9600);
        if (! c.legato)
        {
            rig.engine.noteOff();
            const auto release = rig.renderLeft (c.releasedFor);
            out.insert (out.end(), release.begin(), release.end());
        }
        return out;
    };

    for (const auto& c : cases)
    {
        // Both rigs get the same calls and differ in how the second note is cut into pieces. The
        // exact comparison also needs their note random values to be drawn alike.
        EngineRig rig, inOnePiece;
        setUp (rig, c);
        setUp (inOnePiece, c);
        const auto before = firstNote (rig, c);
        firstNote (inOnePiece, c);

        rig.engine.noteOn (c.second, c.secondVelocity, c.legato);
        const auto& monitor = rig.engine.getModulationMonitor();
        // Read after noteOn but before rendering, so it must still hold the first note's velocity.
        // If noteOn published the new value at once, the checks on the glide below would fail.
        const auto velocityBefore = monitor.sourceValues[(int) S::velocity].load();
        auto after = rig.renderLeft (64);
        const auto velocityGliding = monitor.sourceValues[(int) S::velocity].load();
        const auto rest = rig.renderLeft (9536);
        after.insert (after.end(), rest.begin(), rest.end());

        inOnePiece.engine.noteOn (c.second, c.secondVelocity, c.legato);
        EXPECT_TRUE (inOnePiece.renderLeft (9600, 9600) == after) << c.what;

        // Taken from the held part of the first note, counted from the start because a release may
        // follow it in the same buffer.
        const Samples steadyBefore (before.begin() + 4800, before.begin() + 9600);
        // 5 ms before the new note and 10 ms after it, joined without a gap so that a step at the
        // boundary itself is measured.
        Samples onset (before.end() - 240, before.end());
        onset.insert (onset.end(), after.begin(), after.begin() + 480);
        const Samples steadyAfter (after.end() - 4800, after.end());
        // The two notes can differ in brightness and level, so the onset is held against whichever
        // has the larger click measure by itself.
        const auto steady = std::max (clickMetric (steadyBefore, rig.rate), clickMetric (steadyAfter, rig.rate));
        EXPECT_LT (toDb (clickMetric (onset, rig.rate)) - toDb (steady), 3.0f) << c.what;

        // the monitor follows the glide and ends on the new note's value
        if (c.secondVelocity != 1.0f)
        {
            EXPECT_GT (velocityGliding, c.secondVelocity) << c.what;
            EXPECT_LT (velocityGliding, velocityBefore) << c.what;
        }
        // Exact equality: the glide has to land on its target, not merely come close.
        EXPECT_EQ (monitor.sourceValues[(int) S::velocity].load(), c.secondVelocity) << c.what;
        EXPECT_EQ (monitor.sourceValues[(int) S::key].load(), (float) c.second / 127.0f) << c.what;
    }
}
