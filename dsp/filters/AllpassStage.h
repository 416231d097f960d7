#pragma once

// First-order allpass, y = x1 - a x + a y1 with a = (1 - t) / (1 + t), t = tan (pi f / fs):
// one stage of the phaser's sweep. Real-time safe; the corner is kept below 0.45 fs.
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
    // Clamps to 20 Hz .. 0.45 fs before the tangent.
    void setFrequency (float hz) noexcept;

    float process (float x) noexcept
    {
        const auto y = x1 - coefficient * x + coefficient * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};
} // namespace veskand::dsp
