/*
 * Holds a signed amount in value and changes it by two routes: setValue is the silent one for the
 * owner, while user input ends in setValueNotifying, which reports a move through onValueChange. A
 * press opens a gesture that stays open across mouseDrag until endDrag closes it; the wheel, keys,
 * a double-click and typed text go through changeAsGesture, which opens and closes one around a
 * single change. paint also lays out valueTextBounds, which the mouse handlers read to tell the
 * text from the track, so hit-testing follows the last paint.
 */
#include "varrin/widgets/BipolarBar.h"

#include "varrin/theme/ApproximatelyEqual.h"
#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"
#include "varrin/widgets/InlineValueEditor.h"
#include "varrin/widgets/KeyNudge.h"

namespace varrin::widgets
{
namespace
{
constexpr float keyStep = (float) (2.0 * arrowKeyTravel); // a hundredth of the travel from -1 to 1
constexpr float wheelStep = 0.02f;
constexpr float wheelScale = 5.0f;   // 0.1 per unit of wheel delta
constexpr float trackHeight = 8.0f;
constexpr float corner = 2.0f;

// Rounding comes before the sign is chosen, so -0.004 becomes 0 and is shown without a minus.
int percent (float v) { return juce::roundToInt (v * 100.0f); }
} // namespace

BipolarBar::BipolarBar()
{
    setSize (304, 44);
    setTitle ("Bipolar amount");
    setTooltip ("Adjust signed amount.");
    setWantsKeyboardFocus (false);
}

BipolarBar::~BipolarBar()
{
    // The entry's callbacks capture this, so it is closed while the members they use still exist.
    valueEntry.close();
}

void BipolarBar::setValue (float newValue)
{
    // owners set the value from timers: only a move redraws
    newValue = juce::jlimit (-1.0f, 1.0f, newValue);
    // Compared after clamping, so an owner that keeps sending 1.2 matches the stored 1.0 and stops
    // here. Stopping also spares an open entry: a timer repeating the same amount does not reach
    // drop() below.
    if (newValue == value)
        return;
    value = newValue;
    valueEntry.drop();
    repaint();
}

void BipolarBar::setTrackWidth (int width)
{
    // At least 1 keeps half the width above zero, which candidateAt divides by.
    trackWidth = width < 2 ? 1 : width;
    repaint();
}

void BipolarBar::setInteractive (bool shouldBeInteractive)
{
    if (shouldBeInteractive == interactive)
        return;
    interactive = shouldBeInteractive;
    setMouseCursor (interactive ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (interactive);
}

void BipolarBar::setShowsValueText (bool shouldShow)
{
    showsValueText = shouldShow;
    repaint();
}

void BipolarBar::setValueNotifying (float candidate)
{
    candidate = juce::jlimit (-1.0f, 1.0f, candidate);
    if (approximatelyEqual (candidate, value))
        return;
    // Stored before the callback runs, so getValue() is already current inside it and an owner
    // that echoes the amount through setValue meets the early return there.
    value = candidate;
    repaint();
    if (onValueChange != nullptr)
        onValueChange (value);
}

juce::String BipolarBar::getValueText() const
{
    const auto v = percent (value);
    return v == 0 ? juce::String ("0 %") : juce::String::formatted ("%+d %%", v);
}

juce::String BipolarBar::getEditText() const
{
    const auto v = percent (value);
    return v == 0 ? juce::String ("0") : juce::String::formatted ("%+d", v);
}

float BipolarBar::candidateAt (float pointerX) const
{
    // the track starts at the left edge, so its centre is at half the track width
    const auto half = (float) trackWidth / 2.0f;
    if (half <= 0.0f)
        return 0.0f;
    // With a track of 252 px, half is 126: x = 0 gives -1, x = 189 gives 0.5, and x = 300 gives
    // about 1.38, clamped to 1.
    return juce::jlimit (-1.0f, 1.0f, (pointerX - half) / half);
}

bool BipolarBar::isOverValueText (juce::Point<int> position) const
{
    // The bounds are empty until the first paint has laid the text out; until then a press counts
    // as one on the track.
    return showsValueText && ! valueTextBounds.isEmpty() && valueTextBounds.contains (position);
}

// A candidate that equals the present amount still yields the start and end calls, with no
// onValueChange between them.
void BipolarBar::changeAsGesture (float candidate)
{
    if (onGestureStart != nullptr)
        onGestureStart();
    setValueNotifying (candidate);
    if (onGestureEnd != nullptr)
        onGestureEnd();
}

void BipolarBar::endDrag()
{
    // Both mouseExit and mouseUp come here. The flag lets the first of them close the gesture and
    // makes the other do nothing, so each start gets one end.
    if (! dragging)
        return;
    dragging = false;
    if (onGestureEnd != nullptr)
        onGestureEnd();
}

void BipolarBar::mouseMove (const juce::MouseEvent& e)
{
    if (! interactive)
        return;
    setMouseCursor (isOverValueText (e.getPosition()) ? juce::MouseCursor::IBeamCursor
                                                      : juce::MouseCursor::LeftRightResizeCursor);
}

void BipolarBar::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void BipolarBar::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    // A drag that ends here ends its gesture too: the owner opened one on the parameter and the
    // mouse-up that would close it is no longer ours.
    endDrag();
    repaint();
}

void BipolarBar::mouseDown (const juce::MouseEvent& e)
{
    // A second press during a drag is ignored; it would open another gesture inside the one
    // already running.
    if (! interactive || dragging)
        return;
    // The value text is for typing: a press there (the first half of a double-click) must not
    // throw the amount to the end of the track.
    if (isOverValueText (e.getPosition()))
        return;
    dragging = true;
    if (onGestureStart != nullptr)
        onGestureStart();
    // The press is itself the first change: the amount jumps to the pointer, inside the gesture
    // just opened.
    setValueNotifying (candidateAt (e.position.x));
}

void BipolarBar::mouseDrag (const juce::MouseEvent& e)
{
    // Once mouseExit has ended the drag, further movement of the same press changes nothing until
    // a new mouseDown.
    if (interactive && dragging)
        setValueNotifying (candidateAt (e.position.x));
}

void BipolarBar::mouseUp (const juce::MouseEvent&)
{
    if (interactive)
        endDrag();
}

void BipolarBar::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! interactive)
        return;
    // JUCE sends the double-click after the second mouse-up, so the gestures of both presses are
    // closed by now and the reset to 0 is a separate one.
    if (isOverValueText (e.getPosition()))
        openValueEditor();
    else
        changeAsGesture (0.0f);
}

void BipolarBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! interactive)
        return;
    const auto step = wheel.isReversed ? -wheelStep : wheelStep;
    // A deltaY of 0.5 moves the amount by 0.02 * 0.5 * 5 = 0.05, five points of the percentage;
    // setValueNotifying clamps the sum at the ends.
    changeAsGesture (value + step * wheel.deltaY * wheelScale);
}

bool BipolarBar::keyPressed (const juce::KeyPress& key)
{
    if (! interactive)
        return false;
    const auto code = key.getKeyCode();
    const auto down = code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey;
    if (down || code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
    {
        // A named local, so that it lives until the return and spans the whole change. At the end
        // of the travel the amount stays put, yet the key still counts as handled.
        const KeyNudge press (*this);
        changeAsGesture (value + (down ? -keyStep : keyStep));
        return true;
    }
    // a reset is no step of a run of arrows: undo takes it back by itself
    KeyNudge::endRun (*this);
    // Other keys have ended the run as well, but returning false lets JUCE offer them to the
    // parent component.
    if (code != juce::KeyPress::returnKey && code != juce::KeyPress::spaceKey)
        return false;
    changeAsGesture (0.0f);
    return true;
}

void BipolarBar::focusGained (FocusChangeType) { repaint(); }
void BipolarBar::focusLost (FocusChangeType) { repaint(); }

void BipolarBar::openValueEditor()
{
    inline_value_editor::Config config;
    config.text = getEditText();
    config.font = fontForStyle (TextStyle::value);
    config.justification = juce::Justification::centredLeft;
    config.onCommit = [this] (const juce::String& text)
    {
        // Text is in percent: "-25" becomes -0.25. When parsing yields nothing, the amount stays
        // and no gesture is opened.
        if (const auto typed = parseValueText (text, -100.0, 100.0))
            changeAsGesture ((float) *typed * 0.01f);
        closeValueEditor();
    };
    config.onCancel = [this] { closeValueEditor(); };
    valueEntry.open (*this, valueTextBounds, std::move (config));
}

void BipolarBar::closeValueEditor() { repaint(); }

void BipolarBar::paint (juce::Graphics& g)
{
    const auto& theme = currentTheme();
    const auto b = getLocalBounds().toFloat();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    // In the default 304 x 44 size with a 252 px track, the track takes x 0 to 252 and y 18 to 26.
    // A component narrower than the track draws it shortened to its own width.
    const auto tw = juce::jmin (w, (float) trackWidth);
    const auto ty = y + (h - trackHeight) / 2.0f;
    g.setColour (theme.colour (ColourRole::borderSubtle));
    g.fillRoundedRectangle (x, ty, tw, trackHeight, corner);

    const auto focused = hasKeyboardFocus (false);
    if (interactive && (hover || dragging || focused))
    {
        g.setColour (theme.colour (focused ? ColourRole::borderFocus : ColourRole::textMuted));
        // The outline lies 2 px outside the track on each side, hence a height of 12 around the 8
        // px track. Keyboard focus wins over hover in both colour and thickness.
        g.drawRoundedRectangle (x - 2.0f, ty - 2.0f, juce::jmax (tw + 4.0f, 0.0f), 12.0f, corner, focused ? 2.0f : 1.0f);
    }

    const auto cx = x + tw / 2.0f;
    // For -0.5 on a 252 px track the span is 63, filled from x = 63 to the centre at 126. At 0 the
    // span is empty and the centre mark drawn next stands alone.
    const auto span = std::abs (value) * tw / 2.0f;
    g.setColour (theme.colour (ColourRole::accentDisplay));
    g.fillRoundedRectangle (value >= 0.0f ? cx : cx - span, ty, span, trackHeight, corner);

    g.setColour (theme.colour (ColourRole::textMuted));
    g.fillRect (cx - 0.5f, y + h / 2.0f - 11.0f, 1.0f, 22.0f);

    if (! showsValueText)
    {
        valueTextBounds = {};
        return;
    }

    // The text gets what the track leaves, up to 44 px after a gap of up to 8: for 304 and 252 it
    // starts at x = 260 and is 44 wide.
    const auto gap = juce::jmin (w - tw, 8.0f);
    const auto text = juce::Rectangle<float> (x + tw + gap, y, juce::jmin (w - tw - gap, 44.0f), h).toNearestInt();
    valueTextBounds = { text.getX() - 2, text.getY() - 2, juce::jmax (0, text.getWidth() + 4),
                        juce::jmax (0, text.getHeight() + 4) };
    // While the entry is open the text beneath it is left out, which is why closing the entry has
    // to repaint.
    if (! valueEntry.isOpen())
        drawStyledText (g, TextStyle::value, getValueText(), text, theme.colour (ColourRole::textPrimary),
                        juce::Justification::centredLeft);
}
} // namespace varrin::widgets
