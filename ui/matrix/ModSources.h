#pragma once

// The modulation sources as the editor names and colours them: drag keys, short labels, the
// names of the "Modulate from" menu, and their palette colours (read at call time, so a theme
// change shows at the next call). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace veskand::ui::matrix
{
// 17 entries in source-id order (0 = off); a key is also the drag description of its source.
extern const juce::StringArray ModSourceIds;
extern const juce::StringArray ModSourceShortLabels;

// The source id of a key of the twelve non-macro sources (exact case); 0 for anything else.
int sourceIdForKey (const juce::String& key);
// A source coloured by its id (rings, overlays, routing mode) or by its key (chips, matrix rows).
juce::Colour sourceColour (int sourceId);
juce::Colour sourceColourForKey (const juce::String& key);
// The seven sources a control offers to modulate it; the n-th name (from 1) is source id n.
juce::StringArray menuSourceNames();
// Source name for a message ("LFO 1"): the menu name when there is one, else the short label.
juce::String sourceDisplayName (int sourceId);
} // namespace veskand::ui::matrix
