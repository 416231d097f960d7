#pragma once

// What the editor's timer reads of the modulation state 20 times a second: how many matrix slots
// carry an audible route (the footer's Matrix dot), and the live modulation of every wired knob's
// destination (its ring marker and its has-a-route flag). Message thread; the engine's live values
// are read lock-free, nothing is written to parameters. The matrix and macro target parameters are
// looked up once, when the readouts are made.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class VeskandAudioProcessor;

namespace veskand::ui
{
namespace matrix
{
class TargetRegistry;
}

class ModulationReadouts
{
public:
    // The processor must outlive the readouts.
    explicit ModulationReadouts (VeskandAudioProcessor& processor);

    // Slots with a source and at least one target with a destination and a depth above 0.001: 0..8.
    int countActiveRoutes() const;

    // Moves the ring marker of every live knob of an editor's target registry to its destination's
    // live modulation (matrix slot outputs plus macro targets times their macro values). The
    // editor's own registry, never the current one: with two instances' editors open, the current
    // registry is the other editor's.
    void updateModulationRings (matrix::TargetRegistry& registry) const;

    static constexpr int slotCount = 8, targetCount = 8, macroCount = 4;

private:
    struct Target
    {
        juce::AudioParameterChoice* destination = nullptr;
        juce::RangedAudioParameter* depth = nullptr;
    };
    using Targets = std::array<Target, targetCount>;

    VeskandAudioProcessor& processor;
    std::array<juce::AudioParameterChoice*, slotCount> slotSources {};
    std::array<Targets, slotCount> slotTargets {};
    std::array<Targets, macroCount> macroTargets {};
};
} // namespace veskand::ui
