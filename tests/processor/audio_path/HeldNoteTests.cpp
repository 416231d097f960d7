// The monophonic keyboard: last-note priority, legato, hold and panic, and the wheels and pressure
// as the engine receives them from MIDI and from the editor.
#include "support/engine_double/RecordingProcessorFixture.h"

#include <cmath>
#include <limits>

namespace held_note_tests
{

using namespace veskand::test;

namespace
{
// The cast picks JUCE's overload that takes a velocity from 0 to 127; a float argument would be
// read as 0 to 1. It also lets a test send velocity 0, which MIDI treats as a release.
juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
juce::MidiMessage cc (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); }

// Plays one message at the first sample of a 64-sample block. The fixture's call list then covers
// that block alone, which is why the tests can expect exactly one call after each step.
void play (RecordingProcessor& fixture, const juce::MidiMessage& message) { fixture.runBlock (64, midiOf ({ { message, 0 } })); }

// The order is that of the stack, oldest key first and the sounding key last, so comparisons check
// priority as well as membership.
std::vector<int> heldNoteNumbers (const VeskandAudioProcessor& p)
{
    std::vector<int> notes;
    for (const auto& held : VeskandProcessorTestAccess::heldNotes (p))
        notes.push_back (held.note);
    return notes;
}
} // namespace

TEST (HeldNotes, LastNotePriorityReturnsToTheMostRecentKeyStillDown)
{
    // Hold C, E, G; release E (not sounding: nothing happens), G (back to C, always legato), C.
    for (const auto legatoOn : { true, false })
    {
        SCOPED_TRACE (legatoOn ? "legato on" : "legato off");
        RecordingProcessor fixture;
        fixture.setParameter ("legato", legatoOn ? 1.0f : 0.0f);
        // The setting only decides how a new key joins one that is still down. The first key is
        // fresh and the return to an older key is legato in both runs, so those steps have fixed
        // text.
        const auto joined = legatoOn ? "legato" : "fresh";

        const std::vector<std::pair<juce::MidiMessage, std::string>> steps = {
            { on (60), "on 60 fresh" },
            { on (64), std::string ("on 64 ") + joined },
            { on (67), std::string ("on 67 ") + joined },
            { off (64), "" },
            { off (67), "on 60 legato" },
            { off (60), "off" },
        };

        for (const auto& [message, expected] : steps)
        {
            SCOPED_TRACE (message.getDescription().toStdString());
            play (fixture, message);
            // All note calls of the block are joined into one string, so a surplus call, such as
            // an off before the return to 60, fails the comparison too.
            std::string got;
            for (const auto& call : fixture.noteCalls())
                got += call.kind == Kind::NoteOff ? "off"
                     : call.kind == Kind::NoteOn  ? "on " + std::to_string (call.note) + (call.legato ? " legato" : " fresh")
                                                  : "reset";
            EXPECT_EQ (got, expected);
        }
        EXPECT_TRUE (heldNoteNumbers (fixture.processor).empty());
    }
}

TEST (HeldNotes, VelocityZeroReleasesAndARepeatedKeyMovesToTheTop)
{
    RecordingProcessor fixture;
    fixture.setParameter ("legato", 1.0f);

    play (fixture, on (60, 100));
    play (fixture, on (64, 100));
    play (fixture, on (60, 50)); // pressed again without a release
    // Pressing 60 again moves its entry from the bottom to the top instead of adding a second one:
    // { 60, 64 } becomes { 64, 60 }. A duplicate would leave the key held after its single
    // release.
    EXPECT_EQ (heldNoteNumbers (fixture.processor), (std::vector<int> { 64, 60 }));
    // The moved entry takes the velocity of the new press, 50, not the 100 of the first one.
    EXPECT_FLOAT_EQ (VeskandProcessorTestAccess::heldNotes (fixture.processor).back().velocity, 50.0f / 127.0f);
    ASSERT_EQ (fixture.calls (Kind::NoteOn).size(), 1u);
    EXPECT_TRUE (fixture.calls (Kind::NoteOn)[0].legato);

    play (fixture, on (60, 0)); // a note-on with velocity 0 is a release
    EXPECT_FALSE (fixture.processor.isNoteHeld (60));
    EXPECT_TRUE (fixture.processor.isNoteHeld (64));
    // The released 60 was on top, so the voice goes back to 64 with a note-on and not to silence.
    ASSERT_EQ (fixture.calls (Kind::NoteOn).size(), 1u);
    EXPECT_EQ (fixture.calls (Kind::NoteOn)[0].note, 64);
}

TEST (HeldNotes, IsNoteHeldMirrorsTheStackAcrossBothMaskWords)
{
    RecordingProcessor fixture;
    // These are the lowest and highest notes of each half of the keyboard, with 63 and 64 on
    // either side of the boundary between the two mask words.
    for (const auto note : { 0, 63, 64, 127 })
        play (fixture, on (note));
    for (const auto note : { 0, 63, 64, 127 })
        EXPECT_TRUE (fixture.processor.isNoteHeld (note)) << note;
    // The neighbours catch a bit set one place off, and -1 and 128 check that a number outside the
    // keyboard answers false instead of wrapping round to a valid bit.
    for (const auto note : { -1, 1, 62, 65, 126, 128 })
        EXPECT_FALSE (fixture.processor.isNoteHeld (note)) << note;

    // Clearing the first note of the upper word must leave the last note of the lower word alone.
    play (fixture, off (64));
    EXPECT_FALSE (fixture.processor.isNoteHeld (64));
    EXPECT_TRUE (fixture.processor.isNoteHeld (63));
}

TEST (HeldNotes, NotesOutsideTheKeyboardAreIgnored)
{
    RecordingProcessor fixture;
    for (const auto note : { -1, 128, 1000 })
    {
        // A MIDI data byte holds only 0 to 127, so such numbers have to be handed straight to the
        // handlers to get there at all.
        VeskandProcessorTestAccess::noteOn (fixture.processor, note, 1.0f);
        VeskandProcessorTestAccess::noteOff (fixture.processor, note);
    }
    EXPECT_TRUE (heldNoteNumbers (fixture.processor).empty());
    EXPECT_TRUE (fixture.engine().calls().empty());
}

TEST (HeldNotes, WhilePerformModeRunsKeysAreOnlyRecorded)
{
    RecordingProcessor fixture;
    fixture.setParameter ("performMode", 2.0f);
    // The handlers are called directly below, with no block run in between, so earlier calls have
    // to be cleared by hand for the empty checks to mean anything.
    fixture.engine().clearCalls();

    VeskandProcessorTestAccess::noteOn (fixture.processor, 60, 1.0f);
    VeskandProcessorTestAccess::noteOn (fixture.processor, 64, 1.0f);
    VeskandProcessorTestAccess::noteOff (fixture.processor, 64);
    VeskandProcessorTestAccess::noteOff (fixture.processor, 60);
    EXPECT_TRUE (fixture.engine().calls().empty());

    fixture.setParameter ("performMode", 0.0f);
    // With the mode back at 0, this flag alone must keep the key from the engine. The key still
    // enters the stack, which the last check of the test confirms.
    VeskandProcessorTestAccess::sequencer (fixture.processor).settings.patternPlaying = true;
    VeskandProcessorTestAccess::noteOn (fixture.processor, 67, 1.0f);
    EXPECT_TRUE (fixture.engine().calls().empty()) << "the pattern-play flag also leaves the engine to the sequencer";
    EXPECT_EQ (heldNoteNumbers (fixture.processor), (std::vector<int> { 67 }));
}

TEST (HeldNotes, HoldLatchesKeysUntilItIsSwitchedOff)
{
    RecordingProcessor fixture;
    auto& p = fixture.processor;

    p.setHoldEnabled (true);
    // The hold switch takes effect through a block, so each change is followed by one before its
    // result is checked.
    fixture.runBlock (64);
    EXPECT_TRUE (fixture.calls (Kind::Reset).empty()) << "switching hold on pushes nothing";

    play (fixture, on (60));
    // Under hold the release leaves 60 in the stack and sends the engine nothing, so the note
    // keeps sounding.
    play (fixture, off (60));
    EXPECT_TRUE (p.isNoteHeld (60));
    EXPECT_TRUE (fixture.calls (Kind::NoteOff).empty());

    p.setHoldEnabled (false);
    fixture.runBlock (64);
    // Ending hold lets go of the latched key with one reset, not with a note-off, and the stack is
    // emptied along with it.
    EXPECT_EQ (fixture.calls (Kind::Reset).size(), 1u);
    EXPECT_FALSE (p.isNoteHeld (60));

    p.setHoldEnabled (false);
    fixture.runBlock (64);
    EXPECT_TRUE (fixture.calls (Kind::Reset).empty()) << "hold already off pushes nothing";
}

// The editor's keyboard latches its own keys under hold; a note-off it sends is a release it means
// (its page hidden, the editor closed), and goes through hold, while a key let go on a device waits.
TEST (HeldNotes, TheEditorsNoteOffLetsGoEvenUnderHold)
{
    RecordingProcessor fixture;
    auto& p = fixture.processor;
    p.setHoldEnabled (true);
    play (fixture, on (60));
    play (fixture, off (60));
    // This key comes through the editor's queue while 60 came as MIDI. Both are held under the
    // same hold, so the release below has to tell them apart.
    p.queueNoteOn (64, 0.8f);
    fixture.runBlock (64);
    ASSERT_TRUE (p.isNoteHeld (64));

    p.queueNoteOff (64);
    fixture.runBlock (64);
    EXPECT_FALSE (p.isNoteHeld (64));
    EXPECT_TRUE (p.isNoteHeld (60)) << "the device's key is still latched";
    EXPECT_TRUE (p.holdEnabled.load());
}

TEST (HeldNotes, AllNotesOffAndAllSoundOffArePanics)
{
    // In the MIDI standard 120 is All Sound Off and 123 is All Notes Off; both must have the same
    // result here.
    for (const auto controller : { 120, 123 })
    {
        SCOPED_TRACE (controller);
        RecordingProcessor fixture;
        auto& p = fixture.processor;
        p.setHoldEnabled (true);
        play (fixture, on (60));
        play (fixture, on (64));
        // Learning is armed beforehand so that the controller has a chance to be captured; the
        // parameter must still be waiting for one afterwards.
        p.armMidiLearn ("drive");

        play (fixture, cc (controller, 0));

        // Two keys are down, yet a single reset is expected: the panic acts on the whole voice and
        // not key by key.
        EXPECT_EQ (fixture.calls (Kind::Reset).size(), 1u);
        EXPECT_FALSE (p.isNoteHeld (60));
        EXPECT_FALSE (p.isNoteHeld (64));
        EXPECT_FALSE (p.holdEnabled.load());
        EXPECT_FALSE (VeskandProcessorTestAccess::sequencer (p).settings.patternPlaying.load());
        EXPECT_TRUE (p.isMidiLearnArmed ("drive")) << "a panic controller is never learned";
    }
}

TEST (HeldNotes, WheelsAndPressureReachTheEngineScaled)
{
    struct BendCase
    {
        float bend;
        int expected;
    };
    // single-precision bend x 8191 + 8192, ties to the even neighbour
    const BendCase bends[] = {
        { -1.0f, 1 }, { 0.0f, 8192 }, { 1.0f, 16383 }, { 0.5f, 12288 }, { -0.5f, 4096 },
        { -3.0f, 1 }, { 3.0f, 16383 }, { std::numeric_limits<float>::quiet_NaN(), 8192 },
    };

    RecordingProcessor fixture;
    // For 0.5 the sum is 4095.5 + 8192 = 12287.5, a tie that goes to the even 12288; for -0.5 it
    // is 4096.5, which goes to 4096. Full bend down gives 1, so the editor never sends 0. Values
    // beyond the range are clamped to -1 or 1 first, and NaN becomes the centre, 8192.
    for (const auto& c : bends)
    {
        SCOPED_TRACE (c.bend);
        fixture.processor.queuePitchWheel (c.bend);
        fixture.runBlock (64);
        ASSERT_EQ (fixture.calls (Kind::PitchBend).size(), 1u);
        EXPECT_EQ (fixture.calls (Kind::PitchBend)[0].intValue, c.expected);
    }

    // A device's wheel is already a 14-bit number and must arrive unscaled, including the 0 that
    // the editor's formula cannot produce.
    for (const auto wheel : { 0, 8192, 16383 })
    {
        play (fixture, juce::MidiMessage::pitchWheel (1, wheel));
        ASSERT_EQ (fixture.calls (Kind::PitchBend).size(), 1u);
        EXPECT_EQ (fixture.calls (Kind::PitchBend)[0].intValue, wheel);
    }

    play (fixture, juce::MidiMessage::channelPressureChange (1, 127));
    ASSERT_EQ (fixture.calls (Kind::Aftertouch).size(), 1u);
    EXPECT_FLOAT_EQ (fixture.calls (Kind::Aftertouch)[0].value, 1.0f);

    play (fixture, cc (1, 127));
    ASSERT_EQ (fixture.calls (Kind::ModWheel).size(), 1u);
    EXPECT_FLOAT_EQ (fixture.calls (Kind::ModWheel)[0].value, 1.0f);

    // polyphonic aftertouch and program changes are not for a mono voice
    fixture.runBlock (64, midiOf ({ { juce::MidiMessage::aftertouchChange (1, 60, 127), 0 },
                                    { juce::MidiMessage::programChange (1, 5), 10 } }));
    // Only the calls that come with rendering a block are allowed, so a reaction of any other kind
    // to these two messages fails here.
    for (const auto& call : fixture.engine().calls())
        EXPECT_TRUE (call.kind == Kind::Render || call.kind == Kind::Tempo || call.kind == Kind::ProcessMaster);
}

TEST (HeldNotes, ALearnedModWheelStillMovesTheModWheel)
{
    RecordingProcessor fixture;
    auto& p = fixture.processor;
    p.armMidiLearn ("filterCutoff");

    // This one message has three effects: it binds the controller to the armed parameter, sets
    // that parameter to the top of its range, and still moves the mod wheel.
    play (fixture, cc (1, 127));

    EXPECT_FALSE (p.isMidiLearnArmed ("filterCutoff"));
    ASSERT_EQ (fixture.calls (Kind::ModWheel).size(), 1u);
    EXPECT_FLOAT_EQ (fixture.calls (Kind::ModWheel)[0].value, 1.0f);
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("filterCutoff")->load(), 20000.0f);

    // The binding outlasts the message that made it: without arming again, 0 takes the cutoff to
    // the bottom of its range, 20, and the wheel to 0.
    play (fixture, cc (1, 0));
    ASSERT_EQ (fixture.calls (Kind::ModWheel).size(), 1u);
    EXPECT_FLOAT_EQ (fixture.calls (Kind::ModWheel)[0].value, 0.0f);
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("filterCutoff")->load(), 20.0f);
}

// The host's bypass fades the sound out over 10 ms and then lets everything go (one reset), so
// nothing hangs when it ends. While it lasts no note starts, yet released keys leave the stack and
// controllers, learning and the wheels still act; after it the next key plays afresh. A bypass that
// ends inside the fade lets nothing go.
TEST (HeldNotes, BypassLetsEveryNoteGoAndKeepsFollowingTheControls)
{
    RecordingProcessor fixture;
    fixture.setParameter ("legato", 1.0f); // a key still held from before must not make the next note legato
    play (fixture, on (60));
    play (fixture, on (62));

    {
        SCOPED_TRACE ("a bypass shorter than the fade");
        // 64 samples are well short of the 480 of the fade, so the stack must stay whole and the
        // engine must hear neither a reset nor a new note when the bypass ends.
        fixture.runBypassedBlock (64);
        EXPECT_TRUE (fixture.noteCalls().empty());
        fixture.runBlock (64);
        EXPECT_TRUE (fixture.noteCalls().empty());
        EXPECT_EQ (heldNoteNumbers (fixture.processor), (std::vector<int> { 60, 62 }));
    }

    int resets = 0, bypassed = 0;
    // The limit of 100 blocks only keeps the test from running for ever if the reset never comes.
    while (resets == 0 && bypassed < 100)
    {
        fixture.runBypassedBlock (64);
        resets += (int) fixture.calls (Kind::Reset).size();
        ++bypassed;
    }
    EXPECT_EQ (resets, 1);
    // 480 / 64 = 7.5, so the fade ends within the eighth block. The short bypass above does not
    // count towards it: with those 64 samples already spent, seven blocks would do.
    EXPECT_EQ (bypassed, 8) << "480 samples of fade in blocks of 64";
    EXPECT_TRUE (heldNoteNumbers (fixture.processor).empty());
    EXPECT_FALSE (fixture.processor.isNoteHeld (62));

    fixture.processor.armMidiLearn ("filterReso");
    // One block carries a key press, a controller to learn, a pitch wheel, a release and the mod
    // wheel, so the dropped note is seen not to take the messages after it along. The release of
    // 60 finds the stack already empty and must change nothing.
    fixture.runBypassedBlock (64, midiOf ({ { on (64), 0 }, { cc (20, 127), 8 }, { juce::MidiMessage::pitchWheel (1, 12000), 16 },
                                            { off (60), 24 }, { cc (1, 64), 32 } }));
    EXPECT_TRUE (fixture.calls (Kind::NoteOn).empty()) << "no note starts while bypassed";
    EXPECT_TRUE (heldNoteNumbers (fixture.processor).empty());
    EXPECT_FALSE (fixture.processor.isMidiLearnArmed ("filterReso"));
    EXPECT_FLOAT_EQ (fixture.processor.apvts.getRawParameterValue ("filterReso")->load(), 1.0f);
    ASSERT_EQ (fixture.calls (Kind::PitchBend).size(), 1u);
    EXPECT_EQ (fixture.calls (Kind::PitchBend)[0].intValue, 12000);
    ASSERT_EQ (fixture.calls (Kind::ModWheel).size(), 1u);
    // Once the fade is over the engine is no longer rendered, though it still receives the wheels.
    EXPECT_TRUE (fixture.calls (Kind::Render).empty());

    fixture.processor.queueNoteOn (65, 0.8f);
    // The queued note is used up by this bypassed block. Were it kept, it would sound in the
    // normal block that follows.
    fixture.runBypassedBlock (64);
    EXPECT_TRUE (fixture.calls (Kind::NoteOn).empty()) << "nor from the editor";

    fixture.runBlock (64);
    EXPECT_TRUE (fixture.noteCalls().empty()) << "ending the bypass starts nothing";
    play (fixture, off (62)); // released only now: a key from before the bypass starts nothing
    EXPECT_TRUE (fixture.calls (Kind::NoteOn).empty());
    play (fixture, on (67));
    ASSERT_EQ (fixture.calls (Kind::NoteOn).size(), 1u);
    EXPECT_EQ (fixture.calls (Kind::NoteOn)[0].note, 67);
    // Legato is switched on, so a fresh start shows that neither the keys from before the bypass
    // nor those pressed during it are left in the stack.
    EXPECT_FALSE (fixture.calls (Kind::NoteOn)[0].legato);
}

} // namespace held_note_tests
