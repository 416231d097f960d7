#include "processor/VeskandAudioProcessor.h"

// Saving and restoring the whole instrument. This first form carries the parameters only.
void VeskandAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = apvts.copyState();
    writeStateVersion (tree);
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeskandAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;
    loadingState.store (true);
    apvts.replaceState (tree);
    loadingState.store (false);
    undoManager.clearUndoHistory();
    resetPending.store (true);
}

void VeskandAudioProcessor::writeStateVersion (juce::ValueTree& tree) { tree.setProperty ("veskandStateVersion", 2, nullptr); }
