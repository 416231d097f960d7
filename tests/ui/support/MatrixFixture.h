#pragma once

// A real processor with its matrix laid out by hand, for the routing tests: slots are written
// straight into the parameters before the test watches them.

#include "processor/VeskandAudioProcessor.h"
#include "tests/ui/support/HostEdit.h"
#include "ui/matrix/SlotAccess.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace veskand::test
{
// Destination and source ids the tests use, from the processor's choice lists.
namespace dest
{
    constexpr int cutoff = 1, drive = 2, amp = 3, resonance = 14, osc2Detune = 10, osc2DetuneHz = 11;
}
namespace src
{
    constexpr int velocity = 1, key = 2, modwheel = 3, aftertouch = 4, lfo1 = 5, dcw1 = 6, dcw2 = 7, filterEnv = 8, macro1 = 13;
}

// Every slot off with no targets and no macro targets, whatever the init preset holds: each as a
// host's edit.
inline void clearModulation (juce::AudioProcessorValueTreeState& tree)
{
    for (int k = 1; k <= ui::matrix::macroCount; ++k)
        for (int j = 1; j <= ui::matrix::targetsPerSlot; ++j)
        {
            hostSetPlain (tree, ui::matrix::macroTargetDestId (k, j), 0.0f);
            hostSetPlain (tree, ui::matrix::macroTargetDepthId (k, j), 0.0f);
        }
    for (int i = 1; i <= ui::matrix::slotCount; ++i)
    {
        hostSetPlain (tree, ui::matrix::modSourceId (i), 0.0f);
        for (int j = 1; j <= ui::matrix::targetsPerSlot; ++j)
        {
            hostSetPlain (tree, ui::matrix::modTargetDestId (i, j), 0.0f);
            hostSetPlain (tree, ui::matrix::modTargetDepthId (i, j), 0.0f);
        }
    }
}

class MatrixFixture : public ::testing::Test
{
public:
    VeskandAudioProcessor processor;

    void SetUp() override { clearMatrix(); }

    juce::AudioProcessorValueTreeState& tree() { return processor.apvts; }

    // a whole gesture, so a layout change in the middle of a test reads as a host's edit
    void setPlain (const juce::String& id, float value) { hostSetPlain (tree(), id, value); }

    // Slot i: its source and its first targets as (destination, depth); the other targets are left.
    void setSlot (int slot, int source, std::initializer_list<std::pair<int, float>> targets = {})
    {
        setPlain (ui::matrix::modSourceId (slot), (float) source);
        int j = 1;
        for (const auto& [d, depth] : targets)
        {
            setPlain (ui::matrix::modTargetDestId (slot, j), (float) d);
            setPlain (ui::matrix::modTargetDepthId (slot, j), depth);
            ++j;
        }
    }

    // Every slot gets a source other than off, each with one route to the resonance.
    // Slots 1..8 get the sources velocity .. filter env, each with one route to the resonance.
    void fillAllSlots()
    {
        for (int i = 1; i <= ui::matrix::slotCount; ++i)
            setSlot (i, i, { { dest::resonance, 0.2f } });
    }

    void clearMatrix() { clearModulation (tree()); }

    int source (int slot) { return ui::matrix::choiceIndex (tree(), ui::matrix::modSourceId (slot)); }
    int destination (int slot, int target) { return ui::matrix::choiceIndex (tree(), ui::matrix::modTargetDestId (slot, target)); }
    float depth (int slot, int target) { return ui::matrix::parameterValue (tree(), ui::matrix::modTargetDepthId (slot, target)); }
    int mode (int slot) { return ui::matrix::choiceIndex (tree(), ui::matrix::matrixModeId (slot)); }
    int curve (int slot) { return ui::matrix::choiceIndex (tree(), ui::matrix::matrixCurveId (slot)); }

    // The whole matrix as text, to show that an operation changed nothing.
    juce::String snapshot()
    {
        juce::String s;
        for (const auto& id : ui::matrix::matrixParameterIds())
            s << id << "=" << juce::String (tree().getParameter (id)->getValue(), 4) << " ";
        return s;
    }
};
} // namespace veskand::test
