#pragma once

// Has JUCE handle, once a frame of a window, the window system's events that already wait in the
// program's own queue. Without a compositor the server keeps nothing of a covered window, so what a
// closed menu, alert or dialog uncovers is drawn only when its exposure is handled; on X11 JUCE
// handles events when the server's connection becomes readable, and each of its own round trips
// (closing a window waits for the server) reads what came meanwhile into Xlib's queue, where nothing
// wakes the message loop for it until some later event arrives: seconds of the closed window's
// picture on the screen. Message thread only; does nothing where there is no such queue.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
class QueuedWindowEvents
{
public:
    // Follows the frames of whichever window holds the component.
    explicit QueuedWindowEvents (juce::Component& component);

    // Whether events wait in the queue unhandled (false where there is no queue to look at).
    static bool anyWaiting();

    // Has JUCE handle every event waiting in the queue, as it would had the connection woken it.
    static void handleWaiting();

private:
    juce::VBlankAttachment vBlank;
};
} // namespace varrin::widgets
