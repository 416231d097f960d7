#pragma once

#include "dsp/voice/ControllerChange.h"
#include "dsp/filters/DcBlocker.h"
#include "dsp/shapers/DriveFilterSection.h"
#include "dsp/modulation/Envelope.h"
#include "dsp/modulation/EnvelopeSettings.h"
#include "dsp/voice/HeldFill.h"
#include "dsp/filters/HalfBandDownsampler.h"
#include "dsp/modulation/Lfo.h"
#include "dsp/maths/LinearRamp.h"
#include "dsp/voice/MacroValueSource.h"
#include "dsp/effects/ModFxLine.h"
#include "dsp/effects/MonoLow.h"
#include "dsp/modulation/ModMatrix.h"
#include "dsp/modulation/ModulationMonitor.h"
#include "dsp/voice/MonoVoiceParameters.h"
#include "dsp/sources/NoiseGenerator.h"
#include "dsp/sources/PdOscillator.h"
#include "dsp/effects/PostEq.h"
#include "dsp/sources/SubOscillator.h"
#include "dsp/voice/VoiceParameterSource.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

// The instrument's single voice: two phase-distortion oscillators, sub and noise, the
// drive/filter section at twice the host rate, envelopes, LFO, the modulation matrix and the
// voice effects. Everything is sized and bound in prepare; render, note handling and reset run on
// the audio thread without allocating or locking.
namespace veskand::dsp
{
class MonoVoice
{
public:
    MonoVoice (VoiceParameterSource& parameterSource, MacroValueSource& macroValues);

    void prepare (double newSampleRate, int maxBlockSize);
    void reset();
    int getLatencySamples() const noexcept { return latencySamples; }

    void noteOn (int note, float newVelocity, bool legato);
    void noteOff();
    // Adds the voice into [startSample, startSample + numSamples) of channels 0 and 1.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    // The same, with the wheel and pressure changes inside the range (in order): each takes effect
    // at its sample, to the bit as if the render had been cut there and the setter called.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const ControllerChange* changes,
                 int numChanges);

    void setModWheel (float value) noexcept { modWheelInput.exchange (value); }
    void setAftertouch (float value) noexcept { aftertouchInput.exchange (value); }
    void setPitchBendSemitones (float semitones) noexcept { pitchBendSemitones = semitones; }
    void setTempoBpm (float bpm) noexcept { tempoBpm = bpm; }

    int getCurrentNote() const noexcept { return currentNote; }
    float getGlideNote() const noexcept { return (float) glideNote; }
    bool isSounding() const noexcept { return ampEnvelope.isActive(); }
    const ModulationMonitor& getMonitor() const noexcept { return monitor; }

private:
    using MultiplicativeRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    // Values the control step hands to the oversampled steps of one host sample.
    struct OversampledControl
    {
        bool ring = false;
        float g1 = 0.0f, g2 = 0.0f, gSub = 0.0f;
        float noisePre = 0.0f;
        float currentSend = 0.0f, previousSend = 0.0f;
    };

    // The oscillators' and the sub's values as the control step last worked them out.
    struct SourceControl
    {
        float osc1Hz = 0.0f, osc2LeftHz = 0.0f, osc2RightHz = 0.0f, subHz = 0.0f;
        float dcw1 = 1.0f, dcw2 = 1.0f, pw1 = 0.5f, pw2 = 0.5f, morph = 0.0f, subDcw = 0.0f;
    };

    // A chunk is rendered in passes: the control step of every host sample first, which leaves
    // here what the later passes take; then each source over the whole chunk; then the mix and
    // the section, sample by sample. Sized in prepare.
    struct ChunkFrames
    {
        void prepare (int blockSize);
        void forgetHeldFills() noexcept;

        // per host sample
        std::vector<float> osc1Hz, osc2LeftHz, osc2RightHz, subHz, dcw1, dcw2, pw1, pw2, morph, subDcw;
        // the pitch pass's bent note, beat increment and drift (see runPitchPass), and the beat
        // phase each step reads when it was worked out ahead of the steps (its sine, in place,
        // when a moving slot reads it)
        std::vector<float> noteHz, beatIncrement, drift, beatSine;
        // the cutoff of each step in semitones from its base, and the base, for the pass after
        // the steps that takes the cutoffs (see takeCutoffsAfterSteps)
        std::vector<float> cutoffSemitones, cutoffBase;
        std::vector<float> g1, g2, gSub, noisePre;
        std::vector<DriveFilterSection::Settings> settings;
        std::vector<DriveFilterSection::MultibandSettings> bands;
        std::vector<uint8_t> settingsMoved, bandsMoved;
        // the filters' cascade gains at the cutoffs of settings, when cutoffGainsWorkedOut (the
        // cutoff pass works them out beside the cutoffs); MultiModeFilter::aheadBlock longer
        std::vector<float> cutoffGains;
        bool cutoffGainsWorkedOut = false;
        // per oversampled sample: the sub's send and bypass, the feedback position, the noise
        // that enters before the section, and the sources' output
        std::vector<float> send, bypass, feedbackPost, noiseLeft, noiseRight;
        std::vector<float> osc1Left, osc1Right, osc2Left, osc2Right, sub;
        // per oversampled sample of a section run: the sub's parts at its level
        std::vector<float> sentSub, bypassedSub;
        // The host sample from which osc 2's right side runs on its own (-1: it stays shared),
        // and whether the control step may still hand it over.
        int osc2HandOver = -1;
        bool osc2Shared = true;

        // The held fills of the control step's groups, so that steady chunks after steady
        // chunks leave the arrays as they are. Only the control step writes these arrays past
        // the first sample (the sources read them).
        HeldFill<float, 4> heldPitch;
        HeldFill<float, 6> heldShapes;
        HeldFill<float, 3> heldLevels;
        HeldFill<float, 1> heldNoise;
        HeldFill<DriveFilterSection::Settings, 1> heldSettings;
        HeldFill<DriveFilterSection::MultibandSettings, 1> heldBands;
        HeldFill<float, 3> heldOversampled;
    };

    // Switches and settings read once per chunk, like every other parameter change.
    struct ChunkFlags
    {
        bool ring = false, hzDetune = false, follow = false, makeupOn = false, reeseLock = false;
        bool multibandOn = false, modFxOn = false, postEqOn = false;
        int modFxMode = 0, lowModeChoice = 0, midModeChoice = 0, highModeChoice = 0;
        float subRatio = 1.0f;
    };

    // ---- binding and parameter reads (MonoVoice.cpp)
    void bindParameters();
    void bindModulation();
    void bindLfoParameters();
    // Every read has a default: a parameter that is missing, or holds a non-finite value, gives
    // it. Inline: every chunk reads some hundred values, and a host's controllers cut its blocks
    // into several chunks.
    float read (VoiceParam p, float missing) const noexcept
    {
        if (auto* value = parameters[(size_t) p])
        {
            const auto v = value->load (std::memory_order_relaxed);
            if (std::isfinite (v))
                return v;
        }
        return missing;
    }
    int readInt (VoiceParam p, int missing) const noexcept { return (int) juce::jlimit (-1.0e6f, 1.0e6f, read (p, (float) missing)); }
    bool readSwitch (VoiceParam p, bool missing) const noexcept { return read (p, missing ? 1.0f : 0.0f) > 0.5f; }
    static float measureDownsamplingDelay();

    // ---- smoothing and the matrix (MonoVoiceModulation.cpp)
    LinearRamp& ramp (Ramp r) noexcept { return ramps[(size_t) r]; }
    void updateSmootherTargets();
    void snapSmoothers();
    void snapshotModulation();
    void readMacroValues();
    void publishMonitor();
    void handEnvelopeSettings (bool unconditionally);
    void updateLfoRate (float freeRateHz, float rateValue, float phaseDegrees);
    void readLfoSwitches();

    // ---- notes (MonoVoiceNotes.cpp)
    enum class NoteValue { velocity, key, noteRandom, filterEnvScale, driveScale };
    static constexpr int numNoteValues = 5;
    using NoteValues = std::array<float, numNoteValues>;
    void setNoteValues (const NoteValues& values, bool glide);
    void setNoteValue (NoteValue which, float value, bool glide);
    void advanceNoteValues();
    void takeNoteValues (float amount);
    void updateGlideCoefficient();
    void resetOscillatorPhases (float osc2StartPhase);
    void applyOscillatorSettings();
    void updateDiscreteParameters();
    void latchWavesAndSources();

    // ---- the control step (MonoVoiceControl.cpp)
    // The values the sources take in one host sample (the glide, envelopes, wheels, LFO and
    // random sources have moved on by then).
    struct SampleSources
    {
        float filterEnv = 0.0f, ampEnv = 0.0f, dcw1 = 0.0f, dcw2 = 0.0f;
        float modWheel = 0.0f, aftertouch = 0.0f;
        float lfoRate = 0.0f, lfoPhase = 0.0f, lfoDepth = 0.0f, lfoOut = 0.0f;
        float smoothRandom = 0.0f;
        float beatPhase = 0.0f; // as the previous sample left it
    };
    // The sources of every host sample of the chunk. None of them reads the matrix (the LFO only
    // through its rate and depth offsets), so each is advanced over the whole chunk in a loop of
    // its own before the control steps read them. Sized in prepare.
    struct ChunkSources
    {
        void prepare (int blockSize);

        std::vector<float> filterEnv, ampEnv, dcw1, dcw2, modWheel, aftertouch, pitchBend;
        std::vector<float> lfoRate, lfoDepth, lfoOut, smoothRandom;
        // held fills as in ChunkFrames: the wheels over the whole chunk, the LFO's from its
        // second sample on
        HeldFill<float, 1> heldModWheel, heldAftertouch, heldPitchBend, heldLfoRate, heldLfoDepth, heldLfoOut;
    };
    // Every field of the section's settings (see updateSectionSettings).
    static constexpr uint64_t allSectionFields = ~uint64_t { 0 };
    // Which parts of the control step can change within a chunk: a part whose ramps rest, whose
    // modulation comes only from slots that read still sources, and that has nothing else moving
    // it, is worked out at the chunk's first sample and holds for the rest of it.
    struct ChunkPlan
    {
        bool matrix = true, pitch = true, shapes = true, levels = true, section = true, bands = true;
        // Whether nothing but the bend's ramp (and the glide, the drift and osc 2's hand-over,
        // which the chunk's first sample shows) can move the pitch: all else the frequencies
        // are worked out from holds.
        bool pitchByBendAlone = false;
        bool effects = true, output = true, lfoOffsets = true, noise = true, send = true;
        // Known after the first sample: whether the oscillators' frequencies can still change (the
        // pitch part, a glide, drift or osc 2's hand-over), and whether the oversampled steps'
        // values (sub send, feedback position, noise before the section) do.
        bool pitchFrames = true, oversampledSteps = true;
        // Whether the steps draw the noise; when its levels hold, a pass after them does.
        bool noiseInSteps = true;
        // Whether the pitch and the beat phase of the steps after the first were worked out
        // ahead of them: the steps leave the glide, the pitch and the beat phase alone and read
        // the beat's sines from the frames.
        bool pitchAhead = false;
        // Whether the steps leave their cutoff's semitones and base in the frames for a pass
        // after them, in place of taking the cutoff themselves.
        bool cutoffAfter = false;
        // A drive mode fade running at the chunk's start: the section takes its settings at
        // every sample, moved or not.
        bool sectionFades = true;
        // The section's fields the steps work out, as the destinations of their routes (see
        // updateSectionSettings).
        uint64_t sectionFields = allSectionFields;
    };
    ChunkPlan planChunk (const ChunkFlags& flags, uint32_t changedWheels);
    void runControlSteps (int numSamples, const ChunkFlags& flags, const ChunkPlan& plan);
    void runControlStep (int i, const ChunkFlags& flags, const ChunkPlan& plan);
    void advanceFreeSources (int numSamples);
    void renderEnvelopeSources (int numSamples, bool cutoffReadsFilterEnv);
    void advanceLfo (int from, int to);
    SampleSources sourcesAt (int i) const noexcept;
    bool advanceGlide() noexcept;
    // beatSine: the sine of s.beatPhase when it was worked out ahead, or nullptr
    void fillSourceValues (const SampleSources& s, const float* beatSine = nullptr);
    void evaluateMatrix (const SampleSources& s, bool follow, bool allSlots, const float* beatSine = nullptr);
    void evaluateMovingRoutes (bool follow);
    void evaluateMovingRoutesAt (int i, bool follow);
    const float* chunkSourceValues (int source) const noexcept;
    void runCutoffPass (int numSamples, bool matrix, bool follow);
    bool movingRoutesInPasses (const float* (&slotSources)[ModRouting::numSlots], const float* beatSines) const noexcept;
    void runStepsWithMatrixAhead (int numSamples, const ChunkFlags& flags, const ChunkPlan& stepPlan,
                                  const float* const (&slotSources)[ModRouting::numSlots]);
    void takeMatrixChunkResults();
    void holdSteadyFrames (int numSamples, const ChunkPlan& plan);
    // What turns the bent note's frequency into the sources' frequencies: osc 2's two sides
    // apart by detune, beat and spread, the drift between the oscillators, their own pitches and
    // the sub's ratio. It holds while only the bend and the glide move the pitch.
    struct PitchFactors
    {
        // fL = (leftScaled ? f0 * leftRatio : f0) + leftOffset, and likewise on the right
        bool leftScaled = false, rightScaled = false;
        float leftRatio = 1.0f, rightRatio = 1.0f, leftOffset = 0.0f, rightOffset = 0.0f;
        float osc1Ratio = 1.0f, osc2Ratio = 1.0f, drift = 1.0f, subRatio = 1.0f;
        float nyquist = 0.0f, rate = 1.0f;
    };
    // The frequencies of one host sample, or of four side by side.
    template <typename V>
    struct SourcePitch
    {
        V osc1Hz, osc2LeftHz, osc2RightHz, subHz, beatIncrement;
        V left, right; // osc 2's two sides before its own pitch and the drift
    };
    template <typename V>
    // drift: a drift for each lane in place of the factors' one, or nullptr
    static SourcePitch<V> pitchOf (V noteHz, const PitchFactors& k, const V* drift = nullptr) noexcept;
    float bentNoteHz (float bend) noexcept;
    void updatePitchFactors (const ChunkFlags& flags);
    void stepDrift();
    void walkDrift (float* octaves, int n);
    void updatePitch (const ChunkFlags& flags, int i, bool factorsMove);
    void takePitch (const SourcePitch<float>& p) noexcept;
    void runPitchPass (int numSamples, float* beatPhases = nullptr);
    void advanceBeatPhase (float increment) noexcept;
    void walkBeatPhase (int numSamples, float increment, float* phases) noexcept;
    static float nextBeatPhase (float phase, float increment) noexcept;
    void updateShapes (const ChunkFlags& flags);
    // the host samples a pass of runStepsWithMatrixAhead takes at a time
    static constexpr int matrixStretch = 64;
    void shapeStretch (float* const (&sums)[numModDestinations], int first, int count);
    void updateLevels (const ChunkFlags& flags);
    void updateSectionSettings (const ChunkFlags& flags, uint64_t fields);
    bool updateCutoff (float filterEnv);
    float cutoffSemitones (float filterEnv) const noexcept;
    void takeCutoffsAfterSteps (int numSamples);
    bool takeCutoff (float semitones);
    // the cutoff the base takes at a ratio, within the filter's range
    static float cutoffOfRatio (float base, float ratio) noexcept;
    void updateBands (const ChunkFlags& flags, DriveFilterSection::MultibandSettings& bands);
    void updateEffects (const ChunkFlags& flags, bool chunkStart);
    void updateOutputFactors();
    void carryLfoOffsets (const SampleSources& s);
    void updateNoiseLevels();
    void updateSend();

    // ---- rendering (MonoVoiceRender.cpp)
    int renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const ControllerChange* changes,
                     int numChanges);
    bool takesChangesWithin (int numSamples, const ChunkFlags& flags) const;
    void takeController (const ControllerChange& change) noexcept;
    void rampWheel (LinearRamp& r, std::vector<float>& out, HeldFill<float, 1>& held, ControllerChange::Kind kind,
                    int numSamples);
    void recordPitchFrame (int i);
    void recordShapeFrame (int i);
    void takeShapeFrame (int i);
    void recordLevelFrame (int i);
    void recordOversampledSteps (int i);
    void drawHeldNoise (int from, int numSamples);
    void renderSources (int numSamples);
    void renderOscillatorPair (PdOscillator& left, PdOscillator& right, PdOscillator& rightPartner, bool& shared,
                               const float* gains, int handOver, const PdOscillatorInputs& leftInputs,
                               const PdOscillatorInputs& rightInputs, float* outLeft, float* outRight, int numSamples);
    void renderSyncedSources (int numSamples);
    void renderSub (int numSamples);
    void renderSection (float* left, float* right, int numSamples, const ChunkFlags& flags, bool osc2SharedAtStart);
    bool downsamplesInLoop (int h, int end, int numSamples) const noexcept;
    void processMonoDownsampling (float* left, int numSamples, DriveFilterSection::Ports& ports);
    void mixSources (float* left, float* right, int h, int end, bool ring, bool bothSides);
    template <bool ring> void mixSources (float* left, float* right, int h, int end, bool bothSides);
    void shareRightOscillators();
    void unshareRightOscillator (PdOscillator& left, PdOscillator& right, PdOscillator& rightPartner, bool& shared);
    ChunkFlags readChunkFlags() const;
    void renderOutputStage (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool tailOnly, const ChunkFlags& flags);
    void renderPlainOutput (float* outLeft, float* outRight, int numSamples, float monoLowOn, float monoLowHz) noexcept;
    void renderEffectedOutput (float* outLeft, float* outRight, int numSamples, float monoLowLimit) noexcept;
    float nextStartFadeGain() noexcept;
    static void addToOutput (float* outLeft, float* outRight, int i, MidSide ms) noexcept;
    struct EffectSettings
    {
        float rate = 0.6f, depth = 0.5f, feedback = 0.0f, mix = 0.5f;
        float tiltDb = 0.0f, notchHz = 800.0f, notchDepth = 0.0f;
    };
    void handEffectSettings (const EffectSettings& fx, const ChunkFlags& flags, bool chunkStart);
    void setEffectsFromSmoothers (const ChunkFlags& flags, bool chunkStart);
    bool effectTailsRinging() const noexcept;

    VoiceParameterSource& source;
    MacroValueSource& processor;

    PdOscillator osc1Left, osc1Right, osc2Left, osc2Right;
    // The sub gets the same settings on both sides, so one serves both.
    SubOscillator sub;
    DcBlocker mixDcBlockLeft, mixDcBlockRight;
    DcBlocker outputDcBlockLeft, outputDcBlockRight;
    DcBlocker monoLowFilter;
    DriveFilterSection section;
    NoiseGenerator noiseLeft, noiseRight;
    ModFxLine modFxLeft, modFxRight;
    PostEq postEqLeft, postEqRight;
    Envelope ampEnvelope, filterEnvelope, dcw1Envelope, dcw2Envelope;
    Lfo lfo;
    HalfBandDownsampler downsampler;

    std::array<LinearRamp, numLinearRamps> ramps;
    MultiplicativeRamp cutoffRamp { 1.0f }, mbdLowCrossRamp { 1.0f }, mbdHighCrossRamp { 1.0f }, postEqNotchHzRamp { 1.0f };

    std::array<std::atomic<float>*, numVoiceParams> parameters {};

    std::atomic<float> modWheelInput { 0.0f }, aftertouchInput { 0.0f };
    float pitchBendSemitones = 0.0f, tempoBpm = 0.0f;
    double sampleRate = 44100.0;
    int blockSize = 0;
    int latencySamples = 0;

    // In double: with a long glide the per-sample step falls below a float's resolution near the
    // target and the pitch would stall up to a third of a semitone short of it.
    double glideNote = 0.0, glideCoefficient = 1.0;
    float targetNote = 0.0f;
    float velocity = 1.0f, keyValue = 0.5f;
    float filterEnvVelocityScale = 1.0f, driveVelocityScale = 1.0f;
    // The values above (and noteRandomValue) belong to the note. When a note starts while the
    // voice still sounds they move from where they stand to the new note's values along a
    // smoothstep of noteGlideLength samples: in one step they would step the level wherever they
    // reach it (amp, drive), and a straight line still clicks at its two corners. Only a note
    // from silence jumps; the start fade covers that. The glide ends exactly on the values, so
    // chunk plans hold the values again from there.
    NoteValues noteValueStart {}, noteValueTarget { 1.0f, 0.5f, 0.0f, 1.0f, 1.0f };
    int noteGlideLength = 1, noteGlideRemaining = 0;
    bool noteValuesGliding = false;
    int currentNote = -1;

    juce::Random driftRandom { 0x5A0D1234 };
    float driftValue = 0.0f, driftTarget = 0.0f, driftCoefficient = 1.0f;
    int driftCounter = 0, driftHoldSamples = 1;

    juce::Random noteRandomGenerator { 0x051A7E11 }, smoothRandomGenerator { 0x05A771CE };
    float noteRandomValue = 0.0f, smoothRandomValue = 0.0f, smoothRandomTarget = 0.0f, smoothRandomCoefficient = 1.0f;
    int smoothRandomCounter = 0, smoothRandomHoldSamples = 1;
    float beatPhase = 0.0f;

    SwitchCrossfade subRoutingSwitch, feedbackPositionSwitch;
    int startFadeLength = 1, startFadeRemaining = 0;

    // While both sides of an oscillator get the same inputs they stay bit-identical, so the right
    // one is not run and takes the left one's output; the first sample that would make them
    // differ copies the left state over and both run from then on (until the next reset).
    bool osc1RightShared = true, osc2RightShared = true;
    double cachedGlideNote = -1.0;
    float cachedNoteHz = 0.0f;
    // the note's frequency bent by cachedBend (a bend that holds costs no exp2 per sample)
    float cachedBend = 0.0f, cachedBentHz = 0.0f;
    // the detune ratios of osc 2's two sides, for the cents and spread they were worked out for
    float cachedDetuneCents = 0.0f, cachedSpread = 1.0f, detuneRatioLeft = 1.0f, detuneRatioRight = 1.0f;

    ModSlot matrixSlots[numMatrixSlots] {};
    ModSlot macroModSlots[numMacros] {};
    // the slots the routing was last built from: a chunk whose snapshot equals them keeps it
    ModSlot builtMatrixSlots[numMatrixSlots] {};
    ModSlot builtMacroSlots[numMacros] {};
    bool routingBuilt = false;
    // The acting routes of the chunk's snapshot, the shaped value of each slot, and the slots
    // whose source moves within the chunk (only these are shaped again after its first sample).
    ModRouting routing;
    float shapedSlots[ModRouting::numSlots] {};
    int32_t movingSlots[ModRouting::numSlots] {};
    int numMovingSlots = 0;
    // the routes to the destinations the moving slots reach, evaluated again every sample
    ModRouteSelection movingRoutes;
    // The results hold nothing (sums 0, amp 1, no absolute values, no envelope offsets): with no
    // slot acting, evaluating the matrix again would leave them so.
    bool modulationAtRest = false;
    // whether the matrix was evaluated in this chunk (its envelope offsets are then taken at its end)
    bool matrixEvaluated = false;
    struct SlotPointers
    {
        std::atomic<float>* source = nullptr;
        std::atomic<float>* mode = nullptr;
        std::atomic<float>* curve = nullptr;
        std::atomic<float>* destinations[numTargetsPerSlot] {};
        std::atomic<float>* depths[numTargetsPerSlot] {};
    };
    SlotPointers slotPointers[numMatrixSlots];
    SlotPointers macroPointers[numMacros];
    struct LfoInputs
    {
        float freeRateHz = -1.0f, rateValue = -1.0f, phaseDegrees = 0.0f;
        int shape = -1;
        bool synced = false;
        bool operator== (const LfoInputs&) const = default;
    };
    LfoInputs lastLfoInputs;
    int lfoShape = 0;
    bool lfoSynced = false;

    // What the control step last worked out, held for the samples that do not redo it.
    struct ControlState
    {
        OversampledControl c;
        SourceControl sources;
        DriveFilterSection::Settings settings;
        DriveFilterSection::MultibandSettings bands;
        EffectSettings fx;
        SampleSources sampleSources;
        PitchFactors pitch;
        float beatIncrement = 0.0f;
        float lastStepBeatPhase = 0.0f; // the beat phase the chunk's last step read
        float cutoffBase = 20000.0f, envAmount = 0.0f;
        float outputFactor = 1.0f, absoluteAmp = 1.0f;
        float noisePost = 0.0f, send = 0.0f, driftAmount = 0.0f;
        bool handedOver = false;
    };
    ControlState control;
    std::atomic<float>* lfoShapeValue = nullptr;
    std::atomic<float>* lfoSyncValue = nullptr;

    float lfoRateOffset = 0.0f, lfoDepthOffset = 0.0f, osc2PhaseModulation = 0.0f;
    // Envelope modulation in the order osc 1 DCW, osc 2 DCW, amp, filter.
    EnvelopeOffsets envelopeOffsets[4] {};
    ModulationResults modulation {};
    float sourceValues[numModSources] {};
    float macroValues[numMacros] {};
    ModulationMonitor monitor;

    EnvelopeBinding ampBinding, filterBinding, osc1DcwBinding, osc2DcwBinding;
    EnvelopeSettings ampSettings, filterSettings, osc1DcwSettings, osc2DcwSettings;

    // While the sound is the same on both sides only the left side of the mix DC blocker, the
    // section and the downsampler runs; the right side's memory is a copy of the left's until the
    // first sample that differs hands it over (sidesMirrored), and likewise per chunk for the
    // downsampler (downsamplerMirrored).
    bool sidesMirrored = true, downsamplerMirrored = true, chunkMono = true;
    // Whether the chunk went through the downsampler inside the section's loop (renderSection).
    bool downsampledInLoop = false;

    ChunkFrames frames;
    ChunkSources chunkSources;
    // The controller changes the chunk being rendered takes in, their samples counted in the
    // caller's buffer from chunkStartSample.
    const ControllerChange* chunkChanges = nullptr;
    int numChunkChanges = 0, chunkStartSample = 0;
    juce::AudioBuffer<float> workBuffer, oversampledBuffer;
    std::vector<float> ampGainBuffer, noisePostLeft, noisePostRight;

    JUCE_DECLARE_NON_COPYABLE (MonoVoice)
};
} // namespace veskand::dsp
