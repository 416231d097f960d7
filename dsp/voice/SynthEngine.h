#pragma once

#include "dsp/voice/ControllerChange.h"
#include "dsp/voice/MacroValueSource.h"
#include "dsp/effects/MasterFx.h"
#include "dsp/modulation/ModulationMonitor.h"
#include "dsp/voice/MonoVoice.h"
#include "dsp/effects/ScopeRing.h"
#include "dsp/voice/VoiceParameterSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The whole sound engine as the processor sees it: notes in, the voice added into the caller's
// buffer, the master rack and the output meter. Every call but construction, binding, prepare
// and destruction runs on the audio thread; the editor reads only the meter and the monitor.
namespace veskand::dsp
{
class SynthEngine
{
public:
    SynthEngine (juce::AudioProcessorValueTreeState& apvts, MacroValueSource& processor);

    void bindFxParameters (juce::AudioProcessorValueTreeState& apvts);
    void prepare (double sampleRate, int maxBlockSize);
    void reset();

    void noteOn (int note, float velocity, bool legato);
    void noteOff();
    // Adds the voice into [startSample, startSample + numSamples) of channels 0 and 1.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    // The same, with the wheel and pressure changes that land inside the range (samples in
    // (startSample, startSample + numSamples), in order): each takes effect at its sample as if the
    // render had been cut there and the setter called.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const ControllerChange* changes,
                 int numChanges);
    // The master rack over the whole block, then the scope and the meter; returns the level in dB.
    float processMaster (juce::AudioBuffer<float>& buffer, double sampleRate);

    int getLatencySamples() const;
    void setModWheel (float value);
    void setAftertouch (float value);
    void setPitchBend (int value);
    void setTempoBpm (float bpm);
    int getCurrentNote() const;
    float getOutputLevelDb() const;
    const ModulationMonitor& getModulationMonitor() const;

    // Read-only views for tests and tools.
    const MonoVoice& getVoice() const noexcept { return voice; }
    const ScopeRing& getScope() const noexcept { return scope; }

private:
    void updateMeter (const juce::AudioBuffer<float>& buffer, double sampleRate);

    ApvtsVoiceParameterSource parameterSource;
    MonoVoice voice;
    MasterFx masterFx;
    ScopeRing scope;
    std::atomic<float> outputLevelDb { -120.0f };
};
} // namespace veskand::dsp
