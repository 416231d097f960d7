#pragma once

#include "dsp/maths/LibraryRun.h"

// std::exp2 of a run of floats, to the bit, several at a time. The C library's float exp2 works in
// double precision: 2^(k/32) from a table times a cubic in the rest. The same steps in vector lanes
// give the same bits: four lanes with fused multiply-adds where the library takes its build with
// them (a CPU with FMA and AVX2), two lanes without otherwise. A lane outside |x| < 128 (where the
// library takes other steps), or a library whose results these steps do not give, goes through
// std::exp2 itself. Real-time safe.
namespace veskand::dsp
{
// out[i] = std::exp2 (x[i]) for i in [0, n); out may be x.
void exp2Run (const float* x, float* out, int n) noexcept;

// The steps exp2Run takes on this system (chosen once at start-up), and each of them on its own
// for tests (fused only where the CPU has FMA and AVX2).
LibrarySteps exp2RunSteps() noexcept;
void exp2RunWith (LibrarySteps steps, const float* x, float* out, int n) noexcept;
} // namespace veskand::dsp
