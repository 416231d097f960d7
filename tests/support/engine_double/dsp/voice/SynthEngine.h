#pragma once

#include "dsp/voice/ControllerChange.h"
#include "dsp/voice/MacroValueSource.h"
#include "dsp/modulation/ModulationMonitor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A recording stand-in for the engine: the same public interface as the real one, so the processor
// compiles against it unchanged when this folder comes first on a test program's include path.
// Every call is kept in order with the number of samples the block had rendered before it, which
// is the sample offset at which a note or a setter took effect.
namespace veskand::dsp
{
struct EngineCall
{
    enum class Kind
    {
        Prepare,
        Reset,
        NoteOn,
        NoteOff,
        Render,
        ProcessMaster,
        ModWheel,
        Aftertouch,
        PitchBend,
        Tempo
    };

    Kind kind = Kind::Reset;
    int offset = 0;       // samples rendered in the current block before this call
    int note = -1;        // NoteOn
    float velocity = 0.0f;
    bool legato = false;
    int start = 0;        // Render
    int count = 0;        // Render, ProcessMaster: the buffer's length
    int intValue = 0;     // PitchBend
    float value = 0.0f;   // ModWheel, Aftertouch, Tempo
};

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
    // recorded as the render cut at each change with the setter called there
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const ControllerChange* changes,
                 int numChanges);
    float processMaster (juce::AudioBuffer<float>& buffer, double sampleRate);

    int getLatencySamples() const;
    void setModWheel (float value);
    void setAftertouch (float value);
    void setPitchBend (int value);
    void setTempoBpm (float bpm);
    int getCurrentNote() const;
    float getOutputLevelDb() const;
    const ModulationMonitor& getModulationMonitor() const;

    // ---- recording
    const std::vector<EngineCall>& calls() const { return recorded; }
    std::vector<EngineCall> callsOf (EngineCall::Kind kind) const;
    void clearCalls();

private:
    void record (EngineCall call);

    ModulationMonitor monitor;
    std::vector<EngineCall> recorded;
    int renderedInBlock = 0;
    int currentNote = -1;
};
} // namespace veskand::dsp
