#include "processor/VeskandAudioProcessor.h"

#include <cmath>

// MIDI from the host or a device, the monophonic held-note stack and MIDI learn. The handlers run
// on the audio thread; learned values reach the host and the parameter tree through the timer
// (or, where the timer's thread is not the host's, a thread of ours that it wakes).

namespace
{
uint64_t noteBit (int note) { return uint64_t { 1 } << (note % 64); }
} // namespace

void VeskandAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
        handleNoteOn (message.getNoteNumber(), message.getFloatVelocity());
    else if (message.isNoteOff())
        handleNoteOff (message.getNoteNumber());
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        resetPerformance();
    else if (message.isPitchWheel())
        engine.setPitchBend (message.getPitchWheelValue());
    else if (message.isController())
        handleController (message.getControllerNumber(), (float) message.getControllerValue() / 127.0f);
    else if (message.isChannelPressure())
        engine.setAftertouch ((float) message.getChannelPressureValue() / 127.0f);
}

// A pitch wheel, pressure or mod wheel message that does nothing but move its wheel, as a change the
// engine can take at its sample without cutting the render there. A mod wheel that is learned,
// or that a learn armed now would take, also writes a parameter (read at a render's start): it
// stays a message of its own.
bool VeskandAudioProcessor::asControllerChange (const juce::MidiMessage& message, int sample,
                                                veskand::dsp::ControllerChange& change) const
{
    using Kind = veskand::dsp::ControllerChange::Kind;
    change.sample = sample;
    if (message.isPitchWheel())
    {
        change.kind = Kind::pitchBend;
        change.value = (float) message.getPitchWheelValue();
        return true;
    }
    if (message.isChannelPressure())
    {
        change.kind = Kind::pressure;
        change.value = (float) message.getChannelPressureValue() / 127.0f;
        return true;
    }
    if (message.isController() && message.getControllerNumber() == 1
        && armedLearnParameter.load (std::memory_order_relaxed) < 0 && midiLearnMap[1].load (std::memory_order_relaxed) < 0)
    {
        change.kind = Kind::modWheel;
        change.value = (float) message.getControllerValue() / 127.0f;
        return true;
    }
    return false;
}

// What handleMidiMessage does with the message the change came from.
void VeskandAudioProcessor::applyControllerChange (const veskand::dsp::ControllerChange& change)
{
    using Kind = veskand::dsp::ControllerChange::Kind;
    switch (change.kind)
    {
        case Kind::pitchBend: engine.setPitchBend ((int) change.value); break;
        case Kind::modWheel:  engine.setModWheel (change.value); break;
        case Kind::pressure:  engine.setAftertouch (change.value); break;
    }
}

void VeskandAudioProcessor::handleController (int controller, float value)
{
    if (controller >= 0 && controller < 128)
    {
        // Taking the armed index with one exchange means an arm that the editor makes while this
        // controller is being learned is either used now or stays armed, never lost.
        const auto armed = armedLearnParameter.exchange (-1);
        if (armed >= 0 && armed < (int) parameterList.size())
            midiLearnMap[controller].store (armed, std::memory_order_relaxed);

        const auto p = midiLearnMap[controller].load (std::memory_order_relaxed);
        auto* parameter = p >= 0 && p < (int) parameterList.size() ? parameterList[(size_t) p] : nullptr;
        auto* raw = p >= 0 && p < (int) rawParameterValues.size() ? rawParameterValues[(size_t) p] : nullptr;
        if (parameter != nullptr && raw != nullptr)
        {
            const auto learned = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value));
            raw->store (learned, std::memory_order_relaxed);
            if (pendingLearnValues != nullptr && pendingLearnFlags != nullptr && p < pendingLearnCount)
            {
                pendingLearnValues[(size_t) p].store (parameter->convertTo0to1 (learned), std::memory_order_relaxed);
                pendingLearnFlags[(size_t) p].store (1, std::memory_order_release);
            }
        }
    }

    // The mod wheel keeps working when its controller also drives a learned parameter.
    if (controller == 1)
        engine.setModWheel (value);
}

void VeskandAudioProcessor::handleNoteOn (int note, float velocity)
{
    if (note < 0 || note > 127)
        return;
    velocity = std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;

    const auto hadNotes = heldNoteCount > 0;
    removeHeldNote (note);
    if (heldNoteCount >= (int32_t) std::size (heldNotes))
        return;

    heldNotes[heldNoteCount++] = { note, velocity };
    heldNoteMask[note / 64].fetch_or (noteBit (note), std::memory_order_relaxed);

    if (isPerformModeActive())
        return;

    const auto legato = hadNotes && legatoValue != nullptr && legatoValue->load (std::memory_order_relaxed) > 0.5f;
    engine.noteOn (note, velocity, legato);
}

// Hold latches the keys a player lets go of. The editor's keyboard latches its own keys under hold
// and sends no note-off for them; it sends one only to let a note go (its page hidden, the editor
// closed, a preview ended), and that one is not held back.
void VeskandAudioProcessor::handleNoteOff (int note, bool heedHold)
{
    if (note < 0 || note > 127 || (heedHold && holdEnabled.load (std::memory_order_relaxed)))
        return;

    removeHeldNote (note);

    if (heldNoteCount == 0)
    {
        if (! isPerformModeActive())
            engine.noteOff();
        return;
    }

    // Last-note priority: fall back to the most recent key still down, gliding rather than
    // retriggering, and only when the sounding note is the one that was released.
    const auto top = heldNotes[heldNoteCount - 1];
    if (! isPerformModeActive() && top.note != engine.getCurrentNote())
        engine.noteOn (top.note, top.velocity, true);
}

void VeskandAudioProcessor::removeHeldNote (int note)
{
    auto kept = 0;
    for (auto i = 0; i < heldNoteCount; ++i)
        if (heldNotes[i].note != note)
            heldNotes[kept++] = heldNotes[i];
    for (auto i = kept; i < heldNoteCount; ++i)
        heldNotes[i] = {};
    heldNoteCount = kept;

    if (note >= 0 && note < 128)
        heldNoteMask[note / 64].fetch_and (~noteBit (note), std::memory_order_relaxed);
}

bool VeskandAudioProcessor::isNoteHeld (int note) const
{
    if (note < 0 || note > 127)
        return false;
    return (heldNoteMask[note / 64].load (std::memory_order_relaxed) & noteBit (note)) != 0;
}

bool VeskandAudioProcessor::isPerformModeActive() const
{
    auto* mode = performValues[2];
    return (mode != nullptr && (int) mode->load (std::memory_order_relaxed) != 0)
        || sequencer.settings.patternPlaying.load (std::memory_order_relaxed);
}

int VeskandAudioProcessor::findParameterIndex (const juce::String& parameterID) const
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (parameterList[i] != nullptr && parameterList[i]->getParameterID() == parameterID)
            return (int) i;
    return -1;
}

void VeskandAudioProcessor::armMidiLearn (const juce::String& parameterID)
{
    armedLearnParameter.store (findParameterIndex (parameterID), std::memory_order_relaxed);
}

void VeskandAudioProcessor::cancelMidiLearn() { armedLearnParameter.store (-1, std::memory_order_relaxed); }

bool VeskandAudioProcessor::isMidiLearnArmed (const juce::String& parameterID) const
{
    const auto index = findParameterIndex (parameterID);
    return index >= 0 && index == armedLearnParameter.load (std::memory_order_relaxed);
}

// The plug-in client tells the host of a parameter change at once when it comes on the client's
// message thread, and with the next block's parameter changes when it comes on any other. On Linux,
// until a host attaches an editor, that message thread is one JUCE started for the plug-in, which is
// neither the host's UI thread nor its audio thread: a value reported there would reach the host
// from it. So there the values are reported from a thread of ours, which the client takes as
// changes for the next block. The host's own message thread (and the standalone's) is never one
// JUCE started. The oscillator link's copies are parameter changes the host must hear of too.
void VeskandAudioProcessor::timerCallback()
{
    if (juce::Thread::getCurrentThread() == nullptr)
        reportParameterChanges();
    else if (hasPendingLearnedValues() || (oscillatorLink != nullptr && oscillatorLink->hasPendingChanges()))
        parameterReports.wake();
}

void VeskandAudioProcessor::reportParameterChanges()
{
    reportLearnedValues();
    if (oscillatorLink != nullptr)
        oscillatorLink->copyPendingChanges();
}

bool VeskandAudioProcessor::hasPendingLearnedValues() const
{
    if (pendingLearnFlags == nullptr)
        return false;
    for (int64_t i = 0; i < pendingLearnCount; ++i)
        if (pendingLearnFlags[(size_t) i].load (std::memory_order_relaxed) != 0)
            return true;
    return false;
}

// Each pending value is taken by one report only, so the timer and the report thread may both run
// this while the message thread moves to the host's.
void VeskandAudioProcessor::reportLearnedValues()
{
    if (pendingLearnValues == nullptr || pendingLearnFlags == nullptr)
        return;

    for (int64_t i = 0; i < pendingLearnCount; ++i)
    {
        if (pendingLearnFlags[(size_t) i].exchange (0, std::memory_order_acquire) == 0)
            continue;
        if (i < (int64_t) parameterList.size() && parameterList[(size_t) i] != nullptr)
            reportLearnedValue ((size_t) i, juce::jlimit (0.0f, 1.0f, pendingLearnValues[(size_t) i].load (std::memory_order_relaxed)));
    }
}

void VeskandAudioProcessor::reportLearnedValue (size_t index, float normalisedValue)
{
    auto* parameter = parameterList[index];

    // The audio thread already put the value into the raw atomic so the engine heard it at once.
    // The parameter tree only takes a value (into its state, to its listeners, the dirty tracker
    // among them) when its raw value differs from the reported one, so for the moment of the
    // report the raw value goes back to what the tree last knew. A newer value that the audio
    // thread stored meanwhile is left in place and reported at the next tick.
    if (auto* raw = rawParameterValues[index])
    {
        const auto reported = parameter->convertFrom0to1 (normalisedValue);
        auto heard = raw->load (std::memory_order_relaxed);
        if (std::abs (heard - reported) <= 1.0e-6f * juce::jmax (1.0f, std::abs (reported)))
            raw->compare_exchange_strong (heard, parameter->convertFrom0to1 (parameter->getValue()));
    }

    parameter->setValueNotifyingHost (normalisedValue);
}
