#include "processor/VeskandAudioProcessor.h"

// Programs that test the processor or the engine run without the editor. Giving the factory here
// keeps the editor and the widget library out of them, and out of the sanitizer builds.
juce::AudioProcessorEditor* VeskandAudioProcessor::createEditor() { return nullptr; }
