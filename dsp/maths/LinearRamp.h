#pragma once

#include "dsp/maths/RepeatedSum.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// A value that ramps linearly to its target over a set number of samples: juce::SmoothedValue's
// linear ramp of a float, step for step and to the bit, the same calls. Its values over a run
// (fill) are taken many steps at a time where the rounding allows (RepeatedSum), instead of one
// add waiting on the one before per sample.
namespace veskand::dsp
{
class LinearRamp
{
public:
    LinearRamp() noexcept = default;

    // Ramps of numSteps samples from now on; stops a ramp that runs, at its target.
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float value) noexcept
    {
        target = current = value;
        countdown = 0;
    }

    void setTargetValue (float value) noexcept
    {
        if (value == target)
            return;
        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (value);
            return;
        }
        target = value;
        countdown = stepsToTarget;
        step = (target - current) / (float) countdown;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }

    float getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;
        --countdown;
        if (isSmoothing())
            current += step;
        else
            current = target;
        return current;
    }

    // numSamples steps at once: a product, not the sum of the steps (as juce's skip)
    float skip (int numSamples) noexcept
    {
        if (numSamples >= countdown)
        {
            setCurrentAndTargetValue (target);
            return target;
        }
        current += step * (float) numSamples;
        countdown -= numSamples;
        return current;
    }

    // The next n values into out, those n calls of getNextValue would give.
    void fill (float* out, int n) noexcept
    {
        int i = 0;
        while (i < n && countdown > 1)
        {
            // the steps before the last add the step; a negative value moves as its magnitude does
            const bool negative = current < 0.0f;
            const auto run = RepeatedSum<float>::from (negative ? -current : current, negative ? -step : step,
                                                       std::min (n - i, countdown - 1));
            if (run.count == 0)
            {
                out[i++] = getNextValue();
                continue;
            }
            // each value from the run's start rather than from the one before, so the loop runs
            // in vector lanes; a negative value's sign bit set on its magnitude
            const auto sign = negative ? 0x80000000u : 0u;
            for (int k = 1; k <= run.count; ++k)
                out[i + k - 1] = std::bit_cast<float> ((run.bits + (uint32_t) k * (uint32_t) run.delta) | sign);
            i += run.count;
            current = out[i - 1];
            countdown -= run.count;
        }
        if (i < n && countdown > 0)
            out[i++] = getNextValue();
        std::fill (out + i, out + n, target);
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};
} // namespace veskand::dsp
