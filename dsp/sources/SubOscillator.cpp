#include "dsp/sources/SubOscillator.h"
#include "dsp/sources/PdWaveShapes.h"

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

void SubOscillator::render (float* out, int begin, int end, const float* hz, const float* dcwValues) noexcept
{
    int h = begin;
    // a crossfade, or a switch waiting to start one, takes the full step
    for (; h < end && (declickRemaining > 0 || requestedMode != mode || requestedWave != wave); ++h)
    {
        setFrequency (hz[h]);
        setDcw (dcwValues[h]);
        out[2 * h] = next();
        out[2 * h + 1] = next();
    }
    if (h < end)
        renderSteady (out, h, end, hz, dcwValues);
}

// Without a crossfade the phase is a running sum and the shape depends on nothing else, so the
// phases go first, one by one, and the shapes follow four at a time.
void SubOscillator::renderSteady (float* out, int begin, int end, const float* hz, const float* dcwValues) noexcept
{
    constexpr int runHostSamples = 32;
    constexpr int runLength = 2 * runHostSamples;
    alignas (16) float phases[runLength], dcws[runLength], values[runLength];

    for (int first = begin; first < end; first += runHostSamples)
    {
        const int hosts = std::min (runHostSamples, end - first);
        const int n = 2 * hosts;
        for (int h = 0; h < hosts; ++h)
        {
            setFrequency (hz[first + h]);
            setDcw (dcwValues[first + h]);
            for (int k = 2 * h; k < 2 * h + 2; ++k)
            {
                phases[k] = phase;
                dcws[k] = dcw;
                phase += increment;
                if (phase >= 1.0f)
                    phase -= std::floor (phase);
            }
        }
        for (int k = n; k < ((n + 3) & ~3); ++k)
        {
            phases[k] = phases[n - 1];
            dcws[k] = dcws[n - 1];
        }

        for (int k = 0; k < n; k += 4)
        {
            const auto p = Float4Sse::load (phases + k);
            const auto v = mode == sineMode ? fastmath::sin2pi (p) : pdWaveOf (wave, p, Float4Sse::load (dcws + k), 16.0f) * gain;
            v.store (values + k);
        }
        std::copy_n (values, n, out + 2 * first);
    }
}
} // namespace veskand::dsp
