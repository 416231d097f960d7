#pragma once

#include <cstdint>

// Counts heap allocations and mutex locks made by the current thread while a guard is armed, so a
// test can prove that an audio callback allocates nothing and never locks. Counting works in the
// normal build; sanitizer builds replace the allocator themselves and report zero.
namespace veskand::test
{
struct RealtimeCounts
{
    int64_t allocations = 0;
    int64_t locks = 0;
};

class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    RealtimeCounts counts() const;

    static bool isCountingAvailable();

    // Narrows counting to events whose call stack the filter accepts (frames innermost first), so a
    // host can count what a loaded plug-in's own code does apart from the host's and the wrapper's.
    // Null counts everything. Set it before arming any guard; it applies to every thread.
    using StackFilter = bool (*) (void* const* frames, int numFrames);
    static void setStackFilter (StackFilter filter);

private:
    RealtimeCounts start;
};
} // namespace veskand::test
