#include "processor/VeskandAudioProcessor.h"

// Programs built on the recording engine run without an editor. Giving the factory here keeps the
// editor, which is compiled against the real engine, out of these programs altogether.
juce::AudioProcessorEditor* VeskandAudioProcessor::createEditor() { return nullptr; }
