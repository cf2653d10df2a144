#include "vise/dsp/FractionalDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
float arbitrary (int i) { return std::sin (0.37f * (float) i) + 0.25f * std::cos (2.9f * (float) i); }

// A whole number of samples (and a length beyond the ring, which is held to the longest it
// can give) passes every sample exactly, on both channels.
TEST (FractionalDelay, WholeSamplesPassExactly)
{
    struct Case
    {
        double delay;
        int expected;
    };
    constexpr Case cases[] = { { 0.0, 0 }, { 1.0, 1 }, { 6.0, 6 }, { 24.0, 24 }, { 1000.0, (int) vise::FractionalDelay::maxDelay } };
    for (const auto& c : cases)
    {
        vise::FractionalDelay delay;
        delay.setDelay (c.delay);
        delay.clear();
        for (int i = 0; i < 300; ++i)
        {
            const auto left = delay.push (0, arbitrary (i)), right = delay.push (1, -arbitrary (i + 7));
            delay.advance();
            ASSERT_EQ (left, i >= c.expected ? arbitrary (i - c.expected) : 0.0f) << c.delay << ", sample " << i;
            ASSERT_EQ (right, i >= c.expected ? -arbitrary (i - c.expected + 7) : 0.0f) << c.delay << ", sample " << i;
        }
    }
}

// Between samples the delay is what a sine delayed by that time would be: one sample of 44.1 kHz
// six times over at other rates, against the delayed sine worked out exactly (the error
// bounds are the interpolator's own at each tone, rounded up).
TEST (FractionalDelay, BetweenSamplesASineComesOutThatTimeLate)
{
    struct Case
    {
        double fs, hz;
        float tolerance;
    };
    constexpr Case cases[] = { { 48000.0, 1000.0, 1e-5f }, { 48000.0, 3000.0, 1e-5f }, { 48000.0, 10000.0, 0.007f }, { 96000.0, 10000.0, 2e-5f }, { 192000.0, 10000.0, 1e-5f } };
    for (const auto& c : cases)
    {
        const auto samples = 6.0 / 44100.0 * c.fs, w = 2.0 * 3.141592653589793 * c.hz / c.fs;
        vise::FractionalDelay delay;
        delay.setDelay (samples);
        delay.clear();
        for (int i = 0; i < 400; ++i)
        {
            const auto y = delay.push (0, (float) std::sin (w * i));
            delay.advance();
            if (i >= 64)
            {
                ASSERT_NEAR (y, std::sin (w * (i - samples)), c.tolerance) << c.fs << " Hz, " << c.hz << " Hz tone, sample " << i;
            }
        }
    }
}

// Settled only once every sample it still holds has gone; clear puts it at rest at once.
TEST (FractionalDelay, SettlesWhenItHoldsOnlySilence)
{
    vise::FractionalDelay delay;
    delay.setDelay (6.53);
    delay.clear();
    EXPECT_TRUE (delay.isSettled (1e-9f));
    delay.push (1, 0.5f);
    delay.advance();
    EXPECT_FALSE (delay.isSettled (1e-9f));
    for (int i = 0; i < vise::FractionalDelay::ringSize - 1; ++i)
    {
        delay.push (0, 0.0f);
        delay.push (1, 0.0f);
        delay.advance();
        EXPECT_FALSE (delay.isSettled (1e-9f)) << i;
    }
    delay.push (1, 0.0f);
    delay.advance();
    EXPECT_TRUE (delay.isSettled (1e-9f));
    delay.push (0, 0.5f);
    delay.clear();
    EXPECT_TRUE (delay.isSettled (1e-9f));
}
} // namespace
