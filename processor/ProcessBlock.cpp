#include "processor/VeskandAudioProcessor.h"
#include "dsp/maths/VectorState.h"

#include <cmath>
#include <limits>

// The audio callback: gestures, macros, tempo and the sequencer first, then the engine rendered in
// segments so every note lands on its own sample. Audio thread only: no lock, no allocation.

namespace
{
float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }

// The 14-bit wheel position of a bend of -1..1; halfway values go to the even neighbour, so the
// mapping stays symmetric around the centre 8192.
int pitchWheelValue (float bend)
{
    const auto v = juce::jlimit (-1.0f, 1.0f, finiteOr (bend, 0.0f));
    const auto x = std::nearbyint (v * 8191.0f + 8192.0f);
    return (int) juce::jlimit (0.0f, 16383.0f, x);
}

// A host tempo the engine and the step clock can divide by; anything else counts as no tempo.
bool isUsableTempo (double bpm)
{
    return std::isfinite (bpm) && bpm > 0.0 && bpm <= (double) std::numeric_limits<float>::max()
        && (float) bpm > 0.0f;
}

// Only complete channel messages can change anything here. Everything else (SysEx, system
// messages, truncated events) is skipped before a MidiMessage exists, so nothing is copied to
// the heap and no render segment is split for nothing.
bool isCompleteChannelMessage (const juce::uint8* data, int numBytes)
{
    if (data == nullptr || numBytes < 1 || numBytes > 3)
        return false;
    const auto status = data[0];
    return status >= 0x80 && status < 0xf0 && juce::MidiMessage::getMessageLengthFromFirstByte (status) == numBytes;
}

// Exponential smoothing whose coefficient is the block duration in seconds: roughly the same
// settling time whatever the block size, and never more than half way per block.
float smoothedLoad (float previous, double elapsedSeconds, double blockSeconds)
{
    const auto load = (float) (elapsedSeconds / blockSeconds * 100.0);
    const auto c = juce::jlimit (0.005f, 0.5f, (float) blockSeconds);
    return previous + (load - previous) * c;
}
} // namespace

void VeskandAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAudio (buffer, midi, false);
}

// JUCE's own bypass passes the input through undelayed, which an instrument with a reported latency
// must not do (and has no input to pass). The host keeps compensating the same latency whether
// bypassed or not, so silence needs no delay and the report stays as it is.
void VeskandAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAudio (buffer, midi, true);
}

void VeskandAudioProcessor::processAudio (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    veskand::dsp::clearUpperVectorState();
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const auto numSamples = buffer.getNumSamples();

    buffer.clear();
    if (resetPending.exchange (false))
        resetPerformance();

    if (bypassed && bypassSilent)
    {
        followControlsWhileSilent (midi);
        measureLoad (startTicks, numSamples);
        return;
    }
    if (bypassSilent)
    {
        // back from a bypass that went all the way: nothing sounds, so nothing needs fading in
        bypassSilent = false;
        bypassFadePosition = 0;
    }

    uiEvents.drain ([this] (const UiEvent& event) { handleUiEvent (event); });
    sampleMacroValues();
    updateTempoAndTransport();
    updateSequencerSettings();

    SequencerEvent events[PerformSequencer::maxEventsPerBlock] {};
    const auto numEvents = juce::jlimit (0, PerformSequencer::maxEventsPerBlock,
                                         sequencer.process (numSamples, heldNotes, heldNoteCount, events));
    renderWithEvents (numSamples, events, numEvents, midi, buffer);
    engine.processMaster (buffer, getSampleRate());
    applyBypassFade (buffer, bypassed);

    // Faded out: every key, latch, pattern and tail is let go, so nothing hangs when the bypass
    // ends; from here on the instrument only follows the controls.
    if (bypassed && bypassFadePosition >= bypassFadeLength)
    {
        resetPerformance();
        bypassSilent = true;
    }

    measureLoad (startTicks, numSamples);
}

// The fade runs towards silence while bypassed and back when a bypass ends before it is through;
// a smoothstep, so the level has no corner at either end.
void VeskandAudioProcessor::applyBypassFade (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    if (! bypassed && bypassFadePosition == 0)
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    for (int i = 0; i < numSamples; ++i)
    {
        bypassFadePosition = juce::jlimit (0, bypassFadeLength, bypassFadePosition + (bypassed ? 1 : -1));
        const auto x = (float) bypassFadePosition / (float) bypassFadeLength;
        const auto gain = 1.0f - (3.0f - 2.0f * x) * x * x;
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.getWritePointer (ch)[i] *= gain;
    }
}

// While bypassed and silent no note starts, but controllers, MIDI learn, the wheels, pressure and
// the editor's gestures still take effect, and released keys leave the held-note stack, so the
// instrument comes back exactly as the player left the controls.
void VeskandAudioProcessor::followControlsWhileSilent (const juce::MidiBuffer& midi)
{
    uiEvents.drain ([this] (const UiEvent& event)
    {
        if ((UiEventKind) event.kind != UiEventKind::NoteOn)
            handleUiEvent (event);
    });
    sampleMacroValues();

    for (const auto metadata : midi)
    {
        if (! isCompleteChannelMessage (metadata.data, metadata.numBytes))
            continue;
        const juce::MidiMessage message (metadata.data, metadata.numBytes, (double) metadata.samplePosition);
        if (! message.isNoteOn())
            handleMidiMessage (message);
    }
}

void VeskandAudioProcessor::measureLoad (juce::int64 startTicks, int numSamples)
{
    const auto sampleRate = getSampleRate();
    if (sampleRate > 0.0 && numSamples > 0)
    {
        const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
        const auto blockSeconds = (double) numSamples / sampleRate;
        if (blockSeconds > 0.0)
            cpuLoadPercent.store (smoothedLoad (cpuLoadPercent.load (std::memory_order_relaxed), elapsed, blockSeconds),
                                  std::memory_order_relaxed);
    }
}

void VeskandAudioProcessor::handleUiEvent (const UiEvent& event)
{
    switch ((UiEventKind) event.kind)
    {
        case UiEventKind::NoteOn:     handleNoteOn (event.note, event.value); break;
        case UiEventKind::NoteOff:    handleNoteOff (event.note, false); break;
        case UiEventKind::PitchWheel: engine.setPitchBend (pitchWheelValue (event.value)); break;
        case UiEventKind::ModWheel:   engine.setModWheel (event.value); break;
        case UiEventKind::Pressure:   engine.setAftertouch (event.value); break;
        case UiEventKind::Panic:      resetPerformance(); break;
        default: break;
    }
}

void VeskandAudioProcessor::sampleMacroValues()
{
    for (size_t i = 0; i < (size_t) numMacroSlots; ++i)
    {
        float v = 0.0f;
        if (auto* parameter = macroValueParameters[i])
            v = parameter->getValue();
        else if (auto* raw = macroValueRaw[i])
            v = raw->load (std::memory_order_relaxed);
        else
            continue;

        v = juce::jlimit (0.0f, 1.0f, finiteOr (v, 0.0f));
        const auto touched = macroTouched[i].exchange (false);
        if (touched || std::abs (v - macroValues[i].load (std::memory_order_relaxed)) > 1.0e-6f)
            macroValues[i].store (v, std::memory_order_relaxed);
    }
}

void VeskandAudioProcessor::updateTempoAndTransport()
{
    auto bpm = lfoSyncBpmValue != nullptr
                 ? juce::jlimit (40.0f, 240.0f, finiteOr (lfoSyncBpmValue->load (std::memory_order_relaxed), 120.0f))
                 : 120.0f;
    auto ppq = -1.0;
    auto playing = false;
    auto hostBpm = 0.0f;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto tempo = position->getBpm(); tempo.hasValue() && isUsableTempo (*tempo))
                bpm = hostBpm = (float) *tempo;
            if (const auto hostPpq = position->getPpqPosition(); hostPpq.hasValue() && std::isfinite (*hostPpq))
                ppq = *hostPpq;
            playing = position->getIsPlaying();
        }
    }

    hostTempoBpm.store (hostBpm, std::memory_order_relaxed);
    engine.setTempoBpm (bpm);
    sequencer.bpm = juce::jmax (bpm, 20.0f);
    sequencer.ppqPosition = ppq;
    sequencer.hostPlaying = playing;
}

void VeskandAudioProcessor::renderWithEvents (int numSamples, const SequencerEvent* events, int numEvents,
                                              const juce::MidiBuffer& midi, juce::AudioBuffer<float>& buffer)
{
    auto position = 0;
    auto nextEvent = 0;

    // Wheel and pressure changes wait here and go to the engine with the render they land in,
    // which takes each at its sample without cutting its chunk there; a change at a render's start
    // (or at its end, before the next message is handled) goes through the setters.
    constexpr int maxChanges = 256;
    veskand::dsp::ControllerChange changes[maxChanges];
    int numChanges = 0, nextChange = 0;
    const auto applyChangesUpTo = [&] (int sample)
    {
        for (; nextChange < numChanges && changes[nextChange].sample <= sample; ++nextChange)
            applyControllerChange (changes[nextChange]);
    };

    const auto renderUpTo = [&] (int end)
    {
        if (end > position)
        {
            applyChangesUpTo (position);
            auto inside = nextChange;
            while (inside < numChanges && changes[inside].sample < end)
                ++inside;
            engine.render (buffer, position, end - position, changes + nextChange, inside - nextChange);
            nextChange = inside;
            position = end;
        }
        applyChangesUpTo (end);
    };

    // A sequencer event at the same offset as a host event goes first; one that lies behind the
    // rendered position takes effect where rendering stands (nothing is rendered twice).
    const auto applySequencerEventsUpTo = [&] (int end)
    {
        while (nextEvent < numEvents)
        {
            const auto offset = juce::jlimit (0, numSamples, events[nextEvent].sampleOffset);
            if (offset > end)
                break;
            renderUpTo (offset);
            applySequencerEvent (events[nextEvent++]);
        }
    };

    for (const auto metadata : midi)
    {
        if (! isCompleteChannelMessage (metadata.data, metadata.numBytes))
            continue;

        const auto offset = juce::jlimit (0, numSamples, metadata.samplePosition);
        applySequencerEventsUpTo (offset);
        const juce::MidiMessage message (metadata.data, metadata.numBytes, (double) metadata.samplePosition);
        if (numChanges < maxChanges && asControllerChange (message, offset, changes[numChanges]))
        {
            ++numChanges;
            continue;
        }
        renderUpTo (offset);
        handleMidiMessage (message);
    }

    applySequencerEventsUpTo (numSamples);
    renderUpTo (numSamples);
}

void VeskandAudioProcessor::applySequencerEvent (const SequencerEvent& event)
{
    if (event.isRelease)
        engine.noteOff();
    else
        engine.noteOn (juce::jlimit (0, 127, event.note), juce::jlimit (0.05f, 1.0f, finiteOr (event.velocity, 1.0f)), false);
}

void VeskandAudioProcessor::resetPerformance()
{
    clearHeldNotes();
    holdEnabled.store (false, std::memory_order_relaxed);
    sequencer.settings.patternPlaying.store (false, std::memory_order_relaxed);
    sequencer.resetPlayback();
    engine.reset();
}
