#pragma once

#include "dsp/maths/VectorState.h"

namespace veskand::test
{
// Runs the four-lane forms of the loops that have an eight-lane one, for as long as it lives.
struct FourLanesOnly
{
    explicit FourLanesOnly (bool on) noexcept { veskand::dsp::holdBackWideVectors (on); }
    ~FourLanesOnly() { veskand::dsp::holdBackWideVectors (false); }
    FourLanesOnly (const FourLanesOnly&) = delete;
    FourLanesOnly& operator= (const FourLanesOnly&) = delete;
};
} // namespace veskand::test
