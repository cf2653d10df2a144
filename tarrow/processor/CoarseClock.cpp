/*
 * Reads the kernel's coarse monotonic clock where the platform has one, and JUCE's millisecond
 * counter otherwise or on failure.
 */
#include "tarrow/processor/CoarseClock.h"

#if JUCE_LINUX || JUCE_BSD
#include <time.h>
#endif

namespace tarrow
{
juce::uint32 coarseMilliseconds() noexcept
{
#if (JUCE_LINUX || JUCE_BSD) && defined(CLOCK_MONOTONIC_COARSE)
    timespec t {};
    // Summed in 64 bits, then cut to 32 so it wraps.
    if (clock_gettime (CLOCK_MONOTONIC_COARSE, &t) == 0)
        return static_cast<juce::uint32> (static_cast<juce::uint64> (t.tv_sec) * 1000u + static_cast<juce::uint64> (t.tv_nsec) / 1000000u);
#endif
    return juce::Time::getMillisecondCounter();
}
} // namespace tarrow
