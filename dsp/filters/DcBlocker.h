#pragma once

// One-pole DC blocker (first-order high-pass y = R (x - x1 + y1)) with a settable corner.
// Real-time safe: no allocation, no locks; a non-positive sample rate makes it output silence.
namespace veskand::dsp
{
struct DcBlocker
{
    double sampleRate = 0.0;
    float cutoff = 0.0f;      // Hz
    float coefficient = 0.0f; // R = exp (-2 pi fc / fs)
    float x1 = 0.0f;
    float y1 = 0.0f;

    // Sets the rate, clears the state and sets the corner.
    void prepare (double rate, float cutoffHz);
    void reset() noexcept;

    // Clamps to 0 .. 0.45 fs (20 kHz without a rate) and recomputes R.
    void setCutoff (float hz) noexcept;
    void updateCoefficient() noexcept;

    float process (float x) noexcept
    {
        const auto y = (x - x1 + y1) * coefficient;
        x1 = x;
        y1 = y;
        return y;
    }
};
} // namespace veskand::dsp
