#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// The arpeggiator and the 128-step pattern: turns held notes into note events at sample offsets
// inside each audio block, in time with the host or the internal tempo. Runs on the audio thread;
// the pattern fields are single relaxed atomics that the editor edits while it plays.

struct HeldNote
{
    int32_t note = -1;
    float velocity = 0.0f;
};

struct SequencerEvent
{
    bool isRelease = false;
    int32_t sampleOffset = 0;
    int32_t note = 0;
    float velocity = 0.0f;
};

struct PatternStep
{
    static constexpr float defaultVelocity = 0.72f;
    static constexpr int32_t tieFlag = 1;
    static constexpr int32_t accentFlag = 2;

    std::atomic<int32_t> note { -1 };  // -1: an empty step (a rest)
    std::atomic<int32_t> flags { 0 };  // bit 0 tie, bit 1 accent
    std::atomic<float> velocity { defaultVelocity };
};

struct SequencerSettings
{
    std::atomic<int32_t> stepCount { 16 };
    int32_t performMode = 0;
    int32_t patternSyncDiv = 4;
    int32_t arpRate = 4;
    int32_t arpMode = 0;
    int32_t arpOctaves = 1;
    float arpGate = 0.5f;
    float arpSwing = 0.0f;
    int32_t holdReleaseMode = 0;
    bool seqRetrigger = false;
    int32_t patternRoot = 60;
    int32_t keyRoot = 0;
    uint16_t scaleMask = 0xFFF;
    std::atomic<bool> patternPlaying { false };
};

class PerformSequencer
{
public:
    static constexpr int maxSteps = 128;
    static constexpr int maxEventsPerBlock = 64;
    static constexpr int maxArpNotes = 16;

    // Generates the events of one block into events (room for maxEventsPerBlock); returns their count.
    int process (int numSamples, const HeldNote* heldNotes, int heldCount, SequencerEvent* events);

    // Stops playback and forgets the clock, keeping the pattern, the settings and the last mode.
    void resetPlayback();

    static int getScaleMask (int scaleIndex);
    static double divisionBeats (int division);

    PatternStep steps[maxSteps];
    SequencerSettings settings;
    std::atomic<int32_t> currentStep { -1 };
    std::atomic<int32_t> sequencedNote { -1 };

    double sampleRate = 48000.0;
    float bpm = 120.0f;
    double ppqPosition = -1.0;
    bool hostPlaying = false;

private:
    bool wasHostPlaying = false;
    int32_t lastMode = 0;
    bool active = false;
    int32_t stepIndex = -1;
    double samplesToNextStep = 0.0;
    int32_t soundingNote = -1;
    int32_t gateCountdown = -1;
    int32_t arpIndex = 0;
    int32_t arpDirection = 1;
    int32_t arpOctave = 0;
    int32_t finishStepsLeft = 0;
    int32_t lastTopNote = -1;
    int32_t lastHeldCount = 0;
    juce::Random random;
};
