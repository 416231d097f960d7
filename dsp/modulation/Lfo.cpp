#include "dsp/modulation/Lfo.h"
#include "dsp/effects/RunLanes.h"
#include "dsp/maths/LibrarySine.h"
#include "dsp/maths/RepeatedSum.h"

namespace veskand::dsp
{
Lfo::Lfo() = default;

void Lfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    random.setSeed (sampleAndHoldSeed);
    phase = 0.0f;
    heldValue = 0.0f;
    updateIncrement();
}

void Lfo::restart()
{
    phase = 0.0f;
    heldValue = shape == sampleAndHold ? drawHeldValue() : 0.0f;
}

void Lfo::reset()
{
    random.setSeed (sampleAndHoldSeed);
    restart();
}

void Lfo::setRateRange (const juce::NormalisableRange<float>& range) { rateRange = range; }

void Lfo::setTempo (float bpm) noexcept
{
    tempoBpm = std::isfinite (bpm) && bpm > 0.0f ? bpm : 120.0f;
    if (synced)
        updateIncrement();
}

void Lfo::updateRate (float newFreeRateHz, float rateValue, float phaseDegrees, int newShape, bool shouldSync) noexcept
{
    freeRateHz = juce::jlimit (0.001f, 200.0f, std::isfinite (newFreeRateHz) ? newFreeRateHz : 1.0f);

    // the rate knob's ten sync steps spread evenly over its travel
    // clamped first: the range asserts on values outside it
    const auto knob = std::isfinite (rateValue) ? juce::jlimit (rateRange.start, rateRange.end, rateValue) : rateRange.start;
    const auto position = juce::jlimit (0.0f, 1.0f, rateRange.convertTo0to1 (knob));
    const auto row = juce::jlimit (0, (int) LfoSyncDivisions.size() - 1, juce::roundToInt (9.0f * position));
    syncBeats = juce::jlimit (0.03125f, 16.0f, LfoSyncDivisions[(size_t) row].beats);

    const auto s = juce::jlimit (0, 3, newShape);
    if (s != shape && s == sampleAndHold)
        heldValue = drawHeldValue();
    shape = s;

    synced = shouldSync;
    updateIncrement();
    phaseOffset = std::isfinite (phaseDegrees) ? phaseDegrees / 360.0f : 0.0f;
}

void Lfo::updateIncrement() noexcept
{
    const auto cyclesPerSecond = synced ? tempoBpm / 60.0f / syncBeats : freeRateHz;
    increment = inverseSampleRate * cyclesPerSecond;
}

float Lfo::tick() noexcept
{
    auto p = phase + phaseOffset;
    p -= std::floor (p);

    float value = 0.0f;
    switch (shape)
    {
        case sine:          value = std::sin (juce::MathConstants<float>::twoPi * p); break;
        case triangle:      value = p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p; break;
        case square:        value = p < 0.5f ? 1.0f : -1.0f; break;
        case sampleAndHold: value = heldValue; break;
        default:            break;
    }

    advance();
    return value;
}

void Lfo::advance() noexcept
{
    phase += increment;
    if (phase >= 1.0f)
    {
        phase -= std::floor (phase);
        if (shape == sampleAndHold)
            heldValue = drawHeldValue();
    }
}

// The sine's phases first, then their sines in one run (the same bits as std::sin in tick()).
void Lfo::render (float* out, int numSamples, float gain) noexcept
{
    if (shape != sine)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = tick() * gain;
        return;
    }
    // the phase before each sample's step, a binade at a time as advance (int) takes them
    for (int i = 0; i < numSamples;)
    {
        out[i] = phase;
        const auto run = RepeatedSum<float>::from (phase, increment, numSamples - i);
        if (run.count > 0)
        {
            run.write (out + i + 1, std::min (run.count, numSamples - 1 - i));
            phase = run.after (run.count);
            i += run.count;
        }
        else
        {
            advance();
            ++i;
        }
    }
    // tick()'s argument of the sine (the vector floor is exact for offsets of any sane size)
    const auto offset = phaseOffset;
    if (std::abs (offset) < 0x1p20f)
        lanes::inFours (numSamples, [out, offset] (int i, auto lane)
                        {
                            const auto p = lanes::loadFrom<decltype (lane)> (out + i) + decltype (lane) (offset);
                            lanes::storeTo (out + i, decltype (lane) (juce::MathConstants<float>::twoPi) * (p - simd::floor (p)));
                        });
    else
        for (int i = 0; i < numSamples; ++i)
            out[i] = juce::MathConstants<float>::twoPi * (out[i] + offset - std::floor (out[i] + offset));
    sineRun (out, out, numSamples);
    juce::FloatVectorOperations::multiply (out, gain, numSamples);
}

// The phase moves on a binade at a time (RepeatedSum); the steps into the next binade and the
// wraps, with their sample-and-hold draws, are taken one at a time.
void Lfo::advance (int numSamples) noexcept
{
    for (int left = numSamples; left > 0;)
    {
        const auto run = RepeatedSum<float>::from (phase, increment, left);
        if (run.count > 0)
        {
            phase = run.after (run.count);
            left -= run.count;
        }
        else
        {
            advance();
            --left;
        }
    }
}
} // namespace veskand::dsp
