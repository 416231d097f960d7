#pragma once

// The processor over the recording engine, driven block by block the way a host drives it.
// Programs made with veskand_add_engine_double_suite share this one definition of the private
// access class, so every test file of such a program includes this header instead of its own.
#include "dsp/voice/SynthEngine.h"
#include "processor/VeskandAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

class VeskandProcessorTestAccess
{
public:
    static PerformSequencer& sequencer (VeskandAudioProcessor& p) { return p.sequencer; }

    static std::vector<HeldNote> heldNotes (const VeskandAudioProcessor& p)
    {
        return { p.heldNotes, p.heldNotes + p.heldNoteCount };
    }

    static void noteOn (VeskandAudioProcessor& p, int note, float velocity) { p.handleNoteOn (note, velocity); }
    static void noteOff (VeskandAudioProcessor& p, int note) { p.handleNoteOff (note); }

    static void renderWithEvents (VeskandAudioProcessor& p, juce::AudioBuffer<float>& buffer,
                                  const std::vector<SequencerEvent>& events, const juce::MidiBuffer& midi)
    {
        p.renderWithEvents (buffer.getNumSamples(), events.data(), (int) events.size(), midi, buffer);
    }

    static void setMacroState (VeskandAudioProcessor& p, int index, float value, bool touched)
    {
        p.macroValues[index].store (value);
        p.macroTouched[index].store (touched);
    }

    static void requestReset (VeskandAudioProcessor& p) { p.resetPending.store (true); }
};

namespace veskand::test
{
using veskand::dsp::EngineCall;
using Kind = veskand::dsp::EngineCall::Kind;

// A play head that reports whatever position the test gives it (none by default).
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

class RecordingProcessor
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int maxBlock = 1024;

    RecordingProcessor()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, maxBlock); // as a host does before preparing
        processor.prepareToPlay (sampleRate, maxBlock);
        engine().clearCalls();
    }

    veskand::dsp::SynthEngine& engine() { return processor.engine; }

    // One host block; the engine's record keeps only this block's calls.
    void runBlock (int numSamples, juce::MidiBuffer midi = {})
    {
        engine().clearCalls();
        juce::AudioBuffer<float> buffer (2, numSamples);
        processor.processBlock (buffer, midi);
    }

    // One block while the host bypasses the instrument.
    void runBypassedBlock (int numSamples, juce::MidiBuffer midi = {})
    {
        engine().clearCalls();
        juce::AudioBuffer<float> buffer (2, numSamples);
        processor.processBlockBypassed (buffer, midi);
    }

    std::vector<EngineCall> calls (Kind kind) const { return processor.engine.callsOf (kind); }

    // The calls of the last block that play or stop notes, in order.
    std::vector<EngineCall> noteCalls() const
    {
        std::vector<EngineCall> result;
        for (const auto& call : processor.engine.calls())
            if (call.kind == Kind::NoteOn || call.kind == Kind::NoteOff || call.kind == Kind::Reset)
                result.push_back (call);
        return result;
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    VeskandAudioProcessor processor;
};

inline juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : events)
        midi.addEvent (message, position);
    return midi;
}
} // namespace veskand::test
