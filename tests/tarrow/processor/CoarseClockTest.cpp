#include "tarrow/processor/CoarseClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The frame tells pauses from restarts by this clock, and its tests replace it: here it is held
// to the wall clock, within a few of the system's ticks.
TEST (CoarseClock, CountsMillisecondsAsTheWallClockDoes)
{
    const auto before = tarrow::coarseMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    const auto elapsed = tarrow::coarseMilliseconds() - before;
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

    EXPECT_GE (static_cast<long long> (elapsed) + 30, wall);
    EXPECT_LE (static_cast<long long> (elapsed), wall + 30);
}
