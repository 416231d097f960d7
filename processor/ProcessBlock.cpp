#include "processor/VeskandAudioProcessor.h"

// The audio callback. Until the event handling lands this renders the block in one piece.
void VeskandAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    if (resetPending.exchange (false))
        resetPerformance();
    engine.render (buffer, 0, buffer.getNumSamples());
    engine.processMaster (buffer, getSampleRate());
}

void VeskandAudioProcessor::resetPerformance()
{
    clearHeldNotes();
    holdEnabled.store (false, std::memory_order_relaxed);
    sequencer.settings.patternPlaying.store (false, std::memory_order_relaxed);
    sequencer.resetPlayback();
    engine.reset();
}
