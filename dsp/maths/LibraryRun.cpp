/*
 * Matches the copied steps to the build the C library picks, asking the library itself where its
 * header allows and the CPU otherwise.
 */
#include "dsp/maths/LibraryRun.h"

#ifdef VESKAND_LIBRARY_STEPS
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif
#endif

namespace veskand::dsp::library_run
{
#ifdef VESKAND_LIBRARY_STEPS
bool cpuRunsFused() noexcept
{
    __builtin_cpu_init(); // static initialisers may run before the library's own detection
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

namespace
{
bool libraryRunsFused() noexcept
{
#if defined(CPU_FEATURE_ACTIVE)
    return CPU_FEATURE_ACTIVE (FMA) && CPU_FEATURE_ACTIVE (AVX2);
#else
    return cpuRunsFused();
#endif
}
} // namespace
#endif

LibrarySteps stepsOfTheLibrarysBuild() noexcept
{
#ifdef VESKAND_LIBRARY_STEPS
    // A CPU with FMA whose library hides it gets plain, since fused rounding can differ from that
    // library's bits.
    return libraryRunsFused() && cpuRunsFused() ? LibrarySteps::fused : LibrarySteps::plain;
#else
    return LibrarySteps::library;
#endif
}
} // namespace veskand::dsp::library_run
