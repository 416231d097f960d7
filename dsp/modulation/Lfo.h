#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The voice's low-frequency oscillator: sine, triangle, square or sample-and-hold, free running
// in Hz or locked to the tempo through LfoSyncDivisions. Ticked once per host sample on the
// audio thread; no allocation after prepare (setRateRange copies a range and belongs in prepare).
namespace veskand::dsp
{
struct LfoSyncDivision
{
    const char* label;
    float beats; // length of one LFO cycle in beats
};

// The rate knob's positions when the LFO follows the tempo, slowest first. The editor shows the
// same labels.
inline constexpr std::array<LfoSyncDivision, 10> LfoSyncDivisions { {
    { "1/1", 4.0f },
    { "1/2", 2.0f },
    { "1/3", 4.0f / 3.0f },
    { "1/4", 1.0f },
    { "1/6", 2.0f / 3.0f },
    { "1/8", 0.5f },
    { "1/12", 1.0f / 3.0f },
    { "1/16", 0.25f },
    { "1/24", 1.0f / 6.0f },
    { "1/32", 0.125f },
} };

class Lfo
{
public:
    enum Shape { sine = 0, triangle = 1, square = 2, sampleAndHold = 3 };

    Lfo();

    // Host rate. Restarts the cycle and the sample-and-hold sequence.
    void prepare (double sampleRate);
    // Phase 0 and held value 0; a fresh held value when the shape is sample-and-hold.
    void restart();
    // A restart whose sample-and-hold sequence also starts over, as after prepare: a voice reset
    // (a restored session, a panic) then plays the same held values whatever came before.
    void reset();

    // The rate knob's range: its normalised position picks the sync division.
    void setRateRange (const juce::NormalisableRange<float>& range);
    const juce::NormalisableRange<float>& getRateRange() const noexcept { return rateRange; }

    // Tempo in BPM (0 or below means 120); a synced LFO follows it at once.
    void setTempo (float bpm) noexcept;

    // freeRateHz: the free-running rate (clamped 0.001..200); rateValue: the rate knob's value in
    // Hz, which picks the division when synced; phaseDegrees: the phase offset; shape: the
    // "lfo1Shape" index; synced: "lfo1Sync" is on.
    void updateRate (float freeRateHz, float rateValue, float phaseDegrees, int shape, bool synced) noexcept;

    // One host sample: the shape's value in -1..1.
    float tick() noexcept;
    // One host sample whose value nobody hears (the depth is 0): it moves on as tick() does.
    void advance() noexcept;
    // numSamples calls of tick(), each value times gain into out; numSamples calls of advance().
    void render (float* out, int numSamples, float gain) noexcept;
    void advance (int numSamples) noexcept;

    int getShape() const noexcept { return shape; }
    bool isSynced() const noexcept { return synced; }
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }
    float getSyncBeats() const noexcept { return syncBeats; }
    float getHeldValue() const noexcept { return heldValue; }

private:
    void updateIncrement() noexcept;
    float drawHeldValue() noexcept { return 2.0f * random.nextFloat() - 1.0f; }

    double sampleRate = 44100.0;
    float inverseSampleRate = 1.0f / 44100.0f;
    float phase = 0.0f;
    float increment = 1.0f / 44100.0f;
    float freeRateHz = 1.0f;
    float tempoBpm = 120.0f;
    float phaseOffset = 0.0f;
    float heldValue = 0.0f;
    int shape = sine;
    float syncBeats = 0.5f;
    bool synced = false;
    static constexpr juce::int64 sampleAndHoldSeed = 0x010F010F;
    juce::Random random { 0xC0FFEE };
    juce::NormalisableRange<float> rateRange { 0.05f, 20.0f };
};
} // namespace veskand::dsp
