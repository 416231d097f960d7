/*
 * Tracks the current note and reports a meter level, leaving the audio buffers untouched. prepare
 * goes through reset, so both start from the same state: no note, a cleared monitor and the meter
 * at -120 dB. The getters then read that state without changing it.
 */
#include "dsp/SynthEngine.h"

// A silent engine with the final interface, so that the processor builds and runs before the
// voice exists.
namespace veskand::dsp
{
SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState&, MacroValueSource&) {}

void SynthEngine::bindFxParameters (juce::AudioProcessorValueTreeState&) {}
void SynthEngine::prepare (double, int) { reset(); }

void SynthEngine::reset()
{
    // -1 stands for no note, because 0 is a valid MIDI note number.
    currentNote = -1;
    monitor.clear();
    // Relaxed order is enough for a lone value: no other data is published through it.
    outputLevelDb.store (-120.0f, std::memory_order_relaxed);
}

void SynthEngine::noteOn (int note, float, bool) { currentNote = note; }
// Takes no note number, so it drops whichever note is current: after notes 60 and 64 the result is
// -1, not 60.
void SynthEngine::noteOff() { currentNote = -1; }
void SynthEngine::render (juce::AudioBuffer<float>&, int, int) {}
float SynthEngine::processMaster (juce::AudioBuffer<float>&, double) { return outputLevelDb.load (std::memory_order_relaxed); }
int SynthEngine::getLatencySamples() const { return 0; }
void SynthEngine::setModWheel (float) {}
void SynthEngine::setAftertouch (float) {}
void SynthEngine::setPitchBend (int) {}
void SynthEngine::setTempoBpm (float) {}
int SynthEngine::getCurrentNote() const { return currentNote; }
float SynthEngine::getOutputLevelDb() const { return outputLevelDb.load (std::memory_order_relaxed); }
const ModulationMonitor& SynthEngine::getModulationMonitor() const { return monitor; }
} // namespace veskand::dsp
