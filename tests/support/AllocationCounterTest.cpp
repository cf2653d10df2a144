/*
 * Proves that the allocation counter sees the C allocator, JUCE's buffers and operator new, by
 * running small allocate-and-release steps under a fresh counter. Lower bounds are used where a
 * step may make several calls, exact counts where only one or none is possible.
 */
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using testing_support::ScopedAllocationCounter;

// The optimiser may drop an allocation whose memory is never used; storing it here keeps it.
void* volatile escaped = nullptr;

// JUCE's containers allocate with malloc, not operator new: the counter must see both.
TEST (ScopedAllocationCounter, SeesMallocFamilyCallsAndJuceBuffers)
{
    // Without the replacements the count stays at zero and the lower bounds below would fail.
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    // The count is read before the counter is destroyed, and the test framework's own allocations
    // fall outside its lifetime.
    const auto counted = [] (auto&& allocateAndRelease)
    {
        ScopedAllocationCounter counter;
        allocateAndRelease();
        return counter.count();
    };

    EXPECT_GE (counted ([]
                        { escaped = std::malloc (64); std::free (escaped); }),
               1u)
        << "malloc";
    EXPECT_GE (counted ([]
                        { escaped = std::calloc (8, 8); std::free (escaped); }),
               1u)
        << "calloc";
    EXPECT_GE (counted ([]
                        { escaped = std::realloc (nullptr, 64); std::free (escaped); }),
               1u)
        << "realloc";

    // Allocated before counting starts, so the single call counted can only be the free.
    auto* kept = std::malloc (16);
    escaped = kept;
    EXPECT_EQ (counted ([kept]
                        { std::free (kept); }),
               1u)
        << "free";
    EXPECT_EQ (counted ([]
                        { std::free (nullptr); }),
               0u)
        << "freeing nothing";

    EXPECT_GE (counted ([]
                        { juce::HeapBlock<float> block (256); escaped = block.get(); }),
               1u)
        << "HeapBlock";
    EXPECT_GE (counted ([]
                        { juce::AudioBuffer<float> buffer (2, 512); escaped = buffer.getWritePointer (0); }),
               1u)
        << "AudioBuffer";
    // One call for new and one for delete; a bound of 1 would miss an uncounted delete.
    EXPECT_GE (counted ([]
                        { auto* p = new int (3); escaped = p; delete p; }),
               2u)
        << "operator new and delete";
}
} // namespace
