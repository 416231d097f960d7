#include "processor/VeskandAudioProcessor.h"

bool VeskandAudioProcessor::isNoteHeld (int note) const
{
    if (note < 0 || note > 127)
        return false;
    return (heldNoteMask[note / 64].load (std::memory_order_relaxed) >> (note % 64)) & 1u;
}

bool VeskandAudioProcessor::isPerformModeActive() const
{
    auto* mode = performValues[2];
    return (mode != nullptr && (int) mode->load (std::memory_order_relaxed) != 0)
        || sequencer.settings.patternPlaying.load (std::memory_order_relaxed);
}

int VeskandAudioProcessor::findParameterIndex (const juce::String& parameterID) const
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (parameterList[i] != nullptr && parameterList[i]->getParameterID() == parameterID)
            return (int) i;
    return -1;
}

void VeskandAudioProcessor::armMidiLearn (const juce::String& parameterID)
{
    armedLearnParameter.store (findParameterIndex (parameterID), std::memory_order_relaxed);
}

void VeskandAudioProcessor::cancelMidiLearn() { armedLearnParameter.store (-1, std::memory_order_relaxed); }

bool VeskandAudioProcessor::isMidiLearnArmed (const juce::String& parameterID) const
{
    const auto index = findParameterIndex (parameterID);
    return index >= 0 && index == armedLearnParameter.load (std::memory_order_relaxed);
}

void VeskandAudioProcessor::timerCallback() {}
