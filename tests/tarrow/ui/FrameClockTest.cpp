#include "tarrow/ui/FrameClock.h"

#include <gtest/gtest.h>

#include <vector>

using tarrow::FrameClock;

// A meter's clock calls back at most at its interval, handing on the time of the frames it
// skipped, so a faster display link costs no more than the interval allows.
TEST (FrameClock, MinimumIntervalSkipsFramesAndKeepsTheirTime)
{
    juce::Component owner;
    std::vector<float> steps;
    FrameClock clock (owner, [&] (float dt)
                      {
                          steps.push_back (dt);
                          return true; });
    clock.setMinimumInterval (FrameClock::meterFrameInterval);

    for (int i = 0; i < 6; ++i)
        clock.tick (0.01f); // a 100 Hz link

    ASSERT_EQ (steps.size(), 3u);
    for (auto dt : steps)
        EXPECT_FLOAT_EQ (dt, 0.02f);

    // A 60 Hz link, steady and then uneven (a late frame and the early one after it): every
    // frame calls back once the link's pace is known.
    for (int i = 0; i < 40; ++i)
        clock.tick (1.0f / 60.0f);
    steps.clear();
    for (const auto dt : { 0.022f, 0.011f, 0.017f, 0.0167f })
        clock.tick (dt);
    EXPECT_EQ (steps, (std::vector<float> { 0.022f, 0.011f, 0.017f, 0.0167f }));
}

// A clock with a wake check rests once its widget settled and costs only the shared slow poll,
// which starts it again when the check finds something to show; a clock without one just stops.
TEST (FrameClock, SettledClocksSleepUntilTheirCheckWakesThem)
{
    juce::Component owner;
    auto busy = true, news = false;
    auto checks = 0;
    FrameClock meter (
        owner, [&] (float)
        { return busy; },
        [&]
        {
                          ++checks;
                          return news; });
    FrameClock knob (owner, [] (float)
                     { return false; });

    meter.start();
    knob.start();
    meter.tick (0.02f);
    EXPECT_TRUE (meter.isRunning());

    busy = false;
    meter.tick (0.02f);
    knob.tick (0.02f);
    EXPECT_FALSE (meter.isRunning());
    EXPECT_TRUE (meter.isSleeping());
    EXPECT_FALSE (knob.isRunning());
    EXPECT_FALSE (knob.isSleeping());

    FrameClock::pollSleepers();
    EXPECT_EQ (checks, 1);
    EXPECT_TRUE (meter.isSleeping());

    news = true;
    FrameClock::pollSleepers();
    EXPECT_TRUE (meter.isRunning());
    EXPECT_FALSE (meter.isSleeping());

    FrameClock::pollSleepers();
    EXPECT_EQ (checks, 2) << "a running clock is not polled";

    {
        FrameClock gone (
            owner, [] (float)
            { return false; },
            []
            { return false; });
        gone.start();
        gone.tick (0.02f);
        EXPECT_TRUE (gone.isSleeping());
    }
    FrameClock::pollSleepers(); // a destroyed sleeper has left the poll
}
