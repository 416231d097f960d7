#pragma once

#include "dsp/maths/LibraryRun.h"

// std::sin of a run of floats, to the bit, several at a time. The C library's float sine works in
// double precision: x less the nearest multiple n of pi/2, then a short odd polynomial for the sine
// or an even one for the cosine of what is left, as n picks, negated for half the quadrants. The
// same steps in vector lanes give the same bits: four lanes with fused multiply-adds where the
// library takes its build with them (a CPU with FMA and AVX2), two lanes without otherwise. A lane
// outside 2^-12 <= |x| < 120 (where the library takes other steps), or a library whose results
// these steps do not give, goes through std::sin itself. Real-time safe.
namespace veskand::dsp
{
// out[i] = std::sin (x[i]) for i in [0, n); out may be x.
void sineRun (const float* x, float* out, int n) noexcept;

// The steps sineRun takes on this system (chosen once at start-up), and each of them on its own
// for tests (fused only where the CPU has FMA and AVX2).
LibrarySteps sineRunSteps() noexcept;
void sineRunWith (LibrarySteps steps, const float* x, float* out, int n) noexcept;
} // namespace veskand::dsp
