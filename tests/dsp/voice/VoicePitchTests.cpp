// The voice plays in tune: note, octave, semitone, fine, pitch bend and matrix pitch routes
// measured on rendered audio, and glide following its time constant.
#include "dsp/voice/EngineRig.h"

#include <gtest/gtest.h>

using namespace veskand::test;
using D = veskand::dsp::ModDestination;
using S = veskand::dsp::ModSource;

namespace
{
// Pitch of osc 1 on its own, measured over one second after the note has settled.
double measuredHz (EngineRig& rig, int note = 69)
{
    // Both lengths are given in seconds through the rig's rate, so the settling time and the
    // measuring time stay the same at 96 kHz.
    rig.engine.noteOn (note, 1.0f, false);
    rig.render ((int) (0.2 * rig.rate));
    return zeroCrossingHz (rig.renderLeft ((int) rig.rate), rig.rate);
}

// Equal temperament around note 69 at 440 Hz. Fractional notes are allowed, as the fine and bend
// cases need: 57 gives 220 Hz, 57.5 a quarter tone more.
double hzOf (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }
} // namespace

TEST (VoicePitch, NoteSixtyNineIsConcertA)
{
    // Several rates show that the pitch follows the rate: an oscillator stepping as if at 48 kHz
    // would be 147 cents flat at 44.1 kHz.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        EngineRig rig (rate);
        rig.pureTone();
        EXPECT_NEAR (centsBetween (measuredHz (rig), 440.0), 0.0, 0.1) << rate;
    }
}

TEST (VoicePitch, OctaveSemitoneFineAndBendMoveThePitch)
{
    struct Case { const char* what; const char* id; float value; int bend; double semitones; };
    // The octave value is an index with 2 as no shift, so 3 is +1 and 0 is -2. Bend is centred on
    // 8192 and spans two semitones each way: (16383 - 8192) / 8192 * 2 is just under 2. Values
    // outside 0 to 16383 must act like the nearest end.
    const Case cases[] = {
        { "octave +1", "octave", 3.0f, 8192, 12.0 },
        { "octave -2", "octave", 0.0f, 8192, -24.0 },
        { "semitone +7", "osc1Semitone", 7.0f, 8192, 7.0 },
        { "semitone -12", "osc1Semitone", -12.0f, 8192, -12.0 },
        { "fine +50", "osc1Fine", 50.0f, 8192, 0.5 },
        { "fine -25", "osc1Fine", -25.0f, 8192, -0.25 },
        { "bend down", nullptr, 0.0f, 0, -2.0 },
        { "bend up", nullptr, 0.0f, 16383, 2.0 * 8191.0 / 8192.0 },
        { "bend clamped low", nullptr, 0.0f, -5, -2.0 },
        { "bend clamped high", nullptr, 0.0f, 20000, 2.0 * 8191.0 / 8192.0 },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.pureTone();
        if (c.id != nullptr)
            rig.set (c.id, c.value);
        rig.engine.setPitchBend (c.bend);
        EXPECT_NEAR (centsBetween (measuredHz (rig, 57), hzOf (57.0 + c.semitones)), 0.0, 0.2) << c.what;
    }
}

TEST (VoicePitch, MatrixModesCurvesAndMacrosMoveThePitch)
{
    struct Case { const char* what; int destination; float depth; int mode; int curve; float wheel; bool viaMacro; double semitones; };
    // Full depth is 48 semitones on pitch, 12 on osc1 semi and 0.5 on osc1 fine. Bidir turns the
    // wheel into 2 * wheel - 1, and exp squares that but keeps its sign: wheel 0.25 gives -0.5,
    // then -0.25, and -0.25 * 0.25 * 48 = -3 semitones.
    const Case cases[] = {
        { "up", (int) D::pitch, 0.25f, 0, 0, 1.0f, false, 12.0 },
        { "down", (int) D::pitch, 0.25f, 1, 0, 1.0f, false, -12.0 },
        { "bidir at the wheel's middle", (int) D::pitch, 0.5f, 2, 0, 0.5f, false, 0.0 },
        { "bidir at the wheel's bottom", (int) D::pitch, 0.125f, 2, 0, 0.0f, false, -6.0 },
        { "exp curve squares the wheel", (int) D::pitch, 0.25f, 0, 1, 0.5f, false, 3.0 },
        { "exp curve keeps the sign in bidir", (int) D::pitch, 0.25f, 2, 1, 0.25f, false, -3.0 },
        { "abs mode on pitch acts as up", (int) D::pitch, 0.125f, 3, 0, 1.0f, false, 6.0 },
        { "osc1 semi", (int) D::osc1Semi, 1.0f, 0, 0, 1.0f, false, 12.0 },
        { "osc1 fine", (int) D::osc1Fine, -1.0f, 0, 0, 1.0f, false, -0.5 },
        { "macro on pitch", (int) D::pitch, -0.25f, 0, 0, 0.0f, true, -12.0 },
        { "macro on osc1 semi", (int) D::osc1Semi, 0.5f, 0, 0, 0.0f, true, 6.0 },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.pureTone();
        if (c.viaMacro)
        {
            // Index 2 is macro 3, which macroRoute counts from 1.
            rig.macros.values[2] = 1.0f;
            rig.macroRoute (3, 5, c.destination, c.depth);
        }
        else
        {
            rig.engine.setModWheel (c.wheel);
            rig.route (4, (int) S::modwheel, 2, c.destination, c.depth, c.mode, c.curve);
        }
        EXPECT_NEAR (centsBetween (measuredHz (rig, 57), hzOf (57.0 + c.semitones)), 0.0, 0.2) << c.what;
    }
}

TEST (VoicePitch, GlideApproachesTheNewNoteWithItsTimeConstant)
{
    EngineRig rig (48000.0, 64);
    rig.pureTone();
    rig.set ("glideTime", 0.1f);
    rig.engine.noteOn (48, 1.0f, false);
    rig.render (4800);
    const auto& voice = rig.engine.getVoice();
    EXPECT_FLOAT_EQ (voice.getGlideNote(), 48.0f); // from silence the pitch jumps

    rig.engine.noteOn (60, 1.0f, false); // the first note still sounds: glide
    // The share of the remaining distance covered per sample by a one-pole glide with a time
    // constant of 0.1 s, or 4800 samples.
    const auto c = 1.0 - std::exp (-1.0 / (0.1 * 48000.0));
    double expected = 48.0;
    int rendered = 0;
    for (int checkpoint : { 1, 480, 4800, 14400 })
    {
        // Just the samples since the last checkpoint are rendered, and the loop below then
        // advances the model by the same number, so both stand at the same sample.
        rig.render (checkpoint - rendered, 1);
        for (; rendered < checkpoint; ++rendered)
            expected += (60.0 - expected) * c;
        EXPECT_NEAR (voice.getGlideNote(), expected, 1.0e-3) << checkpoint << " samples";
    }
    EXPECT_NEAR (voice.getGlideNote(), 60.0 - 12.0 * std::exp (-3.0), 0.01); // 95 % after three time constants

    // Ten more time constants bring the remaining distance far below the 0.2 cent tolerance, so
    // the sound itself can be measured at the new pitch.
    rig.render (48000);
    EXPECT_NEAR (centsBetween (zeroCrossingHz (rig.renderLeft (48000), 48000.0), hzOf (60.0)), 0.0, 0.2);
}

TEST (VoicePitch, NoGlideWithoutGlideTimeOrFromAnIdleVoice)
{
    EngineRig rig;
    rig.pureTone();
    // Short enough for the voice to fall idle within the 4800 samples after the note-off below.
    rig.set ("ampRelease", 0.001f);
    rig.engine.noteOn (48, 1.0f, false);
    rig.render (4800);
    rig.engine.noteOn (60, 1.0f, false);
    rig.render (1);
    EXPECT_FLOAT_EQ (rig.engine.getVoice().getGlideNote(), 60.0f);

    rig.set ("glideTime", 1.0f);
    rig.engine.noteOff();
    rig.render (4800);
    // The rest of the test has no meaning if the voice still sounds, since a glide would then be
    // right; hence ASSERT.
    ASSERT_FALSE (rig.engine.getVoice().isSounding());
    rig.engine.noteOn (36, 1.0f, false);
    // One sample is enough to tell: with a glide time of 1 s, a gliding note would still be almost
    // at 60.
    rig.render (1);
    EXPECT_FLOAT_EQ (rig.engine.getVoice().getGlideNote(), 36.0f);
    rig.render (9600);
    EXPECT_NEAR (centsBetween (zeroCrossingHz (rig.renderLeft (48000), 48000.0), hzOf (36.0)), 0.0, 0.2);
}

TEST (VoicePitch, LegatoNoteGlidesWithoutRestartingTheEnvelopes)
{
    EngineRig rig;
    rig.pureTone();
    rig.set ("glideTime", 0.05f);
    // Half a second is 24000 samples, so both level readings, near sample 5000, lie well inside
    // the rising attack.
    rig.set ("ampAttack", 0.5f);
    rig.engine.noteOn (48, 1.0f, false);
    rig.render (4800);
    const auto before = rms (rig.renderLeft (480));
    rig.engine.noteOn (55, 1.0f, true);
    const auto after = rms (rig.renderLeft (480));
    EXPECT_GT (after, before); // the attack goes on rising instead of starting again
    // After 480 samples of a 2400 sample time constant the glide stands near 48 + 7 * (1 - exp
    // (-0.2)) = 49.3, strictly between the notes, while getCurrentNote already gives the target.
    EXPECT_GT (rig.engine.getVoice().getGlideNote(), 48.0f);
    EXPECT_LT (rig.engine.getVoice().getGlideNote(), 55.0f);
    EXPECT_EQ (rig.engine.getCurrentNote(), 55);
}
