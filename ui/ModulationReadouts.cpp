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
constexpr int slotCount = 8, targetCount = 8, macroCount = 4;
constexpr int destinationSlots = 64;
constexpr float audibleDepth = 0.001f;
constexpr float audibleMacro = 0.001f;
constexpr float audibleSum = 0.001f;

bool isRingDestination (int d) { return d >= 1 && d < destinationSlots; }
} // namespace

int countActiveRoutes (VeskandAudioProcessor& processor)
{
    auto& state = processor.apvts;
    int count = 0;
    for (int slot = 1; slot <= slotCount; ++slot)
    {
        if (matrix::choiceIndex (state, matrix::modSourceId (slot)) <= 0)
            continue;
        for (int target = 1; target <= targetCount; ++target)
        {
            if (matrix::choiceIndex (state, matrix::modTargetDestId (slot, target)) >= 1
                && std::abs (matrix::parameterValue (state, matrix::modTargetDepthId (slot, target))) > audibleDepth)
            {
                ++count;
                break;
            }
        }
    }
    return count;
}

void updateModulationRings (VeskandAudioProcessor& processor, matrix::TargetRegistry& registry)
{
    registry.compactKnobs();
    auto& state = processor.apvts;

    std::array<float, destinationSlots> sum {};
    // destinations a slot with a source names, whatever its depth: those knobs are routed
    std::array<bool, destinationSlots> slotRouted {};
    const auto& monitor = processor.engine.getModulationMonitor();
    for (int slot = 1; slot <= slotCount; ++slot)
    {
        if (matrix::choiceIndex (state, matrix::modSourceId (slot)) <= 0)
            continue;
        const auto output = monitor.slotOutputs[slot - 1].load (std::memory_order_relaxed);
        for (int target = 1; target <= targetCount; ++target)
            if (const auto d = matrix::choiceIndex (state, matrix::modTargetDestId (slot, target)); isRingDestination (d))
            {
                sum[(size_t) d] += output;
                slotRouted[(size_t) d] = true;
            }
    }

    // destinations any macro target names, whatever the macro's value: those knobs are routed
    std::array<bool, destinationSlots> macroRouted {};
    for (int macro = 1; macro <= macroCount; ++macro)
    {
        const auto value = processor.getMacroValue (macro - 1);
        for (int target = 1; target <= targetCount; ++target)
        {
            const auto d = matrix::choiceIndex (state, matrix::macroTargetDestId (macro, target));
            if (! isRingDestination (d))
                continue;
            macroRouted[(size_t) d] = true;
            if (std::abs (value) > audibleMacro)
                sum[(size_t) d] += matrix::parameterValue (state, matrix::macroTargetDepthId (macro, target)) * value;
        }
    }

    registry.forEachLiveKnob ([&] (juce::Component& control, int destination)
    {
        auto* knob = dynamic_cast<varrin::widgets::Knob*> (&control);
        if (knob == nullptr)
            return;
        const auto t = isRingDestination (destination) ? sum[(size_t) destination] : 0.0f;
        const auto routed = isRingDestination (destination) && (slotRouted[(size_t) destination] || macroRouted[(size_t) destination]);
        const auto modulated = std::abs (t) > audibleSum || routed;
        knob->setModulated (modulated);
        knob->setModulationPosition (juce::jlimit (0.0, 1.0, 0.5 + 0.5 * (double) t));
    });
}
} // namespace veskand::ui
