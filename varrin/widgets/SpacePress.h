#pragma once

// Space presses the focused button, toggle, tab, dropdown or chip as Return does: once a press of
// the key, however long it is held. One listener serves every control. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
// From now on Space, without Ctrl, Alt or Command, does what Return does while the control itself
// has the keys; held, it does nothing more. Calling it again changes nothing.
void pressWithSpace (juce::Component& control);
} // namespace varrin::widgets
