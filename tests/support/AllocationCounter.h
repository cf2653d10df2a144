#pragma once

#include <cstddef>

namespace testing_support
{
/** Counts heap calls made on the current thread while an instance is alive: operator new and
    delete, and the C allocator (malloc, calloc, realloc, the aligned forms and free of a pointer),
    which the test program replaces. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    std::size_t count() const;

    /** False in sanitizer builds, whose runtime owns the allocator. */
    static bool isAvailable();
};
} // namespace testing_support
