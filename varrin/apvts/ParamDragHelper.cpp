#include "varrin/apvts/ParamDragHelper.h"

namespace varrin::apvts
{
void ParamDragHelper::beginDrag (juce::Point<int> position)
{
    if (parameter == nullptr)
        return;
    dragStart = position;
    startValue = parameter->getValue();
    dragging = true;
    parameter->beginChangeGesture();
}

void ParamDragHelper::dragTo (juce::Point<int> position)
{
    if (! dragging || parameter == nullptr)
        return;
    const auto delta = axis == horizontal ? position.x - dragStart.x : dragStart.y - position.y;
    const auto span = pixelsPerRange > 0.0 ? pixelsPerRange : 1.0;
    const auto value = juce::jlimit (0.0, 1.0, startValue + static_cast<double> (delta) / span);
    parameter->setValueNotifyingHost (static_cast<float> (value));
}

void ParamDragHelper::endDrag()
{
    if (! dragging)
        return;
    dragging = false;
    if (parameter != nullptr)
        parameter->endChangeGesture();
}

void ParamDragHelper::setPixelsPerRange (double pixels)
{
    pixelsPerRange = pixels > 0.0 ? pixels : 1.0;
}
} // namespace varrin::apvts
