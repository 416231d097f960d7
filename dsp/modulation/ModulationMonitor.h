#pragma once

#include "dsp/modulation/ModulationTypes.h"

#include <atomic>

// The live modulation values of the latest rendered sample, which the voice hands over after every
// chunk it renders and the editor's timer reads for its modulation rings. Relaxed atomics: the
// reader may mix samples but never waits or tears a value.
namespace veskand::dsp
{
struct ModulationMonitor
{
    std::atomic<float> sourceValues[numModSources] {};
    std::atomic<float> slotOutputs[numMatrixSlots] {};
    std::atomic<float> filterEnvelopeValue { 0.0f };

    void clear() noexcept
    {
        for (auto& v : sourceValues) v.store (0.0f, std::memory_order_relaxed);
        for (auto& v : slotOutputs) v.store (0.0f, std::memory_order_relaxed);
        filterEnvelopeValue.store (0.0f, std::memory_order_relaxed);
    }
};
} // namespace veskand::dsp
