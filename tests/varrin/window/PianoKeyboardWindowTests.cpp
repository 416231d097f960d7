/*
 * Plays a PianoKeyboard with the mouse and checks that each note that starts also ends, wherever
 * the pointer goes. The fixture writes the keyboard's callbacks into one list of words such as
 * "on36 off36", so both the notes and their order can be compared. Two tests follow fixed paths;
 * the last one plays random sequences and replays the list to look for overlapping or hanging
 * notes.
 */
#include "tests/varrin/support/HeadlessInput.h"
#include "WindowDriver.h"
#include "varrin/widgets/PianoKeyboard.h"

#include <gtest/gtest.h>

#include <set>

using namespace varrin::widgets;
using varrin::test::waitUntil;

namespace
{
// The keyboard at (20, 20) in a larger window, so the pointer can leave it without leaving the
// window.
class KeyboardWindow : public ::testing::Test
{
protected:
    juce::Component root;
    PianoKeyboard keyboard;
    std::unique_ptr<varrin::test::WindowDriver> window;
    juce::StringArray events;

    void SetUp() override
    {
        root.setSize (700, 200);
        keyboard.setTopLeftPosition (20, 20);
        keyboard.onNoteOn = [this] (int n, float) { events.add ("on" + juce::String (n)); };
        keyboard.onNoteOff = [this] (int n) { events.add ("off" + juce::String (n)); };
        root.addAndMakeVisible (keyboard);
        window = std::make_unique<varrin::test::WindowDriver> (root);
    }

    void TearDown() override { window.reset(); }

    // Turns a point on the keyboard into one in the window: (20, 80) becomes (40, 100).
    juce::Point<int> at (int x, int y) const { return { 20 + x, 20 + y }; }
    juce::String joined() const { return events.joinIntoString (" "); }
};
} // namespace

TEST_F (KeyboardWindow, DraggingOffTheKeysReleasesAndAReleaseOutsideEndsTheNote)
{
    window->press (at (20, 80));
    window->drag (at (20, 150)); // below the keys, still inside the window
    EXPECT_EQ (joined(), "on36 off36");
    // The button is still held, so coming back onto the keys starts a new note, 38, without
    // another press.
    window->drag (at (66, 80));
    window->release (at (660, 150)); // the button comes up far outside the keyboard
    EXPECT_EQ (joined(), "on36 off36 on38 off38");
    EXPECT_EQ (keyboard.getMouseNote(), -1);
}

TEST_F (KeyboardWindow, LeavingWithoutAButtonReleasesTheMouseNote)
{
    // Calls the handlers directly, because a press with no release after it, followed by a move
    // without a button, is not what the window would deliver.
    keyboard.mouseDown (varrin::test::mouseEvent (keyboard, { 20.0f, 80.0f }, varrin::test::left));
    keyboard.mouseMove (varrin::test::mouseEvent (keyboard, { 20.0f, 80.0f }));
    EXPECT_EQ (keyboard.getHoverNote(), 36);
    keyboard.mouseExit (varrin::test::mouseEvent (keyboard, { -5.0f, 80.0f }));
    EXPECT_EQ (joined(), "on36 off36");
    EXPECT_EQ (keyboard.getHoverNote(), -1);
}

TEST_F (KeyboardWindow, NoNoteStaysOnAfterAnySequenceOfPointerEvents)
{
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    juce::Random random (20240611);
    const juce::Point<int> spots[] = { at (20, 80), at (44, 10), at (60, 90), at (300, 30), at (612, 95), at (615, 0),
                                       at (20, 150), at (-15, 40), at (640, 40), at (300, -10) };
    const auto spot = [&] { return spots[random.nextInt ((int) std::size (spots))]; };

    for (int round = 0; round < 60; ++round)
    {
        events.clear();
        // Follows the button, so that presses and releases alternate as they do with a real mouse.
        auto down = false;
        for (int step = 0; step < 25; ++step)
        {
            // Values 4 to 7 fall to the default, so about half of the steps move the pointer.
            switch (random.nextInt (8))
            {
                case 0: if (! down) { window->press (spot()); down = true; } break;
                case 1: if (down) { window->release (spot()); down = false; } break;
                // Starts at 36 or 48 with a size of 12 or 24, possibly while a note is held, so
                // that note's key may vanish under the pointer.
                case 2: keyboard.setRange (36 + 12 * random.nextInt (2), 12 + 12 * random.nextInt (2)); break;
                case 3: keyboard.clearNotes(); break;
                default:
                    if (down)
                        window->drag (spot());
                    else
                        window->move (spot());
                    break;
            }
        }
        if (down)
            window->release (spot());
        window->move (at (660, 180));

        // one note at a time, each ended once, the last one ended too
        std::set<int> sounding;
        for (const auto& e : events)
        {
            // Strips the leading letters of both words: "on36" gives 36 and "off48" gives 48.
            const auto note = e.trimCharactersAtStart ("onf").getIntValue();
            if (e.startsWith ("on"))
            {
                EXPECT_TRUE (sounding.empty()) << "round " << round << ": " << joined();
                sounding.insert (note);
            }
            else
            {
                EXPECT_EQ (sounding.count (note), 1u) << "round " << round << ": " << joined();
                sounding.erase (note);
            }
        }
        EXPECT_TRUE (sounding.empty()) << "round " << round << ": " << joined();
        EXPECT_EQ (keyboard.getMouseNote(), -1);
        // Puts the range back, so that the next round does not start from a random one.
        keyboard.setRange (36, 24);
    }
}
