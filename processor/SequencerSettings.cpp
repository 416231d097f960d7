#include "processor/VeskandAudioProcessor.h"

#include <cmath>

namespace
{
// A parameter's raw value, or the fallback when it is missing or not a finite number.
float rawOr (const std::atomic<float>* raw, float fallback)
{
    if (raw == nullptr)
        return fallback;
    const auto value = raw->load (std::memory_order_relaxed);
    return std::isfinite (value) ? value : fallback;
}

// Choice and stepped values are truncated toward zero; the range guard keeps the cast defined.
int truncatedOr (const std::atomic<float>* raw, int fallback)
{
    return (int) juce::jlimit (-1.0e6f, 1.0e6f, rawOr (raw, (float) fallback));
}
} // namespace

void SequencerSettings::refresh (const RawValues& raw)
{
    performMode = truncatedOr (raw[performModeValue], 0);
    patternSyncDiv = juce::jlimit (0, 6, truncatedOr (raw[patternSyncDivValue], 4));
    arpRate = juce::jlimit (0, 6, truncatedOr (raw[arpRateValue], 4));
    arpMode = truncatedOr (raw[arpModeValue], 0);
    arpOctaves = juce::jlimit (1, 4, truncatedOr (raw[arpOctavesValue], 1));
    arpGate = juce::jlimit (0.05f, 1.0f, rawOr (raw[arpGateValue], 0.5f));
    arpSwing = juce::jlimit (0.0f, 0.75f, rawOr (raw[arpSwingValue], 0.0f));
    holdReleaseMode = truncatedOr (raw[holdReleaseModeValue], 0);
    seqRetrigger = rawOr (raw[seqRetriggerValue], 0.0f) > 0.5f;
    patternRoot = juce::jlimit (0, 127, truncatedOr (raw[patternRootValue], 60));
    keyRoot = ((truncatedOr (raw[keyRootValue], 0) % 12) + 12) % 12;
    scaleMask = (uint16_t) PerformSequencer::getScaleMask (truncatedOr (raw[keyScaleValue], 0));
}

void VeskandAudioProcessor::updateSequencerSettings() { sequencer.settings.refresh (performValues); }
