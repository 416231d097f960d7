#include "processor/VeskandAudioProcessor.h"

// Refreshes the sequencer's settings from the parameters once per block (audio thread).
void VeskandAudioProcessor::updateSequencerSettings() {}
