/*
 * Maps pointer positions to parameter values, leaving the opening and closing of the host gesture
 * to ParameterGesture.
 */
#include "varrin/apvts/ParamDragHelper.h"

#include <cmath>

namespace varrin::apvts
{
void ParamDragHelper::beginDrag (juce::Point<int> position)
{
    // Closes a drag that is still open before a new one starts.
    endDrag();
    if (parameter == nullptr)
        return;
    dragStart = position;
    const auto value = parameter->getValue();
    startValue = std::isfinite (value) ? juce::jlimit (0.0, 1.0, (double) value) : 0.0;
    dragging = true;
}

void ParamDragHelper::dragTo (juce::Point<int> position)
{
    if (! dragging || parameter == nullptr)
        return;
    // Screen y grows downwards, hence the swapped subtraction.
    const auto delta = axis == horizontal ? position.x - dragStart.x : dragStart.y - position.y;
    const auto span = pixelsPerRange > 0.0 ? pixelsPerRange : 1.0;
    // Measured from the start, not the last move: from 0.5, 50 px over 200 gives 0.75.
    const auto value = juce::jlimit (0.0, 1.0, startValue + static_cast<double> (delta) / span);
    gesture.write (parameter, static_cast<float> (value));
}

void ParamDragHelper::endDrag()
{
    dragging = false;
    gesture.end();
}

void ParamDragHelper::setPixelsPerRange (double pixels)
{
    pixelsPerRange = pixels > 0.0 ? pixels : 1.0;
}
} // namespace varrin::apvts
