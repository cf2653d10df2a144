#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** A monotonic millisecond counter with 32-bit wrap-around, read once or twice per audio block to
    tell pauses (250 ms) and restarts (100 ms) apart. Its resolution is the system's tick (a few
    milliseconds on Linux), which is plenty for those; in return it reads the kernel's last tick
    instead of the time-stamp counter, a fraction of the cost. */
juce::uint32 coarseMilliseconds() noexcept;
} // namespace tarrow
