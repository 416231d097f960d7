#pragma once

// One phase-distortion oscillator card (1 or 2): wave, DCW, level, pitch, pulse width and the
// DCW envelope. Not filled yet: an empty place of its size on its page.

#include "ui/widgets/EmptyPlace.h"

class VeskandAudioProcessor;

namespace veskand::ui::widgets
{
class OscCard : public EmptyPlace
{
public:
    OscCard (VeskandAudioProcessor& processor, int oscillatorNumber)
        : EmptyPlace ("Osc " + juce::String (oscillatorNumber))
    {
        juce::ignoreUnused (processor);
    }
};
} // namespace veskand::ui::widgets
