/*
 * Checks a multichannel delay line that fades between delay times instead of jumping. Each channel
 * is pushed once per sample and a single advance() then moves the shared position, while pushRun()
 * does the same for a whole block. The tests feed ramps or seeded noise, so each output can be
 * traced to the input sample it came from. Fade state and a waiting change carry over from call to
 * call, which makes the order of calls part of what is tested.
 */
#include "tarrow/processor/CrossfadeDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using tarrow::CrossfadeDelay;

// Input sample n has the value n + 1, so a read tells exactly which sample it came from.
std::vector<float> run (CrossfadeDelay& d, int from, int count, const std::function<void (int)>& before = {})
{
    std::vector<float> out;
    for (int n = from; n < from + count; ++n)
    {
        if (before)
            before (n);
        out.push_back (d.push (0, static_cast<float> (n + 1)));
        d.advance();
    }
    return out;
}

// Fade weight: 0 at u = 0, 0.5 halfway and 1 at u = 1.
float raisedCosine (float u) { return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * u); }

TEST (CrossfadeDelay, ZeroDelayPassesThroughAndAFixedDelayDelays)
{
    CrossfadeDelay d;
    d.setSize (2, 1024);
    EXPECT_EQ (d.getLength(), 1024);

    for (int n = 0; n < 10; ++n)
    {
        const auto step = (float) n;
        EXPECT_EQ (d.push (0, 0.5f + step), 0.5f + step);
        EXPECT_EQ (d.push (1, -1.0f - step), -1.0f - step);
        d.advance();
    }

    d.setDelayNow (100);
    const auto out = run (d, 10, 200);
    // The first 100 reads come from before the line was written (zeros); then the input 100 back.
    for (int i = 0; i < 200; ++i)
    {
        const auto n = 10 + i;
        // Three sources, by how far back the read lands. At i = 89, n - 100 is -1 and gives zero;
        // i = 90 to 99 reach the ten samples of the first loop, 0.5 to 9.5; i = 100 reads sample
        // 10 of the ramp, which is 11.
        const auto expected = n - 100 >= 10 ? static_cast<float> (n - 100 + 1) : (n - 100 >= 0 ? 0.5f + static_cast<float> (n - 100) : 0.0f);
        EXPECT_EQ (out[(size_t) i], expected) << i;
    }
}

TEST (CrossfadeDelay, DelayChangeIsARaisedCosineOfExactlyTheFadeLength)
{
    CrossfadeDelay d;
    d.setSize (1, 2048);
    // Fills the line with more than 480 samples, so the delayed side of the fade reads real input
    // from its first sample.
    run (d, 0, 1000);
    d.setDelay (480, 480);
    EXPECT_TRUE (d.isFading());

    const auto out = run (d, 1000, 600);

    for (int i = 0; i < 600; ++i)
    {
        const auto n = 1000 + i;
        // Halfway, at i = 240, n is 1240: undelayed 1241, delayed 761, weight 0.5, so about 1001
        // is expected.
        const auto undelayed = static_cast<float> (n + 1), delayed = static_cast<float> (n - 480 + 1);
        // t = remaining / length before the decrement: the weight is 0 at the first sample.
        const auto w = i < 480 ? raisedCosine (static_cast<float> (i) / 480.0f) : 1.0f;
        EXPECT_NEAR (out[(size_t) i], undelayed + w * (delayed - undelayed), 2e-3f) << i;
    }

    EXPECT_FALSE (d.isFading());
    EXPECT_EQ (d.getDelay(), 480);
}

TEST (CrossfadeDelay, ChangesDuringAFadeWaitAndOnlyTheLatestRemains)
{
    CrossfadeDelay d;
    d.setSize (1, 1024);
    d.setDelay (10, 100);
    d.setDelay (20, 999); // waits
    d.setDelay (30, 999); // replaces the waiting 20
    // getDelay() names the target of the running fade, not the delay it started from.
    EXPECT_EQ (d.getDelay(), 10);
    EXPECT_EQ (d.getPendingDelay(), 30);

    run (d, 0, 100);
    // The first fade ended; the waiting change started with the same fade length.
    EXPECT_EQ (d.getDelay(), 30);
    EXPECT_EQ (d.getPendingDelay(), -1);
    EXPECT_TRUE (d.isFading());
    // 99 samples and then one more pin the second fade to 100 samples, the length of the first;
    // the 999 given with the waiting change is not used.
    run (d, 100, 99);
    EXPECT_TRUE (d.isFading());
    run (d, 199, 1);
    EXPECT_FALSE (d.isFading());

    // A waiting value equal to the current delay is dropped.
    d.setDelay (40, 50);
    // 60 waits behind the fade to 40. Asking for 40 again then asks for the current target, so
    // nothing is left to wait for.
    d.setDelay (60, 50);
    d.setDelay (40, 50);
    EXPECT_EQ (d.getPendingDelay(), -1);
}

TEST (CrossfadeDelay, SetDelayNowStopsTheFadeAndForgetsWaitingChanges)
{
    CrossfadeDelay d;
    d.setSize (1, 1024);
    d.setDelay (100, 200);
    d.setDelay (300, 200);
    d.setDelayNow (50);
    EXPECT_FALSE (d.isFading());
    EXPECT_EQ (d.getPendingDelay(), -1);
    EXPECT_EQ (d.getDelay(), 50);

    // The longest delay is one less than the length, 1023 for 1024, and a negative one becomes 0.
    d.setDelay (5000, 0); // clamped to the length, no fade
    EXPECT_EQ (d.getDelay(), 1023);
    d.setDelayNow (-3);
    EXPECT_EQ (d.getDelay(), 0);
}

TEST (CrossfadeDelay, RunsGiveExactlyWhatSampleBySamplePushingGives)
{
    CrossfadeDelay bySample, byRun;
    bySample.setSize (2, 256);
    byRun.setSize (2, 256);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (3);

    // Together 910 samples through a line of 256, so the input goes round it more than three
    // times; the single run of 256 covers it in one call.
    const int runs[] = { 1, 64, 7, 255, 64, 33, 256, 64, 64, 2, 100 };
    const int delays[] = { 0, 5, 63, 64, 200, 250, 255, 3, 128, 0, 17 };
    float in[2][256], expected[2][256], actual[2][256];

    for (size_t r = 0; r < std::size (runs); ++r)
    {
        const auto count = runs[r];
        // Alternate jumps, fades (with a change waiting) and plain runs.
        if (r % 3 == 0)
        {
            bySample.setDelayNow (delays[r]);
            byRun.setDelayNow (delays[r]);
        }
        else if (r % 3 == 1)
        {
            // The second call waits for the first. For r = 1 the fade to 5 takes 40 of the 64
            // samples, then the fade to 2 starts and runs on into the next run, so fades also
            // cross run borders.
            for (auto* d : { &bySample, &byRun })
            {
                d->setDelay (delays[r], 40);
                d->setDelay (delays[r] / 2, 40);
            }
        }

        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < count; ++k)
                in[j][k] = random.nextFloat() - 0.5f;

        for (int k = 0; k < count; ++k)
        {
            for (int j = 0; j < 2; ++j)
                expected[j][k] = bySample.push (j, in[j][k]);
            bySample.advance();
        }

        const float* ins[2] = { in[0], in[1] };
        float* outs[2] = { actual[0], actual[1] };
        byRun.pushRun (ins, outs, 2, count);

        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < count; ++k)
                ASSERT_EQ (actual[j][k], expected[j][k]) << "run " << r << " channel " << j << " sample " << k;

        // Equal output is not enough: the state must match too, or the next run would start
        // differently.
        EXPECT_EQ (byRun.getDelay(), bySample.getDelay());
        EXPECT_EQ (byRun.isFading(), bySample.isFading());
    }
}

TEST (CrossfadeDelay, ClearZeroesTheLineAndResetsPosition)
{
    CrossfadeDelay d;
    d.setSize (1, 256);
    d.setDelayNow (4);
    run (d, 0, 50);
    d.setDelay (8, 16);
    d.clear();
    EXPECT_FALSE (d.isFading());
    EXPECT_EQ (d.getDelay(), 8); // the fade's target stays; only the fade stops
    // Old input would show here if the line had not been zeroed. The eight reads give 0, and the
    // ninth push gets back the first 1.0, eight samples later.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (d.push (0, 1.0f), 0.0f);
        d.advance();
    }
    EXPECT_EQ (d.push (0, 1.0f), 1.0f);
}
} // namespace
