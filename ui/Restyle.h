#pragma once

// After a theme change, components that copied a colour at construction take it again: labels,
// text fields and text buttons from the palette role their properties name, section frames from
// their tier.
// Components that read the palette or the library theme when they paint need nothing.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui
{
// One component: a label, a text field, a text button, a section frame (or several of these at once); any
// other component is left as it is.
void restyleComponent (juce::Component& component);

// The root, then every descendant depth first, each before its children, children in order.
void restyleSubtree (juce::Component& root);
} // namespace veskand::ui
