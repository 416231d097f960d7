#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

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

// Waits until a window manager that has just taken the screen takes in a window mapped now: openbox
// drops what it is asked in the moment it starts, and a window mapped then never shows. A window of
// its own is mapped (again every so often) until it shows; false if it never did while the manager
// ran.
bool waitUntilWindowsAreTakenIn (const std::function<bool()>& managerRuns);

// Asks the window manager to move and size the window that holds a component, as the user does
// through it (a keyboard move, a pager, tiling keys): the _NET_MOVERESIZE_WINDOW request of the
// desktop's conventions, in pixels, the window's own gravity kept.
void askWindowManagerToPlace (const juce::Component& component, juce::Rectangle<int> bounds);
} // namespace varrin::test
