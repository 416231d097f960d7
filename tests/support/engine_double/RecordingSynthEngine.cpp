/*
 * Logs the calls made on the engine instead of making sound, and leaves the audio buffers as they
 * are. Notes, setters, renders and the master stage become entries through record, which stamps
 * them with the samples rendered so far in the block. Rendering advances that count and
 * processMaster sets it back to zero, so offsets start afresh only after a block has ended with
 * processMaster.
 */
#include "dsp/voice/SynthEngine.h"

namespace veskand::dsp
{
SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState&, MacroValueSource&)
{
    // room for long scenarios without growing while a block is processed
    recorded.reserve (1 << 16);
}

void SynthEngine::bindFxParameters (juce::AudioProcessorValueTreeState&) {}

void SynthEngine::prepare (double, int) { record ({ EngineCall::Kind::Prepare }); }

void SynthEngine::reset()
{
    currentNote = -1;
    monitor.clear();
    record ({ EngineCall::Kind::Reset });
}

void SynthEngine::noteOn (int note, float velocity, bool legato)
{
    currentNote = note;
    EngineCall call { EngineCall::Kind::NoteOn };
    call.note = note;
    call.velocity = velocity;
    call.legato = legato;
    record (call);
}

void SynthEngine::noteOff()
{
    currentNote = -1;
    record ({ EngineCall::Kind::NoteOff });
}

void SynthEngine::render (juce::AudioBuffer<float>&, int startSample, int numSamples)
{
    EngineCall call { EngineCall::Kind::Render };
    call.start = startSample;
    call.count = numSamples;
    record (call);
    // Added after recording, so a render's own offset is where it begins: in a fresh block,
    // renders of 16 and 48 samples get offsets 0 and 16.
    renderedInBlock += numSamples;
}

// Changes must come in ascending sample order, counted from the buffer's start like startSample.
// For samples 0 to 64 with two changes at 16, it records a render of 16, both setters, then a
// render of 48.
void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const ControllerChange* changes,
                          int numChanges)
{
    auto position = startSample;
    for (int c = 0; c < numChanges; ++c)
    {
        if (changes[c].sample > position)
        {
            render (buffer, position, changes[c].sample - position);
            position = changes[c].sample;
        }
        switch (changes[c].kind)
        {
            case ControllerChange::Kind::pitchBend: setPitchBend ((int) changes[c].value); break;
            case ControllerChange::Kind::modWheel:  setModWheel (changes[c].value); break;
            case ControllerChange::Kind::pressure:  setAftertouch (changes[c].value); break;
        }
    }
    // Recorded even when nothing is left: a change at the very end gives a last render of 0
    // samples.
    render (buffer, position, startSample + numSamples - position);
}

float SynthEngine::processMaster (juce::AudioBuffer<float>& buffer, double)
{
    EngineCall call { EngineCall::Kind::ProcessMaster };
    call.count = buffer.getNumSamples();
    record (call);
    // Cleared after recording, so the master call still carries the block's rendered total as its
    // offset.
    renderedInBlock = 0;
    return -120.0f;
}

int SynthEngine::getLatencySamples() const { return 0; }

void SynthEngine::setModWheel (float value)
{
    EngineCall call { EngineCall::Kind::ModWheel };
    call.value = value;
    record (call);
}

void SynthEngine::setAftertouch (float value)
{
    EngineCall call { EngineCall::Kind::Aftertouch };
    call.value = value;
    record (call);
}

void SynthEngine::setPitchBend (int value)
{
    EngineCall call { EngineCall::Kind::PitchBend };
    call.intValue = value;
    record (call);
}

void SynthEngine::setTempoBpm (float bpm)
{
    EngineCall call { EngineCall::Kind::Tempo };
    call.value = bpm;
    record (call);
}

int SynthEngine::getCurrentNote() const { return currentNote; }
float SynthEngine::getOutputLevelDb() const { return -120.0f; }
const ModulationMonitor& SynthEngine::getModulationMonitor() const { return monitor; }

std::vector<EngineCall> SynthEngine::callsOf (EngineCall::Kind kind) const
{
    std::vector<EngineCall> result;
    for (const auto& call : recorded)
        if (call.kind == kind)
            result.push_back (call);
    return result;
}

// Leaves the sample count alone, so clearing in mid-block does not shift the offsets of later
// calls.
void SynthEngine::clearCalls() { recorded.clear(); }

void SynthEngine::record (EngineCall call)
{
    call.offset = renderedInBlock;
    recorded.push_back (call);
}
} // namespace veskand::dsp
