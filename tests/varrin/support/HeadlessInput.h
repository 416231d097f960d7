#pragma once

// Driving a widget without a window: mouse events made by hand and delivered straight to its
// handlers, and one paint into an image (which also lays out what a paint measures).

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace varrin::test
{
inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline juce::ModifierKeys with (juce::ModifierKeys base, int flags) { return base.withFlags (flags); }

// A mouse event as the component would receive it; downAt defaults to the position itself.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
                                    int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f }, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    if (downAt.x < 0.0f)
        downAt = position;
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             downAt,
             now,
             clicks,
             dragged };
}

// A press at from, drags through the points, release at the last one.
template <typename C>
void dragThrough (C& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> points,
                  juce::ModifierKeys mods = left)
{
    c.mouseDown (mouseEvent (c, from, mods));
    auto last = from;
    for (const auto p : points)
    {
        c.mouseDrag (mouseEvent (c, p, mods, 1, from, true));
        last = p;
    }
    c.mouseUp (mouseEvent (c, last, mods.withoutMouseButtons(), 1, from, true));
}

// A press, drags and a release delivered straight to one component's handlers.
class Pointer
{
public:
    explicit Pointer (juce::Component& target) : c (target) {}

    Pointer& down (float x, float y, juce::ModifierKeys mods = left)
    {
        held = mods;
        c.mouseDown (mouseEvent (c, { x, y }, mods));
        return *this;
    }
    Pointer& drag (float x, float y)
    {
        c.mouseDrag (mouseEvent (c, { x, y }, held));
        return *this;
    }
    Pointer& up (float x, float y)
    {
        c.mouseUp (mouseEvent (c, { x, y }, held.withoutMouseButtons()));
        return *this;
    }
    Pointer& move (float x, float y)
    {
        c.mouseMove (mouseEvent (c, { x, y }));
        return *this;
    }
    Pointer& doubleClick (float x, float y)
    {
        c.mouseDoubleClick (mouseEvent (c, { x, y }, left, 2));
        return *this;
    }
    Pointer& click (float x, float y, juce::ModifierKeys mods = left) { return down (x, y, mods).up (x, y); }
    Pointer& wheel (float deltaX, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        c.mouseWheelMove (mouseEvent (c, { 0.0f, 0.0f }), details);
        return *this;
    }

private:
    juce::Component& c;
    juce::ModifierKeys held;
};

// Paints the component once (children included) into an image, as the screen would.
inline juce::Image paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// The colour of one pixel of what the component paints.
inline juce::Colour pixelAt (juce::Component& c, int x, int y)
{
    return paintOnce (c).getPixelAt (x, y);
}
} // namespace varrin::test
