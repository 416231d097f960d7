#pragma once

// Whether a component can really be seen. JUCE's isShowing knows only what JUCE did to its own
// windows: a host that shows a plug-in's window inside one of its own hides that one (the plug-in
// window's close button) without a word to JUCE. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace varrin::widgets
{
bool isOnScreen (const juce::Component& c);
} // namespace varrin::widgets
