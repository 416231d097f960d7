/*
 * Holds the set-up side of the section, while filtering itself stays inline in the header.
 */
#include "dsp/filters/Biquad.h"

namespace veskand::dsp
{
void Biquad::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    reset();
}

void Biquad::reset() noexcept
{
    x1 = x2 = y1 = y2 = 0.0f;
}

void Biquad::setCoefficients (double nb0, double nb1, double nb2, double na0, double na1, double na2) noexcept
{
    // na0 must not be zero. Dividing in double leaves just one rounding to float per coefficient.
    const auto inv = 1.0 / na0;
    b0 = (float) (nb0 * inv);
    b1 = (float) (nb1 * inv);
    b2 = (float) (nb2 * inv);
    a1 = (float) (na1 * inv);
    a2 = (float) (na2 * inv);
}

void Biquad::trackWithoutFiltering (float x) noexcept
{
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = x;
}
} // namespace veskand::dsp
