#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/maths/Float4.h"

// Four independent direct-form-I sections, one per lane of a Float4: each lane computes what
// Biquad::process computes for its own coefficients and history, in the same order of operations.
// A lane without coefficients passes its input through. Real-time safe.
namespace veskand::dsp
{
struct BiquadLanes
{
    Float4 b0 = broadcast (1.0f), b1 {}, b2 {}, a1 {}, a2 {};
    Float4 x1 {}, x2 {}, y1 {}, y2 {};

    // Takes the (already normalised) coefficients of a section into one lane; the history stays.
    void setLane (int k, const Biquad& section) noexcept
    {
        dsp::setLane (b0, k, section.b0);
        dsp::setLane (b1, k, section.b1);
        dsp::setLane (b2, k, section.b2);
        dsp::setLane (a1, k, section.a1);
        dsp::setLane (a2, k, section.a2);
    }

    void reset() noexcept { x1 = x2 = y1 = y2 = Float4 {}; }

    Float4 process (Float4 x) noexcept
    {
        const Float4 y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace veskand::dsp
