#pragma once

// A window of the program made inside a host's window (a plug-in's editor on Linux) shares the
// keyboard with the host. The window system sends a key to the window that has its focus: the
// editor's, once a click has given it the keys, and the host never hears of it. So a key the editor
// does not use goes on to the host's window, where the host's own keys (its transport, its save)
// act. The host in turn sends on the keys it does not use while its own window has the focus; such
// a key the editor does not use either ends here, or it would go round between the two.
// Message thread only. Elsewhere than on X11 these do nothing.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets::host_window_keys
{
// Starts noting, for every key the window system delivers to the program, where it came from.
// Once per process is enough; later calls do nothing.
void watch();

// Where the key being handled now came from.
enum class Source
{
    unknown,      // not from the window system (a program's own call), or not on X11
    windowSystem, // typed: the window had the keyboard's focus, or the pointer was over it
    anotherWindow // sent on by another program, a host's window passing on a key it did not use
};
Source sourceOfKeyBeingHandled();

// The host's window around the window that shows c, or 0 when that window is a window of its own
// on the desktop (with or without a window manager's frame around it).
unsigned long hostWindowAround (const juce::Component& c);

// True when the keyboard's focus is on a window of the host's around the window that shows c (the
// host's own window, not the one showing c and not another program's).
bool hostHasTheFocusAround (const juce::Component& c);

// Sends the key being handled, as the window system delivered it, to the host's window around
// the window that shows c: its press. False when there is none, or when the key did not come from
// the window system. The key stays down in the host until releaseKeysLetGo finds it let go.
bool passKeyToHost (const juce::Component& c);

// Sends the host the release of every key passed on to it that is up on the keyboard now (every
// one, when allNow): a held key reaches the host as a host's own window hears it, its repeats as
// presses and one release at the end. True when none is down in the host any more.
bool releaseKeysLetGo (bool allNow = false);
} // namespace varrin::widgets::host_window_keys
