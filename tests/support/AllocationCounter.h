#pragma once

#include <cstddef>

namespace testing_support
{
/** Counts heap allocations made on the current thread while an instance is alive (the test
    program replaces the global operator new). */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    std::size_t count() const;

    /** False in sanitizer builds, whose runtime owns operator new. */
    static bool isAvailable();
};
} // namespace testing_support
