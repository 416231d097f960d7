#pragma once

// The sounds the speed benchmark plays, the 16th-note bass line it plays them with and the wheel
// gestures that go with it.
// Shared with the reference-render tests, so the sound that is timed is also the sound that is
// held against its reference.
#include "processor/VeskandAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veskand::scenes
{
inline void set (VeskandAudioProcessor& p, const juce::String& id, float value)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void clearModulation (VeskandAudioProcessor& p)
{
    for (int i = 1; i <= 8; ++i)
    {
        set (p, "mod" + juce::String (i) + "Source", 0.0f);
        for (int j = 1; j <= 8; ++j)
            set (p, "mod" + juce::String (i) + "Target" + juce::String (j) + "Depth", 0.0f);
    }
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 8; ++j)
            set (p, "macro" + juce::String (k) + "Target" + juce::String (j) + "Depth", 0.0f);
}

inline void switchEverythingOff (VeskandAudioProcessor& p)
{
    for (const char* id : { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable", "limiterEnable" })
        set (p, id, 0.0f);
    set (p, "osc2Level", -90.0f);
    set (p, "subLevel", -120.0f);
    set (p, "noiseLevel", -90.0f);
    set (p, "drive", 0.0f);
    set (p, "feedbackAmount", 0.0f);
    set (p, "lfo1Depth", 0.0f);
    set (p, "oscDrift", 0.0f);
    clearModulation (p);
}

// One oscillator through the filter, shaped by the amp envelope.
inline void minimalScene (VeskandAudioProcessor& p)
{
    switchEverythingOff (p);
    set (p, "osc1Level", 0.0f);
    set (p, "osc1DcwDepth", 0.6f);
    set (p, "filterEnabled", 1.0f);
    set (p, "filterCutoff", 1200.0f);
    set (p, "filterReso", 0.3f);
}

// Every block of the voice and the rack on (osc 2 hard-synced to a pulse and morphing, the sub,
// pink noise); all eight slots route moving sources.
inline void heavyScene (VeskandAudioProcessor& p)
{
    set (p, "osc1Level", 0.0f);
    set (p, "osc2Level", -3.0f);
    set (p, "subLevel", -6.0f);
    set (p, "subMode", 1.0f);
    set (p, "noiseLevel", -30.0f);
    set (p, "noiseRouting", 0.5f);
    set (p, "osc1DcwDepth", 0.8f);
    set (p, "osc2DcwDepth", 0.6f);
    set (p, "osc2Wave", 5.0f);
    set (p, "pdMorphAmount", 0.3f);
    set (p, "osc1Wave", 8.0f);
    set (p, "syncOsc2", 1.0f);
    set (p, "noiseColour", 1.0f);
    set (p, "stereoWidth", 0.5f);
    set (p, "osc2Detune", 12.0f);
    set (p, "reeseBeat", 2.0f);
    set (p, "oscDrift", 0.3f);
    set (p, "drive", 12.0f);
    set (p, "driveMode", 1.0f);
    set (p, "driveAutoMakeup", 1.0f);
    set (p, "feedbackAmount", 0.4f);
    set (p, "filterEnabled", 1.0f);
    set (p, "filterCutoff", 900.0f);
    set (p, "filterReso", 0.5f);
    set (p, "filterEnvAmount", 24.0f);
    set (p, "lfo1Depth", 0.7f);
    set (p, "lfo1Rate", 3.0f);
    for (const char* id : { "mbdEnable", "modFxEnable", "postEqEnable", "delayEnable", "reverbEnable", "crushEnable", "limiterEnable" })
        set (p, id, 1.0f);
    set (p, "mbdLowAmount", 6.0f);
    set (p, "mbdMidAmount", 9.0f);
    set (p, "mbdHighAmount", 3.0f);
    set (p, "modFxMode", 2.0f);
    set (p, "postEqTilt", 3.0f);
    set (p, "postEqNotchDepth", 0.5f);

    clearModulation (p);
    struct Route { int source, destination; float depth; int mode; };
    const Route routes[8] = {
        { 5, 1, 0.3f, 2 },   // LFO on cutoff
        { 11, 4, 0.4f, 2 },  // smooth random on osc 1 DCW
        { 8, 23, 0.5f, 0 },  // filter envelope on PD morph
        { 6, 29, 0.5f, 0 },  // DCW envelope on the low band
        { 12, 21, 0.3f, 2 }, // beat phase on pulse width
        { 9, 14, 0.3f, 0 },  // amp envelope on resonance
        { 1, 2, 0.4f, 0 },   // velocity on drive
        { 10, 32, 0.5f, 2 }, // note random on the mod FX rate
    };
    for (int i = 0; i < 8; ++i)
    {
        const auto slot = juce::String (i + 1);
        set (p, "mod" + slot + "Source", (float) routes[i].source);
        set (p, "matrix" + slot + "Mode", (float) routes[i].mode);
        set (p, "mod" + slot + "Target1Dest", (float) routes[i].destination);
        set (p, "mod" + slot + "Target1Depth", routes[i].depth);
    }
}

// A typical modulated bass on the init sound: the LFO and the filter envelope move a resonant
// cutoff, velocity sets the level.
inline void modulatedScene (VeskandAudioProcessor& p)
{
    set (p, "filterCutoff", 500.0f);
    set (p, "filterReso", 0.45f);
    set (p, "filterEnvAmount", 30.0f);
    set (p, "filterDecay", 0.18f);
    set (p, "filterSustain", 0.2f);
    set (p, "osc1DcwDepth", 0.7f);
    set (p, "lfo1Rate", 2.0f);
    set (p, "lfo1Depth", 0.5f);
    set (p, "mod1Source", 5.0f);   // LFO
    set (p, "matrix1Mode", 2.0f);  // bidir
    set (p, "mod1Target1Dest", 1.0f); // cutoff
    set (p, "mod1Target1Depth", 0.15f);
    set (p, "mod2Source", 1.0f);   // velocity
    set (p, "mod2Target1Dest", 3.0f); // amp
    set (p, "mod2Target1Depth", 1.0f);
}

// A 16th-note line at 120 BPM, each note released after 70 % of its step. With accents the
// velocities follow a played pattern instead of staying at 100.
class BassLine
{
public:
    explicit BassLine (double sampleRate, bool accents = false)
        : samplesPerStep ((int64_t) (sampleRate * 60.0 / 120.0 / 4.0)), accented (accents) {}

    // The note events that fall into the next block of blockSize samples.
    void fillBlock (juce::MidiBuffer& midi, int blockSize)
    {
        static constexpr int notes[] = { 33, 33, 45, 33, 36, 33, 43, 31, 33, 33, 45, 40, 38, 36, 43, 45 };
        midi.clear();
        const auto blockEnd = position + blockSize;
        for (auto next = (position + samplesPerStep - 1) / samplesPerStep * samplesPerStep; next < blockEnd; next += samplesPerStep)
        {
            const auto offset = (int) (next - position);
            if (sounding >= 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, sounding), offset);
            static constexpr juce::uint8 velocities[] = { 118, 64, 92, 70, 110, 58, 96, 74, 120, 66, 88, 72, 104, 60, 98, 80 };
            const auto velocity = accented ? velocities[step % 16] : (juce::uint8) 100;
            sounding = notes[step++ % 16];
            midi.addEvent (juce::MidiMessage::noteOn (1, sounding, velocity), offset);
        }
        const auto gate = (position / samplesPerStep) * samplesPerStep + samplesPerStep * 7 / 10;
        if (sounding >= 0 && gate >= position && gate < blockEnd)
            midi.addEvent (juce::MidiMessage::noteOff (1, sounding), (int) (gate - position));
        position = blockEnd;
    }

private:
    int64_t samplesPerStep;
    bool accented;
    int64_t position = 0;
    int step = 0, sounding = -1;
};

// A keyboard player's hands on the wheels: pitch bend and mod wheel sent every 10 ms, the bend
// swaying around the centre and the wheel swept up and down, as a controller keyboard sends them.
class WheelGestures
{
public:
    explicit WheelGestures (double sampleRate)
        : rate (sampleRate), interval (std::max<int64_t> (1, (int64_t) (sampleRate * 0.010))) {}

    // Adds the messages that fall into the next block (after the notes already in it).
    void addToBlock (juce::MidiBuffer& midi, int blockSize)
    {
        const auto blockEnd = position + blockSize;
        for (auto next = (position + interval - 1) / interval * interval; next < blockEnd; next += interval)
        {
            const auto seconds = (double) next / rate;
            const auto bend = 0.35 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.7 * seconds);
            const auto wheel = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * 0.3 * seconds);
            const auto offset = (int) (next - position);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, (int) std::lround (8192.0 + bend * 8191.0))), offset);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, juce::jlimit (0, 127, (int) std::lround (wheel * 127.0))), offset);
        }
        position = blockEnd;
    }

private:
    double rate;
    int64_t interval;
    int64_t position = 0;
};
} // namespace veskand::scenes
