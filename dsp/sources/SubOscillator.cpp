#include "dsp/sources/SubOscillator.h"
#include "dsp/maths/FastMath.h"

namespace veskand::dsp
{
namespace
{
float smoothstep (float x) noexcept { return (3.0f - 2.0f * x) * x * x; }
} // namespace

void SubOscillator::prepare (double oversampledRate)
{
    waveGainTable(); // built here rather than on the audio thread
    sampleRate = oversampledRate;
    inverseSampleRate = oversampledRate > 0.0 ? (float) (1.0 / oversampledRate) : 0.0f;
    declickLength = std::max (1, juce::roundToInt (0.005 * oversampledRate));
    reset();
}

void SubOscillator::reset() noexcept
{
    phase = 0.0f;
    increment = 0.0f;
    declickRemaining = 0;
    declickFollowsPhase = false;
    oldPhase = 0.0f;
    oldIncrement = 0.0f;
    mode = requestedMode;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
}

void SubOscillator::setMode (int newMode) noexcept
{
    requestedMode = newMode == pdMode ? pdMode : sineMode;
    if (declickRemaining > 0 && ! declickFollowsPhase)
        mode = requestedMode; // hidden by the running restart crossfade
}

void SubOscillator::setWave (int newWave) noexcept
{
    requestedWave = juce::jlimit (0, numPdWaves - 1, newWave);
    if (declickRemaining > 0 && ! declickFollowsPhase)
    {
        wave = requestedWave;
        gain = waveGainTable()[(size_t) wave];
    }
}

void SubOscillator::restart() noexcept
{
    oldPhase = phase;
    oldIncrement = increment;
    oldShape = { mode, wave, dcw, gain };
    declickRemaining = declickLength;
    declickFollowsPhase = false;
    mode = requestedMode;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
    phase = 0.0f;
}

float SubOscillator::sample (const Shape& shape, float p) noexcept
{
    if (shape.mode == sineMode)
        return fastmath::sin2pi (p);
    return pdWaveSample (shape.wave, p, shape.dcw, 16.0f) * shape.gain;
}

void SubOscillator::startSwitchFadeIfRequested() noexcept
{
    if (declickRemaining > 0 || (requestedMode == mode && requestedWave == wave))
        return;
    // in sine mode the wave is not heard, so a wave change alone needs no crossfade
    const bool audibleChange = requestedMode != mode || (requestedMode == pdMode && requestedWave != wave);
    if (audibleChange)
    {
        oldShape = { mode, wave, dcw, gain };
        declickRemaining = declickLength;
        declickFollowsPhase = true;
    }
    mode = requestedMode;
    wave = requestedWave;
    gain = waveGainTable()[(size_t) wave];
}

float SubOscillator::next() noexcept
{
    startSwitchFadeIfRequested();

    const Shape current { mode, wave, dcw, gain };
    float value = sample (current, phase);

    if (declickRemaining > 0)
    {
        Shape outgoing = oldShape;
        float outgoingPhase = oldPhase;
        if (declickFollowsPhase)
        {
            outgoing.dcw = dcw;
            outgoingPhase = phase;
        }
        else
        {
            oldPhase += oldIncrement;
            oldPhase -= std::floor (oldPhase);
        }
        const float s = smoothstep (1.0f - (float) declickRemaining / (float) declickLength);
        value = (1.0f - s) * sample (outgoing, outgoingPhase) + s * value;
        --declickRemaining;
    }

    phase += increment;
    if (phase >= 1.0f)
        phase -= std::floor (phase);
    return value;
}
} // namespace veskand::dsp
