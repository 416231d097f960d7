/*
 * Detects AVX once, then gates the clearing instruction and the wide loops on it; other processors
 * get stubs.
 */
#include "dsp/maths/VectorState.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace veskand::dsp
{
namespace
{
// Compiled for AVX even in a baseline build, so calls must stay behind cpuHasAvx or fault on an
// older CPU.
__attribute__ ((target ("avx"))) void zeroUpperHalves() noexcept { _mm256_zeroupper(); }

bool detectAvx() noexcept
{
    __builtin_cpu_init(); // static initialisers may run before the library's own detection
    return __builtin_cpu_supports ("avx");
}

// False until its initialiser has run, so an earlier static initialiser sees no AVX.
const bool cpuHasAvx = detectAvx();
std::atomic<bool> wideHeldBack { false };
} // namespace

void clearUpperVectorState() noexcept
{
    if (cpuHasAvx)
        zeroUpperHalves();
}

bool wideVectorsAvailable() noexcept { return cpuHasAvx && ! wideHeldBack.load (std::memory_order_relaxed); }
void holdBackWideVectors (bool holdBack) noexcept { wideHeldBack.store (holdBack, std::memory_order_relaxed); }
} // namespace veskand::dsp
#else
namespace veskand::dsp
{
void clearUpperVectorState() noexcept {}
bool wideVectorsAvailable() noexcept { return false; }
void holdBackWideVectors (bool) noexcept {}
} // namespace veskand::dsp
#endif
