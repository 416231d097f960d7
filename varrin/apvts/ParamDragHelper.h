#pragma once

// Turns a mouse drag on any component into writes of one host parameter inside one change
// gesture: the normalised value moves by the drag distance over a span in pixels, relative to its
// value when the drag began. The gesture opens at the first move that changes the value and is
// ended by endDrag or, mid-drag, when the record goes away. Message thread only.

#include "varrin/apvts/ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace varrin::apvts
{
struct ParamDragHelper
{
    enum Axis : int32_t
    {
        vertical = 0,   // dragging up raises the value
        horizontal = 1  // dragging right raises it
    };

    juce::RangedAudioParameter* parameter = nullptr; // not owned; null makes every call do nothing
    int32_t axis = vertical;
    double pixelsPerRange = 200.0;                   // drag distance for a full 0..1 sweep
    bool dragging = false;
    juce::Point<int> dragStart;
    double startValue = 0.0;
    ParameterGesture gesture;

    void beginDrag (juce::Point<int> position);
    void dragTo (juce::Point<int> position);
    void endDrag();
    // A span that is not positive makes one pixel a full sweep.
    void setPixelsPerRange (double pixels);
};
} // namespace varrin::apvts
