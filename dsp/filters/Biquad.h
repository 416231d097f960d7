#pragma once

// Second-order section, direct form I: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, coefficients
// normalised by a0. Real-time safe; coefficients are computed by the owner (see PostEq).
namespace veskand::dsp
{
struct Biquad
{
    double sampleRate = 44100.0;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    // Rate (44100 when not positive) and zero states; the coefficients are kept.
    void prepare (double rate) noexcept;
    void reset() noexcept;
    // Takes the raw coefficients and divides them by a0.
    void setCoefficients (double nb0, double nb1, double nb2, double na0, double na1, double na2) noexcept;
    // Makes the history what a unity section would hold after x, so a bypassed section that is
    // switched back in resumes without a step.
    void trackWithoutFiltering (float x) noexcept;

    float process (float x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace veskand::dsp
