#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

// The arpeggiator and the 128-step pattern: turns held notes into note events at sample offsets
// inside each audio block, in time with the host or the internal tempo. Runs on the audio thread
// without locks or allocation; the pattern fields are single relaxed atomics that the editor edits
// while it plays.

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
    // The processor's raw values of the perform parameters, in this order.
    enum RawValue
    {
        keyRootValue, keyScaleValue, performModeValue, holdReleaseModeValue, seqRetriggerValue,
        patternRootValue, patternSyncDivValue, arpModeValue, arpRateValue, arpOctavesValue,
        arpGateValue, arpSwingValue, numRawValues
    };
    using RawValues = std::array<std::atomic<float>*, numRawValues>;

    // Copies the parameters into the fields below, clamped; a missing or non-finite value gives
    // the field's default. Audio thread, once per block.
    void refresh (const RawValues& raw);

    std::atomic<int32_t> stepCount { 16 };
    int32_t performMode = 0;       // 0 off, 1 sequencer, 2 arp
    int32_t patternSyncDiv = 4;    // division index, see PerformSequencer::divisionBeats
    int32_t arpRate = 4;
    int32_t arpMode = 0;           // 0 up, 1 down, 2 up-down, 3 random, 4 as played
    int32_t arpOctaves = 1;
    float arpGate = 0.5f;
    float arpSwing = 0.0f;
    int32_t holdReleaseMode = 0;   // 0 stop, 1 finish loop, 2 latch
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

    // Generates the events of one block into events (room for maxEventsPerBlock), in offset order;
    // returns their count.
    int process (int numSamples, const HeldNote* heldNotes, int heldCount, SequencerEvent* events);

    // Stops playback and forgets the clock, keeping the pattern, the settings and the last mode.
    void resetPlayback();

    static int getScaleMask (int scaleIndex);
    static double divisionBeats (int division);
    // The nearest note of the scale (key root 0..11 or any integer, mask bit n = n semitones above
    // the root), the lower one on a tie, within 0..127; a note with no scale note within six
    // semitones stays where it is. Mask 0 or 0xFFF only clamps.
    static int snapToScale (int64_t note, int keyRoot, int scaleMask);

    PatternStep steps[maxSteps];
    SequencerSettings settings;
    std::atomic<int32_t> currentStep { -1 };
    std::atomic<int32_t> sequencedNote { -1 };

    double sampleRate = 48000.0;
    float bpm = 120.0f;
    double ppqPosition = -1.0;
    bool hostPlaying = false;

private:
    void followHostTransport (int mode, int numSamples);
    void alignToHost (int mode);
    bool hostPositionKnown() const;
    void playPattern (int numSamples, const HeldNote* heldNotes, int heldCount);
    void playArpeggio (int numSamples, const HeldNote* heldNotes, int heldCount);
    void runStepSequencer (int numSamples, int transpose, float velocity);
    void runArpeggiator (int numSamples, const HeldNote* heldNotes, int heldCount);
    int chooseArpIndex (int n, int& octave);
    void advanceGate (int fromOffset, int toOffset);

    int snapToScale (int64_t note) const;
    double stepDuration (int division) const;
    double samplesPerBeat() const;
    int patternLength() const;
    int firstNoteStep() const;

    void releaseAt (int offset);
    void append (bool isRelease, int offset, int note, float velocity);

    bool wasHostPlaying = false;
    int32_t lastMode = 0;
    bool active = false;
    int32_t stepIndex = -1;
    double samplesToNextStep = 0.0;
    int32_t soundingNote = -1;
    int32_t gateCountdown = -1;   // samples from the sounding arpeggio note's start to its release
    int32_t arpIndex = 0;
    int32_t arpDirection = 1;
    int32_t arpOctave = 0;
    int32_t finishStepsLeft = 0;
    int32_t lastTopNote = -1;
    int32_t lastHeldCount = 0;
    juce::Random random;

    // Where the host's playhead should be at the next block if it keeps playing; a loop or a
    // relocation shows up as a difference. -1 when unknown.
    double expectedPpq = -1.0;
    bool alignedThisBlock = false;

    SequencerEvent* blockEvents = nullptr;
    int blockEventCount = 0;
};
