/*
 * Pins down how the on-screen piano maps pixels to notes, turns clicks into note events and paints
 * its keys. Geometry, hit-testing, velocity and clamping are checked by direct calls, mostly from
 * tables of inputs and results. Event tests attach a NoteLog to the keyboard, play a gesture
 * through Pointer and compare the joined text, so the order of reports counts as well as their
 * content. Showing a note as held and playing it with the mouse are separate paths that meet in
 * the keyboard's held state. Painting tests read single pixels and depend on the current theme,
 * which is shared by the whole process.
 */
#include "tests/varrin/support/HeadlessInput.h"
#include "varrin/theme/Theme.h"
#include "varrin/widgets/PianoKeyboard.h"

#include <gtest/gtest.h>

using namespace varrin::widgets;
using varrin::test::Pointer;

namespace
{
// The keyboard's reports as "on36@0.20" and "off36".
struct NoteLog
{
    juce::StringArray events;

    // Takes over both callbacks of the keyboard. The lambdas capture this, so the log must stay at
    // its address while the keyboard can still report; a copy would not receive the events.
    explicit NoteLog (PianoKeyboard& k)
    {
        // Two decimals keep the expected strings short and hide float noise: 0.3263 is logged as
        // 0.33.
        k.onNoteOn = [this] (int n, float v) { events.add ("on" + juce::String (n) + "@" + juce::String (v, 2)); };
        k.onNoteOff = [this] (int n) { events.add ("off" + juce::String (n)); };
    }

    juce::String joined() const { return events.joinIntoString (" "); }
};
} // namespace

// Notes 36 to 59 are two octaves, so 2 x 7 = 14 white keys and 14 x 44 = 616 px. Note 59 is the
// last white key and starts at 13 x 44 = 572.
TEST (PianoKeyboard, DefaultRangeHasFourteenWhiteKeysOfFortyFourPixels)
{
    PianoKeyboard k;
    EXPECT_EQ (k.getWidth(), 616);
    EXPECT_EQ (k.getHeight(), 96);
    EXPECT_EQ (k.whiteKeyCount(), 14);
    EXPECT_FLOAT_EQ (k.keyWidth(), 44.0f);
    EXPECT_EQ (k.keyBounds (36), juce::Rectangle<float> (0.0f, 0.0f, 44.0f, 96.0f));
    EXPECT_EQ (k.keyBounds (59), juce::Rectangle<float> (572.0f, 0.0f, 44.0f, 96.0f));
    // The black key is 25.52 px wide and 59.52 px high. Centred on 44, it spans x 31.24 to 56.76,
    // the numbers behind the hit tests below.
    const auto black = k.keyBounds (37);
    EXPECT_FLOAT_EQ (black.getCentreX(), 44.0f) << "centred on the C-D boundary";
    EXPECT_FLOAT_EQ (black.getWidth(), 0.58f * 44.0f);
    EXPECT_FLOAT_EQ (black.getHeight(), 0.62f * 96.0f);
}

TEST (PianoKeyboard, BlackKeysWinOverTheWhiteKeysBeneathThem)
{
    PianoKeyboard k;
    struct Case
    {
        float x, y;
        int note;
    };
    // Points are cut to whole pixels before the lookup, and black keys are tried ahead of white
    // ones. So 31.9 becomes 31 and misses the black key at 31.24, while -0.5 becomes 0 and still
    // hits the first C. A point outside the keys gives -1.
    const Case cases[] = {
        { 44.0f, 10.0f, 37 },   // upper part of the C-D boundary: C#
        { 44.0f, 60.0f, 38 },   // below the black key: D begins at 44
        { 43.0f, 60.0f, 36 },
        { 31.9f, 10.0f, 36 },   // truncated to 31, left of the black key (31.24)
        { 32.0f, 10.0f, 37 },
        { 56.0f, 59.0f, 37 },   // last row of the black key (0.62 x 96 = 59.52)
        { 56.0f, 60.0f, 38 },
        { 0.0f, 0.0f, 36 },
        { 615.0f, 95.0f, 59 },
        { 616.0f, 50.0f, -1 },  // right of the last key
        { 300.0f, 96.0f, -1 },  // below the keys
        { -0.5f, 50.0f, 36 },   // truncated toward zero
        { -1.0f, 50.0f, -1 },
        { 2.0f, 10.0f, 36 },    // no black key left of the first C
    };
    for (const auto& c : cases)
        EXPECT_EQ (k.noteAt ({ c.x, c.y }), c.note) << c.x << ", " << c.y;

    // D is the one white key here. C# is centred on the left edge, so just its right half can be
    // clicked, and it must still win over D in the upper part.
    k.setRange (37, 3); // C#, D, D#: the first key is a black key hanging off the left edge
    EXPECT_EQ (k.whiteKeyCount(), 1);
    EXPECT_EQ (k.noteAt ({ 1.0f, 10.0f }), 37);
    EXPECT_EQ (k.noteAt ({ 1.0f, 80.0f }), 38);
}

TEST (PianoKeyboard, VelocityComesFromTheClickHeight)
{
    PianoKeyboard k;
    struct Case
    {
        int height, y;
        float velocity;
    };
    // Velocity is (1 - y / (height - 1)) x 0.8 + 0.2, limited to 0.12 at the bottom and 1.0 at the
    // top. Inside the keys it never drops below 0.2; y 300 would give about -1.73 and is floored.
    // A height of 1 would divide by zero, so it has its own result, 0.8.
    const Case cases[] = {
        { 96, 0, 1.0f },
        { 96, 95, 0.2f },
        { 96, 47, (1.0f - 47.0f / 95.0f) * 0.8f + 0.2f },
        { 96, 300, 0.12f },  // dragged far below: floored
        { 96, -40, 1.0f },
        { 1, 0, 0.8f },
        { 2, 1, 0.2f },
    };
    for (const auto& c : cases)
    {
        k.setSize (616, c.height);
        EXPECT_FLOAT_EQ (k.velocityAt (c.y), c.velocity) << c.height << " px, y " << c.y;
    }
}

TEST (PianoKeyboard, RangeAndScaleAreClamped)
{
    struct Case
    {
        int lowest, count, expectedLowest, expectedCount;
    };
    // The lowest note is limited to 0..127 first, then the count to 1..128 - lowest. For { 100,
    // 200 } that leaves 128 - 100 = 28 keys; for { 200, 10 } the lowest note becomes 127 and one
    // key remains.
    const Case cases[] = {
        { 36, 24, 36, 24 }, { 127, 5, 127, 1 }, { -3, 0, 0, 1 }, { 100, 200, 100, 28 }, { 200, 10, 127, 1 }, { 0, -7, 0, 1 },
    };
    for (const auto& c : cases)
    {
        PianoKeyboard k;
        k.setRange (c.lowest, c.count);
        EXPECT_EQ (k.getLowestNote(), c.expectedLowest) << c.lowest << ", " << c.count;
        EXPECT_EQ (k.getKeyCount(), c.expectedCount) << c.lowest << ", " << c.count;
    }

    PianoKeyboard k;
    // The root wraps into one octave: 14 - 12 = 2.
    k.setScale (14, 0x0AB5);
    EXPECT_EQ (k.getScaleRoot(), 2);
    EXPECT_EQ (k.getScaleMask(), 0x0AB5);
    // A negative root wraps upwards to 11, which the plain C++ remainder (-1 % 12 is -1) would not
    // give. The mask keeps its low twelve bits, one per semitone.
    k.setScale (-1, 0xFFFF);
    EXPECT_EQ (k.getScaleRoot(), 11);
    EXPECT_EQ (k.getScaleMask(), 0x0FFF);
}

TEST (PianoKeyboard, GlissandoReportsEachNoteOffBeforeTheNextNoteOn)
{
    PianoKeyboard k;
    NoteLog log (k);
    // Along the bottom row there are no black keys, so the path goes from C (below 44) straight to
    // D. The drags to 40 and 70 stay on the sounding key and must report nothing.
    Pointer (k).down (20, 95).drag (40, 95).drag (60, 95).drag (70, 95).up (70, 95);
    EXPECT_EQ (log.joined(), "on36@0.20 off36 on38@0.20 off38");

    log.events.clear();
    // In the top row x 50 lies on C# (31.24 to 56.76) and x 60 is past it, on D. Velocity is 1.00
    // because y is 0.
    Pointer (k).down (20, 0).drag (50, 0).drag (60, 0).drag (70, 0).up (70, 0);
    EXPECT_EQ (log.joined(), "on36@1.00 off36 on37@1.00 off37 on38@1.00 off38") << "the upper part crosses the black key";
    EXPECT_EQ (k.getMouseNote(), -1);
    EXPECT_FALSE (k.isNoteHeld (38));
}

TEST (PianoKeyboard, DraggingOffTheKeysReleasesAndComingBackPressesAgain)
{
    PianoKeyboard k;
    NoteLog log (k);
    // At y 80 the velocity is (1 - 80 / 95) x 0.8 + 0.2 = 0.326. Y 140 is below the 96 px keys and
    // ends the note, y 150 must not end it again, and the return to y 80 starts it anew with the
    // button still down.
    Pointer (k).down (20, 80).drag (20, 140).drag (20, 150).drag (20, 80).up (20, 80);
    EXPECT_EQ (log.joined(), "on36@0.33 off36 on36@0.33 off36");
}

TEST (PianoKeyboard, AKeyAlreadyShownHeldStillPlaysAndItsReleaseClearsIt)
{
    PianoKeyboard k;
    NoteLog log (k);
    // The held state set here must not make the press look like a repeat, or the mouse would be
    // silent on a key the processor already shows.
    k.setNoteHeld (36, true);
    EXPECT_TRUE (log.events.isEmpty()) << "showing a note reports nothing";
    Pointer (k).down (20, 95);
    EXPECT_EQ (log.joined(), "on36@0.20");
    // A second Pointer does the release, so the pressed note has to be remembered by the keyboard
    // and not by the helper.
    Pointer (k).up (20, 95);
    EXPECT_EQ (log.joined(), "on36@0.20 off36");
    EXPECT_FALSE (k.isNoteHeld (36));
}

TEST (PianoKeyboard, NoteLeavingTheRangeOrClearedWhileTheMouseHoldsItGetsItsNoteOff)
{
    {
        PianoKeyboard k;
        NoteLog log (k);
        Pointer p (k);
        p.down (20, 95);
        k.setRange (36, 24);
        EXPECT_EQ (log.joined(), "on36@0.20") << "a range that still shows the note keeps it";
        // The new range is 48 to 59, so note 36 is gone from view. Its note-off must come now,
        // since the later mouse-up no longer has a key to end.
        k.setRange (48, 12);
        EXPECT_EQ (log.joined(), "on36@0.20 off36");
        EXPECT_EQ (k.getMouseNote(), -1);
        p.up (20, 95);
        EXPECT_EQ (log.joined(), "on36@0.20 off36") << "the later release adds no second note-off";
    }
    {
        PianoKeyboard k;
        NoteLog log (k);
        Pointer p (k);
        p.down (20, 95);
        k.setNoteMarked (40, true);
        // Clearing drops held notes, marks and flashes together, but reports a note-off just for
        // the note the mouse is playing.
        k.clearNotes();
        EXPECT_EQ (log.joined(), "on36@0.20 off36");
        EXPECT_FALSE (k.isNoteHeld (36));
        EXPECT_FALSE (k.isNoteMarked (40));
        EXPECT_FALSE (k.isFlashing());
        p.up (20, 95);
        EXPECT_EQ (log.joined(), "on36@0.20 off36");
    }
    {
        PianoKeyboard k;
        NoteLog log (k);
        k.setNoteHeld (40, true);
        k.clearNotes();
        EXPECT_TRUE (log.events.isEmpty()) << "notes shown for the processor are not the keyboard's to end";
    }
}

TEST (PianoKeyboard, ANewlyHeldNoteFlashesForNineTicks)
{
    PianoKeyboard k;
    // Numbers outside the MIDI range are ignored and start no flash.
    k.setNoteHeld (200, true);
    k.setNoteHeld (-1, true);
    EXPECT_FALSE (k.isFlashing());

    k.setNoteHeld (40, true);
    EXPECT_TRUE (k.isFlashing());
    EXPECT_FLOAT_EQ (k.getFlashLevel (40), 1.0f);
    // Each tick takes 0.12 off the level. After eight ticks 0.04 is left and the flash still runs;
    // the ninth would reach -0.08 and is cut to 0, which ends it.
    for (int tick = 1; tick <= 8; ++tick)
    {
        k.tick();
        EXPECT_NEAR (k.getFlashLevel (40), 1.0f - 0.12f * (float) tick, 1.0e-5f);
        EXPECT_TRUE (k.isFlashing()) << "tick " << tick;
    }
    k.tick();
    EXPECT_FLOAT_EQ (k.getFlashLevel (40), 0.0f);
    EXPECT_FALSE (k.isFlashing());

    k.setNoteHeld (40, true);
    EXPECT_FALSE (k.isFlashing()) << "holding a note that is already held starts no new flash";
}

TEST (PianoKeyboard, HeldKeysAreFilledWithTheAccentAndKeysOutOfScaleFade)
{
    PianoKeyboard k;
    const auto accent = varrin::currentTheme().colour (varrin::ColourRole::accentPrimary);
    k.setNoteHeld (38, true);
    k.tick(); // let part of the flash go: a held key does not show it anyway
    EXPECT_EQ (varrin::test::pixelAt (k, 66, 80), accent) << "D, below the black keys";

    // Mask bits count semitones from the root. C lies 10 above D and bit 10 of 0x0AB5 is clear, so
    // it fades; E lies 2 above and bit 2 is set. Both sample points avoid the black keys, whose
    // edges are at 31.24 and 100.76.
    k.setScale (2, 0x0AB5); // D major: C is out, E is in
    const auto c = varrin::test::pixelAt (k, 20, 30), e = varrin::test::pixelAt (k, 110, 30);
    EXPECT_LT (c.getPerceivedBrightness() + 0.2f, e.getPerceivedBrightness());
}

// The C keys carry their octave name; on the pale keys of a dark theme a lime accent name all but
// vanished, so the name must stand out from its key.
TEST (PianoKeyboard, TheOctaveNameStandsOutFromItsKey)
{
    PianoKeyboard k;
    const auto image = varrin::test::paintOnce (k);
    const auto key = image.getPixelAt (10, 40); // C2, above its name and left of C#
    // 1.0 is the contrast of a colour with itself, the lowest possible ratio.
    auto strongest = 1.0f;
    // The scan stays inside the C key and starts below the black key's end at 59.52, so a
    // neighbouring key cannot supply the contrast. The maximum is taken because smoothed letter
    // edges are weaker than the strokes.
    for (int y = 60; y < 88; ++y)
        for (int x = 2; x < 42; ++x)
            strongest = juce::jmax (strongest, varrin::contrastRatio (image.getPixelAt (x, y), key));
    EXPECT_GE (strongest, 3.0f);
}

// White keys are paler than black keys in a dark and in a light theme.
TEST (PianoKeyboard, WhiteKeysArePalerThanBlackKeysInADarkAndALightTheme)
{
    auto light = varrin::defaultTheme();
    light.dark = false;
    light.colours[varrin::ColourRole::textPrimary] = juce::Colour (0xff15201d);
    light.colours[varrin::ColourRole::surfaceBase] = juce::Colour (0xfff6f7f2);
    light.colours[varrin::ColourRole::surfacePanel] = juce::Colour (0xffffffff);
    light.colours[varrin::ColourRole::surfaceRaised] = juce::Colour (0xffe2e7e0);
    for (const auto& theme : { varrin::defaultTheme(), light })
    {
        SCOPED_TRACE (theme.dark ? "dark" : "light");
        // The theme has to be current before the keyboard is built and painted.
        varrin::setCurrentTheme (theme);
        PianoKeyboard k;
        const auto white = varrin::test::pixelAt (k, 66, 80), black = varrin::test::pixelAt (k, 44, 30); // D, below the black keys; C#
        EXPECT_GT (white.getPerceivedBrightness(), black.getPerceivedBrightness() + 0.4f);
    }
    // The theme outlives this test, so it is put back for the tests that follow. A failed EXPECT
    // does not leave the function, so this line is still reached.
    varrin::setCurrentTheme (varrin::defaultTheme());
}
