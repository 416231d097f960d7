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

private:
    RealtimeCounts start;
};
} // namespace veskand::test
