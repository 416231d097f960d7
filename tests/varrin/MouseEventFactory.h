/*
 * Builds mouse events in code and calls a component's handlers with them directly, so JUCE's own
 * dispatch and hit testing take no part. Pointer stores the modifiers of the last press and reuses
 * them for the drags and the release that follow. Its methods return the Pointer itself, so a
 * gesture reads as one chain of down, drag and up.
 */
#pragma once

// Mouse events made by hand, for driving a widget's handlers headless (no window, no peer).

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::test
{
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // The press position and time equal the current ones, so a handler sees a drag distance of
    // zero and must remember the press point itself.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now,
                             clicks, false);
}

inline juce::MouseEvent mouseEventAt (juce::Component& c, float x, float y,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return mouseEventAt (c, { x, y }, mods);
}

// A press, drags and a release delivered straight to one component's handlers.
class Pointer
{
public:
    explicit Pointer (juce::Component& target) : c (target) {}

    Pointer& down (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        held = mods;
        c.mouseDown (mouseEventAt (c, x, y, mods));
        return *this;
    }
    Pointer& drag (float x, float y)
    {
        // Without an earlier down, held is empty and the drag carries no button.
        c.mouseDrag (mouseEventAt (c, x, y, held));
        return *this;
    }
    Pointer& up (float x, float y)
    {
        // Drops the button flags but keeps keys such as shift from the press.
        c.mouseUp (mouseEventAt (c, x, y, held.withoutMouseButtons()));
        return *this;
    }
    Pointer& move (float x, float y)
    {
        c.mouseMove (mouseEventAt (c, x, y, {}));
        return *this;
    }
    Pointer& doubleClick (float x, float y)
    {
        // The braces select the point overload, which takes the click count.
        c.mouseDoubleClick (mouseEventAt (c, { x, y }, juce::ModifierKeys::leftButtonModifier, 2));
        return *this;
    }
    Pointer& click (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return down (x, y, mods).up (x, y);
    }
    Pointer& wheel (float deltaX, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        c.mouseWheelMove (mouseEventAt (c, 0.0f, 0.0f, {}), details);
        return *this;
    }

private:
    juce::Component& c;
    juce::ModifierKeys held;
};

// The colour of one pixel of what the component paints (children included).
inline juce::Colour pixelAt (juce::Component& c, int x, int y)
{
    // At scale 1 an image pixel is a local coordinate.
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (x, y);
}
} // namespace varrin::test
