#pragma once

#include "dsp/MacroValueSource.h"
#include "dsp/ModulationMonitor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The whole sound engine as the processor sees it: notes in, audio added into the caller's
// buffer, the master rack and the output meter. Every call but construction, binding and
// prepare runs on the audio thread.
namespace veskand::dsp
{
class SynthEngine
{
public:
    SynthEngine (juce::AudioProcessorValueTreeState& apvts, MacroValueSource& macros);

    void bindFxParameters (juce::AudioProcessorValueTreeState& apvts);
    void prepare (double sampleRate, int maxBlockSize);
    void reset();

    void noteOn (int note, float velocity, bool legato);
    void noteOff();
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    float processMaster (juce::AudioBuffer<float>& buffer, double sampleRate);

    int getLatencySamples() const;
    void setModWheel (float value);
    void setAftertouch (float value);
    void setPitchBend (int value);
    void setTempoBpm (float bpm);
    int getCurrentNote() const;
    float getOutputLevelDb() const;
    const ModulationMonitor& getModulationMonitor() const;

private:
    ModulationMonitor monitor;
    int currentNote = -1;
    std::atomic<float> outputLevelDb { -120.0f };
};
} // namespace veskand::dsp
