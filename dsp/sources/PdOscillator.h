#pragma once

#include "dsp/modulation/Envelope.h"

#include <array>
#include <cstdint>
#include <cmath>

// The phase-distortion oscillator: ten waves shaped by a DCW amount, pulse width, morph towards
// the next wave, hard sync to a partner and a crossfade that hides restarts and wave changes.
// Runs at the oversampled rate on the audio thread; no allocation, no locks.
namespace veskand::dsp
{
inline constexpr int numPdWaves = 10;

// One sample of wave 0..9 at phase 0..1, DCW 0..1 (clamped) and resonance factor (waves 5, 6, 7
// and 9). Pure and thread-safe, so the editor's wave displays draw with it too. Any other wave
// index gives 0.
float pdWaveSample (int wave, float phase, float dcw, float resonance) noexcept;

// One loudness gain per wave so that every wave at full DCW sounds as loud as the saw. Built on
// first use (thread-safe), read-only afterwards.
const std::array<float, numPdWaves>& waveGainTable();

// Two-sample polynomial residual of a band-limited step of height 2 at phase 0: t is the phase,
// dt the phase increment per sample.
float polyBlep (float t, float dt) noexcept;

struct WaveSettings
{
    int wave = 0;
    float gain = 1.0f;
    float pulseWidth = 0.5f;
    float morph = 0.0f;
};

// The values the voice works out once per host sample, for a run of host samples.
struct PdOscillatorInputs
{
    const float* frequency = nullptr;
    const float* dcwDepth = nullptr;
    const float* pulseWidth = nullptr;
    const float* morph = nullptr;
};

// One oscillator of a synced pair, for PdOscillator::renderSyncedPair: its values per host
// sample, its gains (it runs where its gain is not 0, and always when its partner syncs to it)
// and where its output goes, two oversampled samples per host sample.
class PdOscillator;

struct PdSyncedMember
{
    PdOscillator* oscillator = nullptr;
    PdOscillatorInputs inputs;
    const float* gains = nullptr;
    bool alwaysRuns = false;
    float* out = nullptr;
};

class PdOscillator
{
public:
    PdOscillator();

    // Oversampled rate; a rate of 0 or below stops the oscillator.
    void prepare (double oversampledRate);
    // Phase 0, no crossfade or sync correction pending, envelope idle.
    void reset() noexcept;

    // Written once per host sample by the voice.
    void setFrequency (float hz) noexcept { frequency = hz; }
    void setDcwDepth (float depth) noexcept { dcwDepth = juce::jlimit (0.0f, 1.0f, depth); }
    void setPulseWidth (float width) noexcept { pulseWidth = juce::jlimit (0.05f, 0.95f, width); }
    void setMorph (float amount) noexcept { morphAmount = juce::jlimit (0.0f, 1.0f, amount); }

    // Latched switches. A new wave crossfades in over 5 ms; a change asked for while a wave
    // crossfade runs follows when it ends.
    void setWave (int newWave) noexcept;
    void setHardSync (bool shouldSync) noexcept { hardSync = shouldSync; }
    // Not owned; the two oscillators of one channel point at each other.
    void setSyncPartner (const PdOscillator* partner) noexcept { syncPartner = partner; }

    // Starts a new cycle at newPhase, crossfading from the running one over 5 ms.
    void restart (float newPhase) noexcept;

    // One oversampled sample.
    float tick() noexcept;

    // Host samples begin..end-1: for each, its values from inputs, then two oversampled samples
    // into out[2 h] and out[2 h + 1]. The same as setting the values and calling tick() twice per
    // host sample; runs without a crossfade, sync or pulse edges go four samples at a time, and so
    // do the pulses of "pwm" between their edges. With wraps, wraps[k] notes for the call's k-th
    // sample how much of it had passed when the phase wrapped, or -1 where it did not.
    void render (float* out, int begin, int end, const PdOscillatorInputs& inputs, float* wraps = nullptr) noexcept;

    // The two oscillators of one side, one of them synced to the other (or each to the other),
    // over host samples 0..numSamples-1. The same as setting both oscillators' values and ticking
    // first then second twice per host sample, where they run (a silent one gives zeros and only
    // its DCW envelope keeps time): the phases step one sample at a time (a synced one whose
    // partner runs on its own a stretch at a time between the partner's wraps), the wave shapes
    // of the plain samples go four at a time after them.
    static void renderSyncedPair (const PdSyncedMember& first, const PdSyncedMember& second, int numSamples) noexcept;

    // The oscillator's own DCW envelope; the voice sets, starts and releases it.
    Envelope dcwEnvelope;

    int getWave() const noexcept { return wave; }
    float getGain() const noexcept { return gain; }
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }
    bool isSynced() const noexcept { return hardSync; }
    // Whether the last tick's phase wrapped, and how much of that sample had passed before it.
    bool hasWrapped() const noexcept { return wrapped; }
    float getWrapFraction() const noexcept { return wrapFraction; }
    float getLastDcw() const noexcept { return lastDcw; }

    // The current wave crossfaded towards the next by the settings' morph.
    float morphSample (float phase, float dcw, const WaveSettings& settings, bool bandLimited) const noexcept;
    // One wave with the pulse-width warp, or the band-limited pulse of "pwm".
    float waveSample (int wave, float phase, float dcw, float pulseWidth, float gain, bool bandLimited) const noexcept;

private:
    struct Run;
    struct SyncedPass;
    // What the plain path of a step leaves for its wave shape: the phase and DCW it is taken at,
    // and the step an earlier sample left to add on.
    struct PlainStep
    {
        float phase, dcw, residual;
    };

    WaveSettings currentSettings() const noexcept { return { wave, gain, pulseWidth, morphAmount }; }
    // tick() with the DCW envelope's value and the partner's last wrap (as wrapMark() gives it)
    // given: returns true with the sample in out, or, on the plain path, false with what its wave
    // shape needs in plain (the state has stepped either way).
    bool step (float envelopeValue, float partnerWrap, float& out, PlainStep& plain) noexcept;
    void stepInto (SyncedPass& pass, int k, float partnerWrap) noexcept;
    // Whether every tick of this synced oscillator from here on, until the settings are latched
    // again, takes the plain path except where its partner wraps.
    bool followsPlainly() const noexcept;
    // The follower's share of a synced pair's run, given its partner's wraps: between two resets
    // its phase steps as a free one's does, a stretch at a time; each reset takes the full step.
    void followResets (SyncedPass& pass, const PdSyncedMember& self, int begin, int hosts, const float* partnerWraps) noexcept;
    void takeInputs (const PdOscillatorInputs& inputs, int hostSample) noexcept;
    // How much of the last sample had passed when the phase wrapped, or -1 if it did not wrap.
    float wrapMark() const noexcept { return wrapped ? wrapFraction : -1.0f; }
    float partnerWrapMark() const noexcept { return syncPartner != nullptr ? syncPartner->wrapMark() : -1.0f; }
    // Whether every tick from here on, until the settings are latched again, takes the plain path.
    bool staysPlain() const noexcept;
    // Whether every tick from here on, until the settings are latched again, is "pwm" alone: no
    // crossfade and no sync, only its own edges to band-limit.
    bool pulsesSteadily() const noexcept;
    // Whether the next host sample lies inside a restart crossfade whose two waves both take the
    // plain arithmetic (no pulse edges, no sync).
    bool fadesPlainly() const noexcept;
    void renderPlain (float* out, int begin, int end, const PdOscillatorInputs& inputs, bool restartFade, float* wraps) noexcept;
    void renderPulse (float* out, int begin, int end, const PdOscillatorInputs& inputs, float* wraps) noexcept;
    // A run's host values and DCW envelope, worked out as takeInputs and step do; then its phases,
    // stepped as advancePhase steps them, leaving the state as the run's last tick would.
    void beginRun (Run& run, const PdOscillatorInputs& inputs, int first, int hosts) noexcept;
    void stepRunPhases (Run& run) noexcept;
    // Both, and the run's wraps noted for a synced partner when wraps (this run's place) is given.
    void startRun (Run& run, const PdOscillatorInputs& inputs, int first, int hosts, float* wraps) noexcept;
    // One sample's step of the phase without a sync reset: notes a wrap and how much of the
    // sample had passed before it.
    void advancePhase() noexcept
    {
        wrapped = false;
        wrapFraction = 0.0f;
        phase += increment;
        if (phase >= 1.0f)
        {
            wrapped = true;
            wrapFraction = increment > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - (phase - 1.0f) / increment) : 0.0f;
            phase -= std::floor (phase);
        }
    }

    double sampleRate = 44100.0;
    float inverseSampleRate = 1.0f / 44100.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    float frequency = 0.0f;
    float dcwDepth = 1.0f;
    float gain = 1.0f;
    int wave = 0;
    int requestedWave = 0;
    float pulseWidth = 0.5f;
    float morphAmount = 0.0f;
    const PdOscillator* syncPartner = nullptr;
    bool hardSync = false;
    bool wrapped = false;
    float wrapFraction = 0.0f;
    float syncResidual = 0.0f; // the share of this sample's steps (sync, pulse edges) that falls on the next one
    int declickLength = 1;
    int declickRemaining = 0;
    bool declickFollowsPhase = false;
    float oldPhase = 0.0f;
    float oldDcw = 0.0f;
    float oldIncrement = 0.0f;
    WaveSettings oldSettings;
    float lastDcw = 0.0f;
};
} // namespace veskand::dsp
