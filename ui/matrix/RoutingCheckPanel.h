#pragma once

// A small panel with the LFO 1 chip and a cutoff knob wired to the real processor, shown at the
// top left of the editor only when the environment variable VESKAND_ROUTING_CHECK is set. The
// plug-in host test drags the chip onto the knob through a host's window to see every parameter
// write arrive inside one begin/end edit pair. Never shown to a musician.

class VeskandAudioProcessor;

namespace juce
{
class Component;
}

namespace veskand::ui::matrix
{
// Adds the panel to the editor when asked for; it goes with the editor.
void addRoutingCheckPanelIfRequested (juce::Component& editor, VeskandAudioProcessor& processor);
} // namespace veskand::ui::matrix
