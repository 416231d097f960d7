#pragma once

// Tells the user, next to the control they used, why a modulation route was not made: the matrix
// had no room for it, and nothing was overwritten to make room. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui::matrix
{
// The text shown when there is no room for a route from the source.
juce::String noRoomText (int sourceId);

// Shows the text in a bubble pointing at the anchor, inside the anchor's window, for a few
// seconds or until clicked; a newer notice replaces an older one. Nothing when the anchor sits in
// no window.
void showNoRoomNotice (juce::Component& anchor, int sourceId);

// The notice currently shown in the window the component sits in, or null.
juce::Component* findRouteNotice (juce::Component& anyComponentInWindow);
} // namespace veskand::ui::matrix
