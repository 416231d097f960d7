/*
 * Lays out a row of piano keys, finds the key under the pointer and turns presses into note-on and
 * note-off callbacks. Pointer events go through pressNote and releaseNote, with mouseNote as the
 * one note the mouse is sounding; setNoteHeld and setNoteMarked change the picture and send no
 * callbacks. A newly held key starts a flash in flashLevels, which tick lowers step by step while
 * flashing is true. keyBounds, noteAt and paint derive positions from the same range, key width
 * and white-key index, so a change to the geometry has to keep them in step.
 */
#include "varrin/widgets/PianoKeyboard.h"

#include "varrin/theme/Surfaces.h"
#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/NoteNames.h"

#include <utility>

namespace varrin::widgets
{
namespace
{
constexpr float corner = 2.0f;
constexpr float blackWidthShare = 0.58f;
constexpr float blackHeightShare = 0.62f;
// A flash starts at 1 and is gone on the ninth step (eight leave 0.04), which is 0.3 seconds at 30
// steps a second. Changing flashHz changes that time too.
constexpr float flashDropPerTick = 0.12f;
// below this the accent-coloured octave name is lost on a pale key (lime on cream, for one)
constexpr float labelMinimumContrast = 3.0f;

// The octave name keeps the accent colour where it reads on the key; otherwise it takes whichever
// of the theme's dark and light inks stands out more from that key.
juce::Colour octaveLabelColour (juce::Colour accent, juce::Colour key)
{
    // The accent is tested against the key as it appears on screen, so the caller passes a colour
    // that is already blended.
    if (contrastRatio (accent, key) >= labelMinimumContrast)
        return accent;
    const auto dark = themeColour (ColourRole::surfaceBase), light = themeColour (ColourRole::textPrimary);
    return contrastRatio (dark, key) >= contrastRatio (light, key) ? dark : light;
}

void outline (juce::Graphics& g, juce::Rectangle<float> r, float inset, float thickness)
{
    g.drawRoundedRectangle (r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
                            juce::jmax (0.0f, r.getHeight() - 2.0f * inset), corner, thickness);
}
} // namespace

PianoKeyboard::PianoKeyboard() : FrameClock::Client (*this, flashHz)
{
    setSize (616, 96);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Piano keyboard");
    setHelpText ("Play audition notes.");
}

PianoKeyboard::~PianoKeyboard()
{
    // From here on no note callback can reach the owner, whatever the rest of the teardown sets
    // off.
    onNoteOn = nullptr;
    onNoteOff = nullptr;
}

bool PianoKeyboard::isBlackKey (int note)
{
    return notes::isBlackKey (note);
}

juce::String PianoKeyboard::noteName (int note, bool withOctave)
{
    return notes::name (note, withOctave);
}

void PianoKeyboard::setRange (int lowest, int count)
{
    lowestNote = juce::jlimit (0, 127, lowest);
    // Keeps at least one key and ends the range at note 127: lowest 120 with count 24 leaves 8
    // keys. paint indexes the 128-entry arrays with notes from this range and relies on that.
    keyCount = count <= 0 ? 1 : juce::jmin (count, 128 - lowestNote);
    // A key that is no longer shown can never be released by the mouse: end it now, or the
    // instrument keeps sounding it.
    if (mouseNote >= 0 && (mouseNote < lowestNote || mouseNote >= lowestNote + keyCount))
        releaseNote (mouseNote);
    repaint();
}

void PianoKeyboard::setScale (int root, int mask)
{
    scaleRoot = notes::pitchClass (root);
    // Twelve bits, one for each semitone above the root; higher bits are dropped, so 0x1FFF is
    // stored as 0x0FFF.
    scaleMask = (uint16_t) (mask & 0x0FFF);
    repaint();
}

void PianoKeyboard::setNoteHeld (int note, bool held)
{
    // Besides guarding the array index, this makes a repeated call harmless: holding a key that is
    // already held does not restart its flash.
    if (note < 0 || note > 127 || heldFlags[(size_t) note] == held)
        return;
    heldFlags[(size_t) note] = held;
    // The level falls while the key is down, but paint shows it only once the key is up. A short
    // note therefore leaves a glow and one held for longer than the fade leaves none.
    if (held)
        startFlash (note);
    repaintKey (note);
}

void PianoKeyboard::setNoteMarked (int note, bool marked)
{
    if (note < 0 || note > 127 || markedFlags[(size_t) note] == marked)
        return;
    markedFlags[(size_t) note] = marked;
    repaintKey (note);
}

void PianoKeyboard::clearNotes()
{
    heldFlags.fill (false);
    markedFlags.fill (false);
    flashLevels.fill (0.0f);
    flashing = false;
    // The mouse may still be holding a key: its note-off is the only one the instrument gets.
    if (mouseNote >= 0)
    {
        // mouseNote is cleared before the callback, so a handler that calls back into the keyboard
        // finds no mouse note to end a second time.
        const auto note = std::exchange (mouseNote, -1);
        if (onNoteOff)
            onNoteOff (note);
    }
    repaint();
}

void PianoKeyboard::startFlash (int note)
{
    flashLevels[(size_t) note] = 1.0f;
    flashing = true;
}

// A played key redraws alone (with the keys it overlaps), not the whole keyboard: while a pattern
// plays, keys change many times a second.
void PianoKeyboard::repaintKey (int note)
{
    // A note outside the range keeps its flags and its fade but has no key to redraw; it shows
    // when the range moves over it.
    if (note >= lowestNote && note < lowestNote + keyCount)
        repaint (keyBounds (note).getSmallestIntegerContainer().expanded (1, 0));
}

bool PianoKeyboard::inScale (int note) const
{
    return notes::inScale (note, scaleRoot, scaleMask);
}

int PianoKeyboard::whiteKeyCount() const
{
    int n = 0;
    for (int note = lowestNote; note < lowestNote + keyCount; ++note)
        n += notes::isBlackKey (note) ? 0 : 1;
    // A range of one black key holds no white key, and keyWidth divides by this count.
    return juce::jmax (1, n);
}

int PianoKeyboard::whiteKeyIndex (int note) const
{
    // Counts the white keys before the note. For a black key that is the index of the white key to
    // its right: from lowest note 36, notes 37 and 38 both give 1.
    int n = 0;
    for (int i = lowestNote; i < note && i < lowestNote + keyCount; ++i)
        n += notes::isBlackKey (i) ? 0 : 1;
    return n;
}

float PianoKeyboard::keyWidth() const
{
    return (float) getWidth() / (float) whiteKeyCount();
}

juce::Rectangle<float> PianoKeyboard::keyBounds (int note) const
{
    const auto k = keyWidth();
    const auto x = (float) whiteKeyIndex (note) * k;
    // The black key is centred on the boundary between its white neighbours. With 616 pixels and
    // 14 white keys k is 44, so note 37 starts at 44 - 12.76 = 31.24 and is 25.52 wide.
    if (notes::isBlackKey (note))
        return { x - 0.5f * blackWidthShare * k, 0.0f, blackWidthShare * k, blackHeightShare * (float) getHeight() };
    return { x, 0.0f, k, (float) getHeight() };
}

int PianoKeyboard::noteAt (juce::Point<float> position) const
{
    // Cut to whole pixels toward zero, so a position of -0.4 still counts as pixel 0 and hits the
    // edge key.
    const auto x = (float) static_cast<int> (position.x), y = (float) static_cast<int> (position.y);
    // The left and top edges belong to the key and the right and bottom ones do not, so a shared
    // boundary hits one white key: with k = 44, x = 44 is on the second.
    const auto hits = [x, y] (juce::Rectangle<float> r)
    { return x >= r.getX() && x < r.getRight() && y >= r.getY() && y < r.getBottom(); };

    // Black keys lie on top of the white ones, so they are asked first.
    for (int note = lowestNote; note < lowestNote + keyCount; ++note)
        if (notes::isBlackKey (note) && hits (keyBounds (note)))
            return note;
    for (int note = lowestNote; note < lowestNote + keyCount; ++note)
        if (! notes::isBlackKey (note) && hits (keyBounds (note)))
            return note;
    return -1;
}

float PianoKeyboard::velocityAt (int y) const
{
    const auto h = getHeight();
    // Too low to tell a soft press from a hard one, and at height 1 the formula would divide by
    // zero, so a fixed velocity is used.
    if (h < 2)
        return 0.8f;
    // The top row plays at 1.0 and the bottom row at 0.2; at height 96, y = 19 gives 0.84. The
    // lower limit of 0.12 comes into play only for a y below the component.
    return juce::jlimit (0.12f, 1.0f, (1.0f - (float) y / (float) (h - 1)) * 0.8f + 0.2f);
}

void PianoKeyboard::pressNote (int note, float velocity)
{
    // noteAt gives -1 where there is no key, and such a press starts nothing.
    if (note < 0)
        return;
    // Recorded even if the key is already shown as held, because this press sends its own note-on
    // and needs a matching note-off.
    mouseNote = note;
    if (note < 128 && ! heldFlags[(size_t) note])
    {
        heldFlags[(size_t) note] = true;
        startFlash (note);
        repaint();
    }
    if (onNoteOn)
        onNoteOn (note, velocity);
}

void PianoKeyboard::releaseNote (int note)
{
    if (note < 0)
        return;
    // Forgotten before onNoteOff runs, for the same reason as in clearNotes: a handler that calls
    // clearNotes or setRange must not end the note again.
    if (note == mouseNote)
        mouseNote = -1;
    if (note < 128 && heldFlags[(size_t) note])
    {
        heldFlags[(size_t) note] = false;
        repaint();
    }
    if (onNoteOff)
        onNoteOff (note);
}

void PianoKeyboard::mouseDown (const juce::MouseEvent& e)
{
    // Focus needs a component on screen; a press delivered to one that is not just plays.
    if (isShowing())
        grabKeyboardFocus();
    pressNote (noteAt (e.position), velocityAt (e.y));
}

void PianoKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    const auto n = noteAt (e.position);
    // Moving within one key neither retriggers it nor changes its velocity.
    if (n == mouseNote)
        return;
    // The old note ends before the new one starts, which keeps the mouse to one note. Dragging off
    // the keys gives n = -1, so this releases and the press below does nothing; coming back onto a
    // key plays again.
    releaseNote (mouseNote);
    pressNote (n, velocityAt (e.y));
}

void PianoKeyboard::mouseUp (const juce::MouseEvent&)
{
    releaseNote (mouseNote);
}

void PianoKeyboard::mouseMove (const juce::MouseEvent& e)
{
    const auto n = noteAt (e.position);
    if (n != hoverNote)
    {
        hoverNote = n;
        repaint();
    }
}

void PianoKeyboard::mouseExit (const juce::MouseEvent&)
{
    // With a button down the drag goes on outside the component, and its own drag and release
    // events end the note.
    if (! juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        releaseNote (mouseNote);
    if (hoverNote != -1)
    {
        hoverNote = -1;
        repaint();
    }
}

void PianoKeyboard::resized()
{
    repaint();
}

void PianoKeyboard::tick()
{
    if (! flashing)
        return;
    auto anyLeft = false;
    for (auto& f : flashLevels)
    {
        if (f > 0.0f)
        {
            // The repaint below also happens on the step that reaches 0, otherwise the last tint
            // would stay on the key.
            f = juce::jmax (0.0f, f - flashDropPerTick);
            anyLeft = anyLeft || f > 0.0f;
            // The array is indexed by note number, so the element's offset is the note.
            repaintKey ((int) (&f - flashLevels.data()));
        }
    }
    if (! anyLeft)
        flashing = false;
}

void PianoKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (themeColour (ColourRole::surfacePanel));

    const auto k = keyWidth();
    const auto h = (float) getHeight();
    // White keys are the paler of the theme's text and ground, black keys the deeper: a light
    // theme's dark text must not turn the keyboard inside out.
    auto pale = themeColour (ColourRole::textPrimary), deep = themeColour (ColourRole::surfaceBase);
    if (pale.getPerceivedBrightness() < deep.getPerceivedBrightness())
        std::swap (pale, deep);
    const auto whiteBase = pale.withAlpha (0.92f).overlaidWith (themeColour (ColourRole::surfaceRaised).withAlpha (0.06f));
    const auto blackBase = deep.darker (0.6f);
    const auto last = lowestNote + keyCount;

    const auto V = juce::jmax (h - 2.0f, 0.0f);
    // White keys are drawn in a pass of their own, before the black ones that overlap them.
    for (int note = lowestNote; note < last; ++note)
    {
        if (notes::isBlackKey (note))
            continue;
        const auto held = heldFlags[(size_t) note];
        const auto scaled = inScale (note);
        const juce::Rectangle<float> key ((float) whiteKeyIndex (note) * k + 1.0f, 1.0f, juce::jmax (k - 2.0f, 0.0f), V);
        if (! g.clipRegionIntersects (key.getSmallestIntegerContainer().expanded (1)))
            continue; // a repaint of one key draws that key, not 128

        // A key outside the scale is faded but stays playable, since noteAt does not look at the
        // scale.
        auto colour = scaled ? whiteBase : whiteBase.withAlpha (0.28f);
        if (held)
            colour = themeColour (ColourRole::accentPrimary);
        else if (note == hoverNote)
            colour = colour.brighter (0.06f);
        g.setColour (colour);
        g.fillRoundedRectangle (key, corner);

        if (const auto f = flashLevels[(size_t) note]; f > 0.0f && ! held)
        {
            g.setColour (themeColour (ColourRole::accentPrimary).withAlpha (f * 0.55f));
            g.fillRoundedRectangle (key, corner);
        }

        g.setColour (themeColour (ColourRole::surfaceBase).withAlpha (held ? 0.12f : 0.22f));
        g.fillRoundedRectangle (key.getX(), V - 3.0f, key.getWidth(), 4.0f, corner);

        if (markedFlags[(size_t) note] && ! held)
        {
            g.setColour (themeColour (ColourRole::accentPrimary).withAlpha (0.9f));
            outline (g, key, 1.5f, 2.5f);
        }
        g.setColour (themeColour (ColourRole::borderSubtle).withAlpha (0.4f));
        outline (g, key, 0.0f, 1.0f);

        if (notes::pitchClass (note) == 0)
        {
            auto label = key.toNearestInt();
            // About a third of the key for the label, but at least 20 pixels and never more than
            // the key has: V = 94 gives 30.
            const auto labelH = juce::jmin (label.getHeight(), juce::jmax ((int) (0.32f * V), 20));
            label = label.removeFromBottom (labelH).reduced (0, 2);
            // A faded key lets the panel show through, so the label's contrast is measured against
            // the mix of both.
            const auto shownKey = themeColour (ColourRole::surfacePanel).overlaidWith (colour);
            const auto ink = octaveLabelColour (themeColour (ColourRole::accentPrimary), shownKey);
            const auto text = held ? themeColour (ColourRole::accentPrimaryText) : ! scaled ? ink.withAlpha (0.5f) : ink;
            drawStyledText (g, TextStyle::caption, notes::name (note, true), label, text, juce::Justification::centred);
        }
    }

    for (int note = lowestNote; note < last; ++note)
    {
        if (! notes::isBlackKey (note))
            continue;
        const auto held = heldFlags[(size_t) note];
        // 0.29 is half of blackWidthShare and has to change with it. This is the rectangle from
        // keyBounds drawn one pixel smaller on each side, so the painted key and the clickable one
        // stay aligned.
        const juce::Rectangle<float> key ((float) whiteKeyIndex (note) * k - 0.29f * k + 1.0f, 1.0f,
                                          juce::jmax (blackWidthShare * k - 2.0f, 0.0f), juce::jmax (blackHeightShare * h - 2.0f, 0.0f));
        if (! g.clipRegionIntersects (key.getSmallestIntegerContainer().expanded (1)))
            continue;

        auto colour = inScale (note) ? blackBase : blackBase.withAlpha (0.55f);
        if (held)
            colour = themeColour (ColourRole::accentPrimary);
        else if (note == hoverNote)
            colour = colour.brighter (0.18f);
        g.setColour (colour);
        g.fillRoundedRectangle (key, corner);

        if (const auto f = flashLevels[(size_t) note]; f > 0.0f && ! held)
        {
            g.setColour (themeColour (ColourRole::accentPrimary).withAlpha (f * 0.6f));
            g.fillRoundedRectangle (key, corner);
        }

        g.setColour (held ? themeColour (ColourRole::accentPrimaryText).withAlpha (0.25f) : juce::Colours::white.withAlpha ((juce::uint8) 18));
        g.fillRoundedRectangle (key.getX(), 1.0f, key.getWidth(), 2.0f, corner);

        if (markedFlags[(size_t) note] && ! held)
        {
            g.setColour (themeColour (ColourRole::accentPrimary));
            outline (g, key, 1.5f, 2.5f);
        }
        g.setColour (held ? themeColour (ColourRole::accentPrimaryText) : themeColour (ColourRole::borderSubtle).withAlpha (0.6f));
        outline (g, key, 0.0f, 1.0f);
    }
}

void PianoKeyboard::paintOverChildren (juce::Graphics& g)
{
    if (hasKeyboardFocus (false))
        paintFocusOutline (g, getLocalBounds().toFloat(), 0.0f);
}

// The focus outline is part of the painting, so it appears and goes away with these repaints.
void PianoKeyboard::focusGained (FocusChangeType) { repaint(); }
void PianoKeyboard::focusLost (FocusChangeType) { repaint(); }
} // namespace varrin::widgets
