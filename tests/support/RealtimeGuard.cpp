/*
 * Puts counting versions of the malloc family, operator new and pthread_mutex_lock in front of the
 * C library's own and forwards each call to it. An event counts only while a guard is alive on the
 * calling thread and the stack filter, if one is set, accepts it. The counters are per thread and
 * a guard never resets them: it reports the growth since its start, so guards can nest. Under the
 * address and thread sanitizers the replacements are left out and the counts stay zero.
 */
#include "support/RealtimeGuard.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define VESKAND_COUNT_REALTIME_VIOLATIONS 1
 #include <dlfcn.h>
 #include <execinfo.h>
 #include <malloc.h>
 #include <pthread.h>
#endif

namespace
{
thread_local int armedDepth = 0;
thread_local int64_t allocationCount = 0;
thread_local int64_t lockCount = 0;
thread_local bool walkingStack = false; // the unwinder may allocate or lock itself
std::atomic<veskand::test::RealtimeGuard::StackFilter> stackFilter { nullptr };

bool shouldCount() noexcept
{
    // While the stack is being walked, an allocation by the unwinder comes back here through the
    // replacements; without the flag it would start another walk, and so on without end.
    if (armedDepth <= 0 || walkingStack)
        return false;
    const auto filter = stackFilter.load (std::memory_order_relaxed);
    if (filter == nullptr)
        return true;
#if VESKAND_COUNT_REALTIME_VIOLATIONS
    walkingStack = true;
    void* frames[96];
    // The filter sees at most the 96 innermost frames, so a caller further out cannot make it
    // accept.
    const auto numFrames = backtrace (frames, 96);
    const auto accepted = filter (frames, numFrames);
    walkingStack = false;
    return accepted;
#else
    return false;
#endif
}

inline void noteAllocation() noexcept
{
    if (shouldCount())
        ++allocationCount;
}
} // namespace

namespace veskand::test
{
RealtimeGuard::RealtimeGuard()
{
    // With 5 allocations counted at the start and 8 now, counts() gives 3.
    start = { allocationCount, lockCount };
    ++armedDepth;
}

RealtimeGuard::~RealtimeGuard() { --armedDepth; }

RealtimeCounts RealtimeGuard::counts() const { return { allocationCount - start.allocations, lockCount - start.locks }; }

void RealtimeGuard::setStackFilter (StackFilter filter)
{
#if VESKAND_COUNT_REALTIME_VIOLATIONS
    if (filter != nullptr)
    {
        // the first walk loads the unwinder, which allocates: do it here, unarmed
        void* frames[4];
        backtrace (frames, 4);
    }
#endif
    stackFilter.store (filter);
}

bool RealtimeGuard::isCountingAvailable()
{
#if VESKAND_COUNT_REALTIME_VIOLATIONS
    return true;
#else
    return false;
#endif
}
} // namespace veskand::test

#if VESKAND_COUNT_REALTIME_VIOLATIONS
extern "C"
{
// glibc's own entry points: calling malloc by its plain name from the replacement would only call
// the replacement again.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

// Counts every lock of a pthread mutex (std::mutex and juce::CriticalSection both use one).
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the next definition after this one, which is the real lock.
    static Lock realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (shouldCount())
        ++lockCount;
    return realLock (mutex);
}
}

void* operator new (size_t size)
{
    noteAllocation();
    // A size of 0 becomes 1 because malloc may return null for 0, which would read as a failure
    // here. Calling __libc_malloc rather than malloc counts one new once, not twice.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
// free is not replaced, so giving memory back is not counted.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
#endif
