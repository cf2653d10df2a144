/*
 * Counts the heap calls of one thread by replacing the C allocator and the global operator new and
 * delete for the whole test program. Every replacement reports to a thread-local counter, which
 * moves only while a counter object has armed it, and then forwards to glibc. In sanitizer builds
 * the replacements are compiled out and the count stays at zero, so callers must ask for
 * availability first.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// The sanitizers own the allocator and intercept malloc themselves (GCC and clang say so
// differently).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVEL_SANITIZED_ALLOCATOR 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(CORVEL_SANITIZED_ALLOCATOR)
#define CORVEL_COUNTS_ALLOCATIONS 0
#else
#define CORVEL_COUNTS_ALLOCATIONS 1
#endif

namespace
{
// Plain thread-locals: no constructor, so touching them from malloc never allocates.
thread_local bool countingArmed = false;
// Outlives the counter object and is reset only when the next one is made.
thread_local std::size_t countedCalls = 0;

#if CORVEL_COUNTS_ALLOCATIONS
inline void countCall() noexcept
{
    if (countingArmed)
        ++countedCalls;
}
#endif
} // namespace

#if CORVEL_COUNTS_ALLOCATIONS
// The test program replaces the C allocator, forwarding to glibc's own, so that JUCE's buffers
// (malloc and free) are counted as well as operator new.
extern "C"
{
    // glibc's own entry points; calling malloc from the replacements would recurse without end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        countCall();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countCall();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        countCall();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countCall();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        countCall();
        // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16
        // and is refused. The error is returned, and the result pointer stays untouched.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return 12; // ENOMEM

        *result = p;
        return 0;
    }

    void free (void* p) noexcept
    {
        // Freeing null does no heap work, so it isn't counted.
        if (p != nullptr)
            countCall();

        __libc_free (p);
    }
}

namespace
{
// Goes through the malloc above, which does the counting; counting here as well would make each
// new count twice. Zero bytes become one because malloc (0) may return null, which operator new
// may not.
void* allocate (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif

namespace testing_support
{
// One counter per thread at a time: an inner one would reset the outer one's count and disarm it
// on leaving.
ScopedAllocationCounter::ScopedAllocationCounter()
{
    countedCalls = 0;
    countingArmed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    countingArmed = false;
}

bool ScopedAllocationCounter::isAvailable()
{
    return CORVEL_COUNTS_ALLOCATIONS != 0;
}

std::size_t ScopedAllocationCounter::count() const
{
    return countedCalls;
}
} // namespace testing_support
