#pragma once

// What a macro moves in the sound: its targets in the macro target parameters, the store the
// engine plays. The processor's macro slots also keep a destination and a depth for each macro;
// they are saved and loaded with the sound but move nothing, so the editor shows these routes
// instead. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

class VeskandAudioProcessor;

namespace veskand::ui::matrix
{
struct MacroRoute
{
    int target = 0;      // 1..8
    int destination = 0; // a modulation destination id, above 0
    float depth = 0.0f;  // -1..1, never silent
};

// The targets of macro k (0..3) that move something, in target order: a destination set and a
// depth that is not silent.
std::vector<MacroRoute> macroRoutes (juce::AudioProcessorValueTreeState& state, int macro);

// The same for views that ask every tick: the macro target parameters are looked up once, when
// it is made; the state must outlive it.
class MacroRouteParameters
{
public:
    explicit MacroRouteParameters (juce::AudioProcessorValueTreeState& state);

    std::vector<MacroRoute> routes (int macro) const;
    // Whether macro k moves anything, without building the list.
    bool hasRoutes (int macro) const;

private:
    struct Target
    {
        juce::AudioParameterChoice* destination = nullptr;
        juce::RangedAudioParameter* depth = nullptr;
    };
    static constexpr int targetCount = 8;
    static MacroRoute routeOf (const Target& target, int number);

    std::array<std::array<Target, targetCount>, 4> targets {};
};

// The source id of macro k (0..3) in the modulation source list.
int macroSourceId (int macro);

// The destination's choice text ("cutoff"); empty for off and ids outside the list.
juce::String destinationName (int destination);
} // namespace veskand::ui::matrix
