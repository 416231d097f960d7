#pragma once

// The moment between two of JUCE's own requests to the window system, in which the test acts as
// another program would, on a connection of its own: a window manager destroying a frame, a host
// destroying its window. The window system answers each program in its own time, so between JUCE
// asking which window has the focus and JUCE asking that window's parent, anything may go.

#include <functional>

namespace juce_requests
{
// The next time JUCE asks the window system which window has the keyboard's focus, `meanwhile`
// runs once JUCE has the answer and before its next request. True once it has run.
void betweenTheFocusAndTheNextRequest (std::function<void()> meanwhile);
bool hasRun();

// Until called again with 0, the window system answers JUCE's questions about that window's place in
// the window tree as it answers them for a window that has gone.
void answerAsGone (unsigned long window);
} // namespace juce_requests
