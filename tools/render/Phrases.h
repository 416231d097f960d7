#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// What the renderer plays into a preset: timed MIDI messages at 120 bpm, chosen for what the
// preset is meant for (a bass line for a bass, a held chord for an arpeggio, a long note for a pad).
namespace veskand::render
{
struct PhraseEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

struct Phrase
{
    juce::String description;
    std::vector<PhraseEvent> events; // in time order
    double lengthSeconds = 0.0;      // including the tail after the last release
    double playingSeconds = 0.0;     // until the last note is released: the part loudness is taken over

    void noteOn (double seconds, int note, float velocity);
    void noteOff (double seconds, int note);
    void controller (double seconds, int number, float value);
    void pressure (double seconds, float value);
    void sortEvents();
};

// How the preset wants to be played, read from its own parameters.
struct PlayingStyle
{
    juce::String category;   // the manifest's category id
    juce::StringArray tags;
    int performMode = 0;     // 0 off, 1 sequencer, 2 arpeggiator
    int patternRoot = 60;
    bool usesModWheel = false;
    bool usesPressure = false;
};

PlayingStyle readPlayingStyle (const juce::XmlElement& preset, const juce::String& category, const juce::StringArray& tags);

// The note a category is auditioned with: basses low, melodic sounds around middle C.
int auditionNoteFor (const PlayingStyle& style);
// How long the audition note is held and how long its tail is listened to.
double auditionHoldSeconds (const PlayingStyle& style);
double auditionTailSeconds (const PlayingStyle& style);

// One note held, then released: the take every envelope, pitch and spectrum number comes from.
Phrase heldNote (int note, double holdSeconds, double tailSeconds, float velocity = 0.8f);
// A musical phrase typical of the category: the take loudness is judged on.
Phrase typicalPhrase (const PlayingStyle& style);
} // namespace veskand::render
