#pragma once

// Pointer events made by hand, so an entry can show a widget hovered, pressed or dragged without
// a window.

#include <juce_gui_basics/juce_gui_basics.h>

namespace gallery
{
inline juce::MouseEvent syntheticMouse (juce::Component& c, float x, float y,
                                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> p (x, y);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

// Lets the animations started while an entry was built land where they end.
inline void finishAnimations()
{
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
}
} // namespace gallery
