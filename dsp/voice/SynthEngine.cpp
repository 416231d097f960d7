/*
 * Passes notes, controller values and tempo to one voice, then runs the master effects, the scope
 * and a peak meter over the mixed block. A block may be rendered in several ranges, but
 * processMaster takes the whole buffer, as the meter's fall is worked out from that buffer's
 * length. The level lives in an atomic, so another thread can read it while audio runs.
 */
#include "dsp/voice/SynthEngine.h"

#include <cmath>

namespace veskand::dsp
{
namespace
{
constexpr float meterFloorDb = -120.0f;
constexpr float meterFallDbPerSecond = 24.0f;
} // namespace

// The voice is handed parameterSource here, so that member must stay declared before voice in the
// header: members are built in declaration order, not in the order of this list.
SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& apvts, MacroValueSource& processor)
    : parameterSource (apvts),
      voice (parameterSource, processor)
{
}

void SynthEngine::bindFxParameters (juce::AudioProcessorValueTreeState& apvts)
{
    masterFx.bindParameters (apvts);
}

void SynthEngine::prepare (double sampleRate, int maxBlockSize)
{
    voice.prepare (sampleRate, maxBlockSize);
    masterFx.prepare (sampleRate);
    scope.clear();
    outputLevelDb.store (meterFloorDb, std::memory_order_relaxed);
}

void SynthEngine::reset()
{
    voice.reset();
    masterFx.reset();
    scope.clear();
    outputLevelDb.store (meterFloorDb, std::memory_order_relaxed);
}

void SynthEngine::noteOn (int note, float velocity, bool legato) { voice.noteOn (note, velocity, legato); }
void SynthEngine::noteOff() { voice.noteOff(); }

void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    voice.render (buffer, startSample, numSamples);
}

void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                          const ControllerChange* changes, int numChanges)
{
    voice.render (buffer, startSample, numSamples, changes, numChanges);
}

float SynthEngine::processMaster (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    masterFx.updateParameters();
    masterFx.process (buffer);
    // Scope and meter come after the rack so that they see the processed signal.
    scope.push (buffer);
    updateMeter (buffer, sampleRate);
    return outputLevelDb.load (std::memory_order_relaxed);
}

// Rises at once to the block's peak and falls by at most 24 dB per second of audio.
void SynthEngine::updateMeter (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    auto peak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

    // The logarithm of 0 is minus infinity, so silence takes the floor directly. A peak of 0.5
    // gives about -6 dB.
    const auto blockDb = peak > 0.0f ? std::max (meterFloorDb, 20.0f * std::log10 (peak)) : meterFloorDb;
    // 480 samples at 48000 Hz fall by 480 * 24 / 48000 = 0.24 dB. Without a positive rate the fall
    // is 1 dB a block.
    const auto fall = sampleRate > 0.0 ? (float) (buffer.getNumSamples() * meterFallDbPerSecond / sampleRate) : 1.0f;
    const auto previous = outputLevelDb.load (std::memory_order_relaxed);
    auto level = std::max ({ previous - fall, blockDb, meterFloorDb });
    // An infinite level minus a finite fall stays infinite, so once stored it would hold the meter
    // up for good.
    if (! std::isfinite (level))
        level = meterFloorDb;
    outputLevelDb.store (level, std::memory_order_relaxed);
}

int SynthEngine::getLatencySamples() const { return voice.getLatencySamples(); }

void SynthEngine::setModWheel (float value) { voice.setModWheel (controllerAmount (value)); }
void SynthEngine::setAftertouch (float value) { voice.setAftertouch (controllerAmount (value)); }
void SynthEngine::setPitchBend (int value) { voice.setPitchBendSemitones (pitchBendSemitones (value)); }

void SynthEngine::setTempoBpm (float bpm) { voice.setTempoBpm (std::isfinite (bpm) ? bpm : 0.0f); }
int SynthEngine::getCurrentNote() const { return voice.getCurrentNote(); }
float SynthEngine::getOutputLevelDb() const { return outputLevelDb.load (std::memory_order_relaxed); }
const ModulationMonitor& SynthEngine::getModulationMonitor() const { return voice.getMonitor(); }
} // namespace veskand::dsp
