#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The four macros' labels as the editor shows them: a name, the parameter each is labelled with
// and a depth. What a macro moves in the sound is set by its macro{k}Target parameters.
struct MacroSlot
{
    juce::String name;
    juce::String destination; // a parameter id; may be empty
    float depth = 0.0f;       // -1..1
};

inline constexpr int numMacroSlots = 4;

std::array<MacroSlot, numMacroSlots> defaultMacroSlots();
