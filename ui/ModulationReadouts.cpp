/*
 * Turns the modulation matrix and the macro targets into two displays: a count of slots with an
 * audible route, and a signed sum per destination that moves the knobs' rings. The constructor
 * finds the parameters by id once, and both readers then walk those cached tables. An index of 0
 * or below counts as no source or no destination, which is also how a missing parameter reads. The
 * ring update adds up everything by destination number first and visits the knobs afterwards, so
 * two knobs on one destination show the same value.
 */
#include "ui/ModulationReadouts.h"

#include "processor/VeskandAudioProcessor.h"
#include "ui/matrix/SlotAccess.h"
#include "ui/matrix/TargetRegistry.h"
#include "varrin/widgets/Knob.h"

#include <array>

namespace veskand::ui
{
namespace
{
// Size of the per-destination tables below; indices 1 to 63 are used.
constexpr int destinationSlots = 64;
constexpr float audibleDepth = 0.001f;
constexpr float audibleMacro = 0.001f;
constexpr float audibleSum = 0.001f;

// Guards each index into the per-destination tables: a missing parameter (-1), no destination (0)
// and numbers from 64 up are turned away.
bool isRingDestination (int d) { return d >= 1 && d < destinationSlots; }

// Null both for an unknown id and for a parameter that is not a choice; indexOf reads that null as
// -1.
juce::AudioParameterChoice* choiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
}

// -1 for a parameter the state does not have, as a missing choice reads elsewhere in the editor.
int indexOf (const juce::AudioParameterChoice* choice) { return choice != nullptr ? choice->getIndex() : -1; }

float depthOf (const juce::RangedAudioParameter* depth) { return depth != nullptr ? matrix::depthOf (*depth) : 0.0f; }
} // namespace

ModulationReadouts::ModulationReadouts (VeskandAudioProcessor& p) : processor (p)
{
    auto& state = processor.apvts;
    // Ids count slots, macros and targets from 1 while the arrays count from 0, hence the minus
    // one: slot 3, target 2 lands in slotTargets[2][1].
    for (int slot = 1; slot <= slotCount; ++slot)
    {
        slotSources[(size_t) slot - 1] = choiceParameter (state, matrix::modSourceId (slot));
        for (int target = 1; target <= targetCount; ++target)
            slotTargets[(size_t) slot - 1][(size_t) target - 1] = { choiceParameter (state, matrix::modTargetDestId (slot, target)),
                                                                     state.getParameter (matrix::modTargetDepthId (slot, target)) };
    }
    for (int macro = 1; macro <= macroCount; ++macro)
        for (int target = 1; target <= targetCount; ++target)
            macroTargets[(size_t) macro - 1][(size_t) target - 1] = { choiceParameter (state, matrix::macroTargetDestId (macro, target)),
                                                                       state.getParameter (matrix::macroTargetDepthId (macro, target)) };
}

int ModulationReadouts::countActiveRoutes() const
{
    int count = 0;
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (indexOf (slotSources[(size_t) slot]) <= 0)
            continue;
        for (const auto& target : slotTargets[(size_t) slot])
        {
            // The sign does not matter: a depth of -0.5 counts as much as 0.5.
            if (indexOf (target.destination) >= 1 && std::abs (depthOf (target.depth)) > audibleDepth)
            {
                // One audible target is enough. Leaving the loop here keeps a slot with several
                // from being counted twice.
                ++count;
                break;
            }
        }
    }
    return count;
}

void ModulationReadouts::updateModulationRings (matrix::TargetRegistry& registry) const
{
    registry.compactKnobs();

    std::array<float, destinationSlots> sum {};
    // destinations a slot with a source names, whatever its depth: those knobs are routed
    std::array<bool, destinationSlots> slotRouted {};
    const auto& monitor = processor.engine.getModulationMonitor();
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (indexOf (slotSources[(size_t) slot]) <= 0)
            continue;
        // Relaxed order is enough, as each output is a single number for display and no other data
        // is read on the strength of it.
        const auto output = monitor.slotOutputs[(size_t) slot].load (std::memory_order_relaxed);
        for (const auto& target : slotTargets[(size_t) slot])
            if (const auto d = indexOf (target.destination); isRingDestination (d))
            {
                sum[(size_t) d] += output;
                slotRouted[(size_t) d] = true;
            }
    }

    // destinations any macro target names, whatever the macro's value: those knobs are routed
    std::array<bool, destinationSlots> macroRouted {};
    for (int macro = 0; macro < macroCount; ++macro)
    {
        const auto value = processor.getMacroValue (macro);
        for (const auto& target : macroTargets[(size_t) macro])
        {
            const auto d = indexOf (target.destination);
            if (! isRingDestination (d))
                continue;
            // Set before the value is tested, so a knob keeps its routed flag while the macro
            // rests at zero.
            macroRouted[(size_t) d] = true;
            if (std::abs (value) > audibleMacro)
                sum[(size_t) d] += depthOf (target.depth) * value;
        }
    }

    registry.forEachLiveKnob ([&] (juce::Component& control, int destination)
    {
        auto* knob = dynamic_cast<varrin::widgets::Knob*> (&control);
        if (knob == nullptr)
            return;
        // A knob whose destination is out of range gets 0, which centres its marker, and its flag
        // is cleared.
        const auto t = isRingDestination (destination) ? sum[(size_t) destination] : 0.0f;
        const auto routed = isRingDestination (destination) && (slotRouted[(size_t) destination] || macroRouted[(size_t) destination]);
        const auto modulated = std::abs (t) > audibleSum || routed;
        knob->setModulated (modulated);
        // Maps a sum of -1 to 1 onto 0 to 1 with no modulation in the middle: 0.5 gives 0.75, and
        // 1.4 is clipped to 1.
        knob->setModulationPosition (juce::jlimit (0.0, 1.0, 0.5 + 0.5 * (double) t));
    });
}
} // namespace veskand::ui
