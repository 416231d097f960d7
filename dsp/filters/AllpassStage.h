#pragma once

#include "dsp/maths/FastMath.h"

#include <algorithm>
#include <array>

// First-order allpass, y = x1 - a x + a y1 with a = (1 - t) / (1 + t), t = tan (pi f / fs):
// one stage of the phaser's sweep. Real-time safe; the corner is kept within 20 Hz .. 0.45 fs.
namespace veskand::dsp
{
struct AllpassStage
{
    double sampleRate = 44100.0;
    float coefficient = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    void prepare (double rate) noexcept;
    void reset() noexcept;
    // Inline and without a division of its own: the phaser moves its stages every sample.
    // (1 - tan w) / (1 + tan w) = tan (pi / 4 - w), and pi / 4 - w stays within +-pi / 4.
    void setFrequency (float hz) noexcept
    {
        const auto f = hz > 20.0f ? std::min (hz, highestHz) : 20.0f; // NaN sits at 20 Hz
        coefficient = fastmath::fastTan (0.785398163f - piOverRate * f);
    }

    // The corners of four stages at once (a phaser sweeps its stages together): each stage gets
    // what setFrequency (its lane of hz) would give it.
    static void setFrequencies (std::array<AllpassStage, 4>& stages, Float4 hz) noexcept
    {
        const Float4 a = coefficientsFor (stages, hz);
        for (int k = 0; k < 4; ++k)
            stages[(size_t) k].coefficient = lane (a, k);
    }
    // What setFrequencies would set, without setting it.
    static Float4 coefficientsFor (const std::array<AllpassStage, 4>& stages, Float4 hz) noexcept
    {
        const auto& s = stages[0];
        const Float4 kept = hz < s.highestHz ? hz : broadcast (s.highestHz);
        const Float4 f = hz > 20.0f ? kept : broadcast (20.0f); // NaN sits at 20 Hz
        return fastmath::fastTan (0.785398163f - s.piOverRate * f);
    }

    // The corner's factor and upper clamp, for a caller that works out coefficientsFor itself.
    float getPiOverRate() const noexcept { return piOverRate; }
    float getHighestHz() const noexcept { return highestHz; }

    float process (float x) noexcept
    {
        const auto y = x1 - coefficient * x + coefficient * y1;
        x1 = x;
        y1 = y;
        return y;
    }

private:
    float piOverRate = 3.14159265f / 44100.0f;
    float highestHz = 0.45f * 44100.0f;
};
} // namespace veskand::dsp
