#pragma once

#include "Phrases.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

// Plays a preset through the whole instrument and turns what comes out into numbers a sound
// designer reads: level and loudness, pitch, spectrum, envelope, width and limiter load.
namespace veskand::render
{
constexpr double sampleRate = 48000.0;

struct RenderOptions
{
    bool limiter = true;
    std::array<float, 4> macros {}; // macro values held over the whole take
    int blockSize = 128;
};

struct Take
{
    juce::AudioBuffer<float> audio;
    int stepsAdvanced = 0;  // how often the pattern moved to a new step
    int notesSequenced = 0; // notes the pattern or the arpeggiator started (ties and legato repeats count once)
};

Take renderPreset (const juce::XmlElement& preset, const Phrase& phrase, const RenderOptions& options = {});

// Mono sum of a take, or a part of it in seconds.
std::vector<float> monoOf (const juce::AudioBuffer<float>& audio, double fromSeconds = 0.0, double toSeconds = 1.0e9);

struct Levels
{
    bool finite = true;
    float peakDb = -200.0f;
    float rmsDb = -200.0f;     // over the playing part
    float loudness = -200.0f;  // K-weighted, gated, over the playing part (LUFS-like)
    float dcLeft = 0.0f, dcRight = 0.0f;
    float sideToMidDb = -200.0f;
};
Levels measureLevels (const juce::AudioBuffer<float>& audio, double playingSeconds);

// Peak per 10 ms window over the ceiling: what share of the time the limiter has work to do.
float shareOverCeiling (const juce::AudioBuffer<float>& unlimited, float ceilingDb);

struct EnvelopeShape
{
    float attackMs = 0.0f;          // note-on to 3 dB under the loudest moment
    float peakAtMs = 0.0f;          // where the loudest moment is
    std::array<float, 4> levelsDb {}; // at 0.1, 0.3, 1.0 s and at the release, relative to the loudest
    float releaseMs = -1.0f;        // release to 30 dB under the level at release (-1: longer than the take)
};
EnvelopeShape measureEnvelope (const juce::AudioBuffer<float>& audio, double releaseSeconds);

struct SpectrumShape
{
    float centroidHz = 0.0f;
    std::array<float, 4> bandsDb {}; // sub 20-80, low 80-300, mid 300-3k, high 3k-20k; relative to the total
    std::vector<float> octavesDb;    // octave bands from 31 Hz, relative to the total: a fingerprint
};
SpectrumShape measureSpectrum (const std::vector<float>& mono);

struct PitchReading
{
    double hz = 0.0;
    double cents = 0.0; // from the nearest octave of the played note
    int octaves = 0;    // how many octaves from the played note
    double partialHz = 0.0, partialCents = 0.0; // the note's strongest harmonic, and its tuning
    double bestCents() const { return std::abs (partialCents) < std::abs (cents) || hz <= 0.0 ? partialCents : cents; }
};
PitchReading measurePitch (const juce::AudioBuffer<float>& audio, int note, const EnvelopeShape& envelope, double releaseSeconds);

// Level envelope in dB of 10 ms windows, and the note starts it shows.
std::vector<float> levelEnvelopeDb (const std::vector<float>& mono, double windowSeconds = 0.01);
int countOnsets (const std::vector<float>& mono);

// How far a macro at full travel moves the sound from where it rests.
struct MacroEffect
{
    float levelDb = 0.0f;         // mean change of the 50 ms level envelope
    float timeShapeDb = 0.0f;     // mean absolute change of that envelope (motion, timing)
    float spectrumDb = 0.0f;      // largest change of an octave band (relative to the total)
    float centroidPercent = 0.0f;
    float widthDb = 0.0f;         // change of the side-to-mid ratio
    float pitchMovementCents = 0.0f; // change of how far the pitch wanders
    float largest() const;
};
MacroEffect compareTakes (const juce::AudioBuffer<float>& rest, const juce::AudioBuffer<float>& moved, double toSeconds);

juce::String noteName (int note);
} // namespace veskand::render
