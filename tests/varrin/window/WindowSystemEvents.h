#pragma once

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

// Whether the X server shows the window that holds the component now: mapped, and under a window
// manager taken in by it. A manager applies what the program asked of the window in order, so by
// then the window has the size and place the program last gave it.
bool isViewable (const juce::Component& component);
} // namespace varrin::test
