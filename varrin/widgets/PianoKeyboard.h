#pragma once

// The clickable one-row keyboard of the play page. A press or a drag across keys reports note-on
// with a velocity from the click height and note-off when the key is left; the mouse holds at most
// one note and every note it started is ended. Notes held elsewhere are shown with setNoteHeld and
// setNoteMarked. Message thread only; the window's frame clock fades a key's flash 30 times a second.

#include "varrin/widgets/FrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace varrin::widgets
{
class PianoKeyboard : public juce::Component,
                      public FrameClock::Client
{
public:
    PianoKeyboard();
    ~PianoKeyboard() override;

    std::function<void (int note, float velocity)> onNoteOn;
    std::function<void (int note)> onNoteOff;

    // A mouse note that leaves the range is ended with its note-off.
    void setRange (int lowest, int count);
    // Pitch class of root; mask bit k marks the pitch class k semitones above it (0x0FFF: no scale).
    void setScale (int root, int mask);
    void setNoteHeld (int note, bool held);
    void setNoteMarked (int note, bool marked);
    // Clears every shown note; a note the mouse still holds gets its note-off.
    void clearNotes();

    int getLowestNote() const noexcept { return lowestNote; }
    int getKeyCount() const noexcept { return keyCount; }
    int getMouseNote() const noexcept { return mouseNote; }
    int getHoverNote() const noexcept { return hoverNote; }
    int getScaleRoot() const noexcept { return scaleRoot; }
    int getScaleMask() const noexcept { return scaleMask; }
    bool isNoteHeld (int note) const noexcept { return note >= 0 && note < 128 && heldFlags[(size_t) note]; }
    bool isNoteMarked (int note) const noexcept { return note >= 0 && note < 128 && markedFlags[(size_t) note]; }
    float getFlashLevel (int note) const noexcept { return note >= 0 && note < 128 ? flashLevels[(size_t) note] : 0.0f; }
    bool isFlashing() const noexcept { return flashing; }

    // Geometry, in component pixels.
    int whiteKeyCount() const;
    int whiteKeyIndex (int note) const;
    float keyWidth() const;
    juce::Rectangle<float> keyBounds (int note) const;
    int noteAt (juce::Point<float> position) const;
    float velocityAt (int y) const;

    static bool isBlackKey (int note);
    static juce::String noteName (int note, bool withOctave);

    static constexpr int flashHz = 30;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    // The focus outline goes over everything painted, also a repaint of a few steps or keys.
    void paintOverChildren (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    // One step of the flashes' fade.
    void tick() override;

private:
    bool flashing = false;
    void pressNote (int note, float velocity);
    void releaseNote (int note);
    bool inScale (int note) const;
    void startFlash (int note);
    void repaintKey (int note);

    int32_t lowestNote = 36;
    int32_t keyCount = 24;
    int32_t mouseNote = -1;
    int32_t hoverNote = -1;
    int32_t scaleRoot = 0;
    uint16_t scaleMask = 0x0FFF;
    std::array<bool, 128> heldFlags {};
    std::array<bool, 128> markedFlags {};
    std::array<float, 128> flashLevels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKeyboard)
};
} // namespace varrin::widgets
