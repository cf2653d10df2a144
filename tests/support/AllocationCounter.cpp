#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocations = 0;

void* allocate (std::size_t size)
{
    if (armed)
        ++allocations;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

#if ! defined(__SANITIZE_ADDRESS__)
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif

namespace testing_support
{
ScopedAllocationCounter::ScopedAllocationCounter()
{
    allocations = 0;
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    armed = false;
}

bool ScopedAllocationCounter::isAvailable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

std::size_t ScopedAllocationCounter::count() const
{
    return allocations;
}
} // namespace testing_support
