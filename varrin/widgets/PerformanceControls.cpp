/*
 * Turns pointer positions and keys into one float per control, reports it through callbacks and
 * paints the three controls. A press, a drag or a key yields a candidate that passes through
 * applyValue and storeIfChanged, so the finite check, the clamp and the change test sit in one
 * place. The base class keeps the gesture state; a subclass adds its valueAt mapping and its
 * paint. A gesture runs in a fixed order: start callback, value changes, the return to 0 where the
 * control springs back, end callback. The paint helpers share one layout, with the value text on
 * top and the caption at the bottom.
 */
#include "varrin/widgets/PerformanceControls.h"

#include "varrin/theme/ApproximatelyEqual.h"
#include "varrin/theme/Theme.h"
#include "varrin/theme/Typography.h"

#include <cmath>
#include <optional>

namespace varrin::widgets
{
namespace
{
constexpr float keyStep = 0.05f;
constexpr float corner = 2.0f;
constexpr float stripHeight = 22.0f;

// Focus needs a component on screen; a press delivered to one that is not (an image render) just
// leaves the focus where it is.
void takeFocus (juce::Component& c)
{
    if (c.isShowing())
        c.grabKeyboardFocus();
}

// Stores the clamped candidate when it differs from the held value; true when it did.
bool storeIfChanged (float& value, float candidate, float lowest, float highest)
{
    // The clamp below cannot stop a NaN, because comparisons with it are false, so it is turned
    // away here. An infinity is dropped as well rather than pinned to an end of the range.
    if (! std::isfinite (candidate))
        return false;
    candidate = juce::jlimit (lowest, highest, candidate);
    // Compared after the clamp, so pushing against an end counts as no change: at 1.0 an up key
    // asks for 1.05, which is cut back to 1.0 and reports nothing.
    if (approximatelyEqual (value, candidate))
        return false;
    value = candidate;
    return true;
}

// Up and down step the value, space and return reset it; other keys are not ours.
std::optional<float> keyTarget (const juce::KeyPress& key, float value)
{
    // The target may lie outside the range, for example 0.98 + 0.05 = 1.03; applyValue clamps it
    // later.
    if (key.isKeyCode (juce::KeyPress::upKey))
        return value + keyStep;
    if (key.isKeyCode (juce::KeyPress::downKey))
        return value - keyStep;
    if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
        return 0.0f;
    return std::nullopt;
}

// 0 at the bottom row, 1 at the top row.
float unipolarAt (float y, int height, float fallback)
{
    // One row or none would divide by zero below. The callers pass their held value as fallback,
    // so such a press changes nothing.
    if (height <= 1)
        return fallback;
    // The last pixel row is height - 1, which makes both ends reachable: at height 96, y = 0 gives
    // 1, y = 19 gives 0.8 and y = 95 gives 0. A drag beyond the edges is held at the nearer end.
    return juce::jlimit (0.0f, 1.0f, 1.0f - y / (float) (height - 1));
}

juce::String percentText (float value, bool signedText)
{
    // The sign is decided on the rounded number, so 0.004 reads "0" and not "+0". A minus comes
    // from the number itself.
    const auto n = juce::roundToInt (value * 100.0f);
    return (signedText && n > 0 ? "+" : "") + juce::String (n);
}

float valueStripHeight (juce::Rectangle<float> b)
{
    return (float) juce::roundToInt (juce::jmin (b.getHeight(), stripHeight));
}

void paintFrame (juce::Graphics& g, juce::Rectangle<float> b, bool focused, const juce::String& valueText, bool dragging)
{
    g.setColour (themeColour (ColourRole::surfacePanel));
    g.fillRoundedRectangle (b, corner);

    const auto stroke = focused ? 2.0f : 1.0f;
    g.setColour (themeColour (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
    // The stroke is centred on its path, so the half-pixel inset puts a one-pixel line fully on
    // the edge pixels instead of losing half of it outside the bounds.
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), corner, stroke);

    const auto t = valueStripHeight (b);
    drawStyledText (g, TextStyle::caption, valueText, juce::Rectangle<float> (b.getX(), b.getY(), b.getWidth(), t).toNearestInt(),
                    themeColour (dragging ? ColourRole::textPrimary : ColourRole::textMuted), juce::Justification::centred);
}

void paintCaption (juce::Graphics& g, juce::Rectangle<float> b, const juce::String& caption, bool hovered)
{
    const auto h = juce::jmin (b.getHeight(), stripHeight);
    drawStyledText (g, TextStyle::button, caption,
                    juce::Rectangle<float> (b.getX(), b.getBottom() - h, b.getWidth(), h).toNearestInt(),
                    themeColour (hovered ? ColourRole::textPrimary : ColourRole::textMuted), juce::Justification::centred);
}

// The vertical track of the slider and the wheel, between the value text and the caption.
juce::Rectangle<float> trackBounds (juce::Rectangle<float> b)
{
    const auto t = valueStripHeight (b);
    // At height 96 the strip t is 22, free is 96 - 22 - 8 = 66 and T is 66 - 22 = 44. The track
    // then runs from y = 26 to 70, four pixels clear of the value text and of the caption, which
    // starts at 74. In a very low control T falls to 0, not below.
    const auto free = juce::jmax (b.getHeight() - t - 8.0f, 0.0f);
    const auto T = free - juce::jmin (free, stripHeight);
    return { b.getX() + 11.0f, b.getY() + t + 4.0f, juce::jmax (b.getWidth() - 22.0f, 0.0f), T };
}

void paintTrack (juce::Graphics& g, juce::Rectangle<float> track)
{
    g.setColour (themeColour (ColourRole::borderSubtle).withAlpha (0.45f));
    g.fillRoundedRectangle (track, corner);
}
} // namespace

//==============================================================================
PerformanceControl::PerformanceControl (juce::String defaultCaption, float lowestValue, float highestValue,
                                        bool springsBackOnRelease)
    : lowest (lowestValue), highest (highestValue), springsBack (springsBackOnRelease), caption (std::move (defaultCaption))
{
    setWantsKeyboardFocus (true);
}

void PerformanceControl::setCaption (const juce::String& newCaption)
{
    caption = newCaption;
    // This replaces the title set in the subclass constructor, which stands until the first call.
    setTitle (newCaption);
    setHelpText (newCaption);
    repaint();
}

void PerformanceControl::setValueFormatter (std::function<juce::String (float)> formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

void PerformanceControl::setValue (float newValue, bool notify)
{
    applyValue (newValue, notify);
}

void PerformanceControl::applyValue (float candidate, bool notify)
{
    if (! storeIfChanged (value, candidate, lowest, highest))
        return;
    // The value is already stored here, so a callback that reads getValue sees the new one. An
    // unchanged value has returned above and neither repaints nor notifies.
    repaint();
    if (notify && onValueChange)
        onValueChange (value);
}

juce::String PerformanceControl::valueText() const
{
    // A range that reaches below zero shows a plus sign: 0.25 reads "+25" on the wheel and "25" on
    // the slider or the pad.
    return valueFormatter ? valueFormatter (value) : percentText (value, lowest < 0.0f);
}

void PerformanceControl::mouseDown (const juce::MouseEvent& e)
{
    takeFocus (*this);
    // The start callback comes before the first value, so a listener can open its gesture before
    // changes arrive.
    if (onGestureStart)
        onGestureStart();
    dragging = true;
    applyValue (valueAt (e), true);
}

void PerformanceControl::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        applyValue (valueAt (e), true);
}

void PerformanceControl::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    // The return to 0 is sent before the end callback and so still belongs to the gesture. If the
    // value is already 0, no value change is reported.
    if (springsBack)
        applyValue (0.0f, true);
    dragging = false;
    if (onGestureEnd)
        onGestureEnd();
    // Needed even when the value stayed the same: applyValue then skips its repaint, but the
    // dragging colours still have to go.
    repaint();
}

void PerformanceControl::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PerformanceControl::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

bool PerformanceControl::keyPressed (const juce::KeyPress& key)
{
    const auto target = keyTarget (key, value);
    // False leaves a foreign key for other components to handle. A step or reset key counts as
    // used even when the value is already at its end.
    if (! target)
        return false;
    applyValue (*target, true);
    return true;
}

//==============================================================================
PerformanceSlider::PerformanceSlider() : PerformanceControl ("MOD", 0.0f, 1.0f, false)
{
    setSize (44, 96);
    setTitle ("Performance slider");
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

float PerformanceSlider::valueAt (const juce::MouseEvent& e) const
{
    return unipolarAt ((float) e.y, getHeight(), value);
}

void PerformanceSlider::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintFrame (g, b, hasKeyboardFocus (false), valueText(), dragging);

    const auto track = trackBounds (b);
    paintTrack (g, track);
    // At half value a 44 pixel track gives 22 filled pixels; withTop moves just the upper edge, so
    // the fill grows from the bottom.
    const auto filled = track.getHeight() * value;
    g.setColour (dragging ? themeColour (ColourRole::accentLive) : themeColour (ColourRole::accentDisplay).withAlpha (0.85f));
    g.fillRoundedRectangle (track.withTop (track.getBottom() - filled), corner);

    paintCaption (g, b, getCaption(), hovered);
}

//==============================================================================
PerformanceWheel::PerformanceWheel() : PerformanceControl ("PITCH", -1.0f, 1.0f, true)
{
    setSize (44, 96);
    setTitle ("Performance wheel");
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

float PerformanceWheel::valueAt (const juce::MouseEvent& e) const
{
    const auto h = getHeight();
    if (h <= 1)
        return 0.0f;
    // Twice the slope of the slider, from 1 at the top row to -1 at the bottom. At height 96 the
    // centre falls between rows 47 and 48, which give about +0.01 and -0.01; the exact 0 comes
    // from the release, a reset key or a double-click.
    return juce::jlimit (-1.0f, 1.0f, 1.0f - 2.0f * (float) e.y / (float) (h - 1));
}

void PerformanceWheel::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintFrame (g, b, hasKeyboardFocus (false), valueText(), dragging);

    const auto track = trackBounds (b);
    paintTrack (g, track);

    const auto m = track.getY() + track.getHeight() / 2.0f;
    g.setColour (themeColour (ColourRole::textMuted).withAlpha (0.65f));
    g.fillRect (b.getX() + 7.0f, m - 0.5f, track.getWidth() + 8.0f, 1.0f);

    // v is the handle's centre line: with a track from 26 to 70, m is 48 and a value of 0.5 puts v
    // at 37.
    const auto v = m - track.getHeight() * value / 2.0f;
    g.setColour (dragging ? themeColour (ColourRole::accentPrimary).withAlpha (0.55f) : themeColour (ColourRole::accentDisplay).withAlpha (0.32f));
    // v lies above m for positive values and below it for negative ones; the smaller y and the
    // absolute distance keep the height from going negative.
    g.fillRoundedRectangle (track.getX(), juce::jmin (m, v), track.getWidth(), std::abs (m - v), corner);

    g.setColour (themeColour (dragging ? ColourRole::accentLive : ColourRole::accentDisplay));
    // The handle reaches four pixels past v on both sides, which is the gap trackBounds leaves, so
    // at full deflection it just touches the text strips.
    g.fillRoundedRectangle (b.getX() + 5.0f, v - 4.0f, track.getWidth() + 12.0f, 8.0f, corner);

    paintCaption (g, b, getCaption(), hovered);
}

//==============================================================================
PressurePad::PressurePad() : PerformanceControl ("PRESS", 0.0f, 1.0f, true)
{
    setSize (96, 96);
    setTitle ("Pressure pad");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

float PressurePad::valueAt (const juce::MouseEvent& e) const
{
    // The sub-pixel position, cut to whole pixels toward zero: a press just above the top edge
    // still reads as the top row.
    return unipolarAt ((float) static_cast<int> (e.position.y), getHeight(), value);
}

void PressurePad::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintFrame (g, b, hasKeyboardFocus (false), valueText(), dragging);

    g.setColour (themeColour (ColourRole::accentSecondary).withAlpha (0.35f));
    g.drawRoundedRectangle (b.getX() + 3.5f, b.getY() + 3.5f, juce::jmax (0.0f, b.getWidth() - 7.0f),
                            juce::jmax (0.0f, b.getHeight() - 7.0f), corner, 1.0f);

    const auto t = valueStripHeight (b);
    const auto W = juce::jmax (b.getWidth() - 16.0f, 0.0f);
    const auto free = juce::jmax (b.getHeight() - t - 4.0f, 0.0f);
    // At height 96 free is 70 and H is 48, so the area runs from y = 24 to 72.
    const auto H = free - juce::jmin (free, stripHeight);
    const juce::Rectangle<float> area (b.getX() + 8.0f, b.getY() + t + 2.0f, W, H);

    g.setColour (themeColour (ColourRole::borderSubtle).withAlpha (0.35f));
    g.fillRect (area.getX(), area.getCentreY() - 0.5f, W, 1.0f);
    g.fillRect (area.getCentreX() - 0.5f, area.getY(), 1.0f, H);

    if (value > 0.0f)
    {
        // The fill keeps three pixels clear of the area's edges: H = 48 gives D = 42 and a bottom
        // at 69, and a value of 0.5 fills the 21 pixels above it.
        const auto D = juce::jmax (H - 6.0f, 0.0f);
        const auto bottom = area.getY() + 3.0f + D;
        g.setColour (themeColour (ColourRole::accentSecondary).withAlpha (dragging ? 0.34f : 0.22f));
        g.fillRoundedRectangle (b.getX() + 11.0f, bottom - value * D, juce::jmax (W - 6.0f, 0.0f), value * D, corner);
    }

    // The dot grows with the pressure, from radius 6 at rest through 14 at half to 22 at full.
    const auto r = value * 16.0f + 6.0f;
    const auto cx = area.getX() + W / 2.0f, cy = area.getY() + H * (1.0f - value);
    g.setColour (themeColour (dragging ? ColourRole::accentLive : ColourRole::accentSecondary));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Painted last because the resting dot is centred on the area's lower edge and reaches into
    // the caption strip.
    paintCaption (g, b, getCaption(), hovered);
}
} // namespace varrin::widgets
