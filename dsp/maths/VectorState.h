#pragma once

// Legacy SSE code runs several times slower while the upper halves of the AVX registers hold what
// other code on the same thread left there (a host's audio thread runs other plug-ins before this
// one). The block callback clears them on entry. Whether the CPU has AVX is read once at start-up,
// so the instrument still runs on a CPU without it. Real-time safe: one instruction, or nothing.
namespace veskand::dsp
{
void clearUpperVectorState() noexcept;

// Whether this CPU and its system run AVX code, for the few loops that have an eight-lane form.
bool wideVectorsAvailable() noexcept;

// For tests: holds the eight-lane forms back on a CPU that has them, so that the four-lane forms
// they stand in for are held to the same results there too. The instrument never calls it.
void holdBackWideVectors (bool holdBack) noexcept;
} // namespace veskand::dsp
