#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
}

namespace varrin::test
{
// Handles, on the message thread and in order, every event the X server has sent this program up
// to now: mapping, exposure, focus, and the results of any input that was faked before this call
// (once the faking connection has had its own round trip). Waiting a fixed time instead leaves a
// loaded machine with events still queued when the test looks at their effect.
void handleWindowSystemEvents();

// The X server has done everything this program asked of it up to now (what it drew is on the
// screen); the events that came meanwhile wait in Xlib's queue for the program itself, unhandled,
// as one of JUCE's own round trips leaves them.
void waitForTheServer();

// The window that holds a component as the X server has it now: whether it shows it (mapped, and
// under a window manager taken in by it), and its size and its top-left on the screen, in pixels.
struct ServerWindow
{
    bool viewable = false;
    juce::Rectangle<int> bounds;
};
ServerWindow serverWindowOf (const juce::Component& component);
} // namespace varrin::test
