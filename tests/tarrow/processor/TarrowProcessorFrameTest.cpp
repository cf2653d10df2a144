/*
 * Drives a test product through the shared processing frame and compares its output, mostly sample
 * by sample, with curves worked out by formula. Runner feeds a signal that depends on the absolute
 * sample index, so a delayed output is predicted by evaluating the same signal at an earlier
 * index. After each block it moves the product's clock and, if one is set, its transport position.
 * Where the starting state matters, bypass and position are set before prepare, which restarts the
 * product; later changes to them imitate a host that pauses, jumps or toggles bypass. The thread
 * tests run audio beside resets, editor controls or a latency listener.
 */
#include "support/AllocationCounter.h"
#include "support/AudioThread.h"
#include "support/MessagePump.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using testing_support::fill;
using testing_support::TestProduct;

namespace
{
// The expected curves below are counted in samples at this rate: a 30 ms fade is 1440 samples,
// exactly three blocks.
constexpr double rate = 48000.0;
constexpr int block = 480; // 10 ms

// Runs `blocks` blocks of a signal through the product, 10 ms of clock per block, and returns
// channel 0 of the output. The signal is a function of the absolute sample index.
struct Runner
{
    // Held by reference, so tests can change bypass, latency or position between runs while the
    // signal goes on.
    TestProduct& product;
    // Index of the next sample to feed. It carries over from run to run, so a second run continues
    // the signal without a seam.
    juce::int64 sample = 0;
    // Clock time added per block whatever its real length; a value other than 10 imitates a host
    // that calls at another pace.
    juce::uint32 msPerBlock = 10;

    std::vector<float> run (int numBlocks, const std::function<float (juce::int64)>& signal, int blockSize = block)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            fill (buffer, sample, signal);
            product.process (buffer);
            for (int i = 0; i < blockSize; ++i)
                out.push_back (buffer.getSample (0, i));

            // Index, clock and transport move after the block, so during process they still
            // describe its start.
            sample += blockSize;
            product.now += msPerBlock;
            // A negative position means that there is no play head to move.
            if (product.position >= 0)
                product.position += blockSize;
        }

        return out;
    }
};

// Repeats after 10007 samples, far more than the latencies tested with it, so a wrong delay gives
// a wrong value instead of matching by chance.
float ramp (juce::int64 n) { return static_cast<float> (n % 10007) * 1e-4f; }
// A constant hides the delay, which leaves the gains as the only thing that shapes a settled
// output.
float dc (juce::int64) { return 1.0f; }

TEST (ProcessingFrame, BypassedFromTheStartGivesTheInputDelayedByTheLatency)
{
    // The gain of 0.5 sets wet apart from dry: if a part of the product's output leaked through,
    // the exact comparison below would fail.
    TestProduct product ({ true, false }, 100, 0.5f);
    product.setBypass (true);
    product.prepare (rate, block);
    Runner runner { product };

    const auto out = runner.run (20, ramp);
    EXPECT_EQ (product.processCalls, 20) << "the product keeps running, unheard";

    // The delay starts out empty, so 100 zeros come first; then sample 100 is ramp (0) and sample
    // 350 is ramp (250).
    for (size_t n = 0; n < out.size(); ++n)
        ASSERT_EQ (out[n], n >= 100 ? ramp (static_cast<juce::int64> (n) - 100) : 0.0f) << n;
}

TEST (ProcessingFrame, BypassOffCrossfadesAtOnceToTheRunningProductOver30ms)
{
    constexpr int latency = 240;
    TestProduct product ({ true, false }, latency, 0.5f);
    product.setBypass (true);
    product.prepare (rate, block);
    Runner runner { product };
    // 4800 samples are well past the latency of 240, so dry has settled at 1 and wet at 0.5 before
    // bypass changes.
    runner.run (10, dc);

    product.setBypass (false);
    const auto out = runner.run (10, dc);

    // The product ran while bypassed, so its output is valid: w rises by 1/1440 per sample from
    // the first sample on, out = 1 - 0.5 w.
    for (int m = 0; m < static_cast<int> (out.size()); ++m)
    {
        // At m = 719 w is 0.5 and the output 0.75; from m = 1439 on w stays at 1 and the output at
        // 0.5.
        const auto w = juce::jmin (1.0f, static_cast<float> (m + 1) / 1440.0f);
        ASSERT_NEAR (out[static_cast<size_t> (m)], 1.0f - 0.5f * w, 1e-5f) << m;
    }

    // And back: bypass on ramps to dry over 30 ms; the product goes on running.
    product.setBypass (true);
    const auto calls = product.processCalls;
    const auto back = runner.run (5, dc);
    for (int m = 0; m < 1440; ++m)
        ASSERT_NEAR (back[static_cast<size_t> (m)], 0.5f + 0.5f * static_cast<float> (m + 1) / 1440.0f, 1e-5f) << m;
    // Past the fade the comparison is exact: the bypassed output must be the dry sample itself,
    // with no wet share left.
    for (size_t m = 1440; m < back.size(); ++m)
        ASSERT_EQ (back[m], 1.0f) << m;
    runner.run (3, dc);
    EXPECT_EQ (product.processCalls, calls + 8);
    EXPECT_EQ (product.snapsSeen, 1) << "only prepare restarts the product";
}

TEST (ProcessingFrame, LatencyChangeWhileBypassedMovesTheDryPathWithA10msCrossfade)
{
    TestProduct product ({ true, false }, 100, 0.5f);
    product.setBypass (true);
    product.prepare (rate, block);
    Runner runner { product };
    runner.run (5, ramp);

    product.setLatency (300);
    // Taken before the run moves it; it turns an output index into the absolute index at which the
    // ramp was evaluated.
    const auto start = runner.sample;
    const auto out = runner.run (3, ramp);

    // The bypassed path notices the new latency after this block's dry pass: the fade runs
    // through the next block.
    for (int m = 0; m < static_cast<int> (out.size()); ++m)
    {
        const auto n = start + m;
        const auto oldRead = ramp (n - 100), newRead = ramp (n - 300);
        // Position within the fade: negative in the first block, 0 at m = 480, and 480 at m = 960,
        // where the new delay has taken over. At f = 240 the raised cosine gives u = 0.5, halfway
        // between both reads.
        const auto f = m - block;
        const auto u = f < 0 ? 0.0f : (f < 480 ? 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (f) / 480.0f) : 1.0f);
        ASSERT_NEAR (out[static_cast<size_t> (m)], oldRead + u * (newRead - oldRead), 1e-4f) << m;
    }
}

TEST (ProcessingFrame, ALatencyJumpSoonAfterARestartFadesOutMutesAndRampsIn)
{
    TestProduct product ({ true, false }, 0, 0.5f);
    product.position = 0;
    product.prepare (rate, block);
    Runner runner { product };
    runner.run (12, dc);

    // A pause with the transport moving on: a restart that fades the effect back in.
    product.now += 1000;
    // 48000 samples are one second, the same as the clock's 1000 ms, which makes this a pause and
    // not a jump.
    product.position += 48000;
    auto out = runner.run (1, dc);
    product.setLatency (3000); // reported from inside the next processDsp
    const auto rest = runner.run (10, dc);
    // Joined into one sequence so that j counts from the restart; the block that first meets the
    // new latency starts at j = 480.
    out.insert (out.end(), rest.begin(), rest.end());

    // Wet is 0.5 (and 0 while the product's longer delay still reads from before it ran). Dry is
    // 1, until the dry path follows the new latency (a 10 ms crossfade from the next block) into
    // what came before the restart: nothing.
    const auto startGain = 480.0f / 1440.0f;
    // At j = 1200 u is 0.5 and so is the level. From 1440 to 2999 it is 0, and from 3000 on the
    // new delay reads samples fed after the restart, so it is 1 again.
    const auto dry = [] (int j)
    {
        const auto u = j < 960 ? 0.0f : (j < 1440 ? 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * static_cast<float> (j - 960) / 480.0f) : 1.0f);
        return 1.0f - u + u * (j >= 3000 ? 1.0f : 0.0f);
    };
    for (int j = 0; j < static_cast<int> (out.size()); ++j)
    {
        // The wet gain climbs to 480 / 1440 = 1/3 by j = 479, where the output is 0.833. From j =
        // 480 the wet signal itself is 0, so the output falls to about 0.667 and returns to 1 at j
        // = 599 as the gain fades out. After the mute a full 1440-sample ramp starts from zero.
        float expected;
        if (j < 480)
            expected = 1.0f - 0.5f * static_cast<float> (j + 1) / 1440.0f;
        else if (j < 600) // fade of tenMs / 4 = 120 samples from the current wet gain
            expected = 1.0f - startGain * 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * static_cast<float> (j - 480 + 1) / 120.0f));
        else if (j < 3000) // muted for the rest of the new latency
            expected = dry (j);
        else
            expected = 1.0f - 0.5f * juce::jmin (1.0f, static_cast<float> (j - 3000 + 1) / 1440.0f);

        ASSERT_NEAR (out[static_cast<size_t> (j)], expected, 1e-5f) << j;
    }
}

// Where a reset lands among the blocks is left to chance, so the test asks for finite samples and
// not for exact values.
TEST (ProcessingFrameThreads, SampleRateChangesAndResetsFromAnotherThreadAreSafe)
{
    TestProduct product ({ true, false }, 20, 0.5f);
    juce::AudioBuffer<float> buffer (2, 333);

    for (const auto r : { 44100.0, 96000.0, 22050.0, 192000.0 })
    {
        product.prepare (r, 333);
        // Latency is a number of samples, not a time, so it stays 20 at each rate.
        EXPECT_EQ (product.getLatencySamples(), 20);

        std::atomic<bool> stop { false };
        // Started after prepare and joined before the next rate, so reset overlaps with process
        // here but not with prepare.
        std::thread resetter ([&]
                              { while (! stop) product.reset(); });

        for (int b = 0; b < 200; ++b)
        {
            fill (buffer, b * 333, ramp);
            product.process (buffer);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 333; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        }

        stop = true;
        resetter.join();
    }
}

// The editor's chips, the meter and the match readout work on the message thread while the
// audio thread runs; a host may call reset() from either.
TEST (ProcessingFrameThreads, EditorControlsWhileAudioRuns)
{
    TestProduct product ({ true, false }, 32, 0.5f);
    product.prepare (rate, block);
    testing_support::AudioThread audio (product, block);
    juce::int64 metered = 0;

    for (int k = 0; k < 200; ++k)
    {
        // The differing periods mix the controls: at k = 0 all four act together, and as 3, 2, 10
        // and 7 next meet at 210, that happens once in the loop.
        product.deltaOn = k % 3 == 0;
        product.setMatchOn (k % 2 == 0);
        if (k % 10 == 0)
            product.toggleEqualLoudnessBypass();
        if (k % 7 == 0)
            product.reset();

        const auto matchDb = product.getMatchGainDb();
        EXPECT_TRUE (matchDb >= -24.0f && matchDb <= 24.0f) << matchDb;
        // Taking a reading empties the meter, so the counts have to be added up.
        metered += product.outputMeter.take().count[0];
        // One block per pass gives the lower bound of 200 blocks checked below.
        audio.waitForBlocks (1);
    }

    EXPECT_TRUE (audio.stop());
    // Must follow stop, or more blocks could arrive after this last reading.
    metered += product.outputMeter.take().count[0];
    EXPECT_GE (metered, 200 * block);
    // A remainder would mean that a reading split a block or that samples were lost between two
    // readings.
    EXPECT_EQ (metered % block, 0);
}

TEST (ProcessingFrame, DeltaOfAPassThroughProductIsSilence)
{
    for (const auto bypassed : { false, true })
    {
        // At gain 1 wet and dry are the same signal, each 64 samples late, so they cancel; with
        // delays one sample apart the sine would leave a residue.
        TestProduct product ({ true, false }, 64, 1.0f);
        product.setBypass (bypassed);
        product.prepare (rate, block);
        product.deltaOn = true;
        Runner runner { product };
        runner.run (5, [] (juce::int64 n)
                    { return std::sin (0.05f * static_cast<float> (n)); });

        const auto out = runner.run (5, [] (juce::int64 n)
                                     { return std::sin (0.05f * static_cast<float> (n)); });
        for (auto v : out)
            ASSERT_NEAR (v, 0.0f, 1e-7f) << (bypassed ? "bypassed" : "effect on");
    }
}

TEST (ProcessingFrame, ResetMidStreamSplicesOntoTheLastOutputOver7ms)
{
    TestProduct product ({ true, false }, 0, 0.5f);
    product.prepare (rate, block);
    Runner runner { product };
    const auto signal = [] (juce::int64 n)
    { return std::sin (0.01f * static_cast<float> (n)); };
    const auto before = runner.run (5, signal);

    product.reset();
    const auto start = runner.sample;
    const auto after = runner.run (2, signal);
    EXPECT_EQ (product.snapsSeen, 2);

    const auto declickLength = 336; // round (0.007 * 48000)
    // The step that the reset would cause: the last output minus the restarted product's first
    // sample. The expected correction fades this fixed amount out: all of it at m = 0, half at m =
    // 168, none from m = 336.
    const auto offset = before.back() - 0.5f * signal (start);
    EXPECT_NEAR (after[0], before.back(), 1e-6f);

    for (int m = 0; m < static_cast<int> (after.size()); ++m)
    {
        const auto splice = m < declickLength
                                ? 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * static_cast<float> (m) / declickLength)) * offset
                                : 0.0f;
        ASSERT_NEAR (after[static_cast<size_t> (m)], 0.5f * signal (start + m) + splice, 1e-6f) << m;
    }
}

TEST (ProcessingFrame, PauseWithTheTransportMovingOnFadesTheEffectInAJumpResumesAtOnce)
{
    for (const auto jump : { false, true })
    {
        TestProduct product ({ true, false }, 0, 0.5f);
        product.position = 0;
        product.prepare (rate, block);
        Runner runner { product };
        runner.run (10, dc);

        // One second of silence from the host; the transport moved on one second (or ten).
        product.now += 1000;
        // 48000 samples agree with the 1000 ms on the clock, so the transport merely moved on;
        // 480000 do not, so it jumped.
        product.position += jump ? 480000 : 48000;
        const auto out = runner.run (5, dc);

        if (jump)
        {
            EXPECT_NEAR (out[0], 0.5f, 1e-6f);
        }
        else
        {
            EXPECT_NEAR (out[0], 1.0f - 0.5f / 1440.0f, 1e-6f);
            // Sample 719 is the 720th of the 1440 in the fade, so w = 0.5 and the output is 1 -
            // 0.25. Sample 1500 lies past the end.
            EXPECT_NEAR (out[719], 0.75f, 1e-5f);
            EXPECT_NEAR (out[1500], 0.5f, 1e-6f);
        }
    }
}

TEST (ProcessingFrame, HostileInputAndBlockSizesGiveFiniteOutput)
{
    TestProduct product ({ true, false }, 10, 1.0f);
    // Announces 64 samples, while blocks of 0, 1, 64, 1000 and 4096 follow, so sizes far above the
    // announced one are covered.
    product.prepare (rate, 64);

    juce::AudioBuffer<float> empty (2, 0);
    product.process (empty);

    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1e9f, -1e9f, 0.25f };

    for (const auto size : { 1, 64, 1000, 4096 })
    {
        juce::AudioBuffer<float> buffer (2, size);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                buffer.setSample (ch, i, hostile[(i + ch) % 6]);

        product.process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                // 1e9 is finite and would pass the check above; this bound tests that huge values
                // are limited too.
                ASSERT_LE (std::abs (buffer.getSample (ch, i)), 1000000.0f);
            }
    }
}

TEST (ProcessingFrame, SteadyBlocksAllocateNothing)
{
    if (! testing_support::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    TestProduct product ({ true, false }, 32, 0.5f);
    product.position = 0;
    product.prepare (rate, block);
    product.matchOn = true;
    juce::AudioBuffer<float> buffer (2, block);
    Runner runner { product };
    // Runs uncounted so that one-time work at the start stays out of the total. Runner allocates
    // for its own output, which is why the counted blocks call process directly.
    runner.run (3, ramp);

    std::size_t allocations = 0;
    const auto counted = [&]
    {
        // Lives just for this one call, so filling the buffer between blocks is not counted.
        testing_support::ScopedAllocationCounter counter;
        product.process (buffer);
        allocations += counter.count();
    };

    // Going on and then off again puts both bypass fades inside the counted blocks.
    for (const auto bypassed : { false, true, false })
    {
        product.setBypass (bypassed);
        product.deltaOn = bypassed;
        for (int b = 0; b < 10; ++b)
        {
            fill (buffer, b * block, ramp);
            counted();
        }
    }
    product.reset();
    counted();
    EXPECT_EQ (allocations, 0u);
}

TEST (ProcessingFrame, AltClickBypassTurnsMatchOnAndRestoresIt)
{
    TestProduct product;
    EXPECT_FALSE (product.matchOn);

    // The return value is the mode's new state: true on entering, false on leaving.
    EXPECT_TRUE (product.toggleEqualLoudnessBypass());
    EXPECT_TRUE (product.matchOn);
    EXPECT_TRUE (product.bypassParam->get());

    EXPECT_FALSE (product.toggleEqualLoudnessBypass());
    EXPECT_FALSE (product.matchOn);
    EXPECT_FALSE (product.bypassParam->get());

    // Toggling Match in between ends the mode: the next Alt-click starts it again.
    product.setMatchOn (true);
    EXPECT_TRUE (product.toggleEqualLoudnessBypass());
    product.setMatchOn (false);
    EXPECT_FALSE (product.isEqualLoudnessBypassOn());
    // Match is off when the mode starts this time, so leaving it must give off, not the on state
    // that the earlier Alt-click found.
    EXPECT_TRUE (product.toggleEqualLoudnessBypass());
    EXPECT_TRUE (product.bypassParam->get());
    EXPECT_FALSE (product.toggleEqualLoudnessBypass());
    EXPECT_FALSE (product.matchOn);
}

TEST (ProcessingFrame, LatencyReportedToTheHostFollowsTheProduct)
{
    TestProduct product ({ true, false }, 100, 1.0f);
    product.prepare (rate, block);
    EXPECT_EQ (product.getLatencySamples(), 100);

    Runner runner { product };
    product.setLatency (250);
    // The new latency is picked up while a block is processed, so one has to run before the check.
    runner.run (1, dc);
    EXPECT_EQ (product.getDspLatency(), 250);

    // The message thread hands it on.
    const auto ms = testing_support::pumpMessagesUntil ([&]
                                                        { return product.getLatencySamples() == 250; },
                                                        1000.0);
    EXPECT_GE (ms, 0.0);
    EXPECT_LE (ms, 100.0);
}

// A host listener that notes on which threads the processor told it of latency changes.
struct LatencyWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            (juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere)++;
    }
    // Atomic because the callbacks may come from either thread.
    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
};

TEST (ProcessingFrameThreads, TheAudioThreadNeverTellsTheHostALatencyTheMessageThreadDoesWithin100ms)
{
    TestProduct product ({ true, false }, 100, 1.0f);
    product.prepare (rate, block);
    LatencyWatcher watcher;
    product.addListener (&watcher);

    std::thread audio ([&]
                       {
                           Runner runner { product };
                           for (const auto latency : { 300, 120, 900 })
                           {
                               product.setLatency (latency);
                               runner.run (4, dc);
                           } });
    // The message thread waits here without handling messages, so a callback made so far would
    // have come from the audio thread.
    audio.join();
    EXPECT_EQ (watcher.elsewhere.load(), 0);
    EXPECT_EQ (product.getDspLatency(), 900);

    const auto ms = testing_support::pumpMessagesUntil ([&]
                                                        { return product.getLatencySamples() == 900; },
                                                        1000.0);
    EXPECT_GE (ms, 0.0);
    EXPECT_LE (ms, 100.0);
    // Three changes lead to one notification, which carries the last value.
    EXPECT_EQ (watcher.onMessageThread.load(), 1);
    // The watcher was declared after the product and is destroyed before it, so it has to leave
    // the listener list first.
    product.removeListener (&watcher);
}

TEST (ProcessingFrame, SlowBlocksWithAContinuousPlayHeadOrOfflineNeverRestart)
{
    struct Case
    {
        bool playHead, offline;
    };

    // Either condition has to be enough alone: a play head in real time, or offline rendering
    // without one.
    for (const auto c : { Case { true, false }, Case { false, true } })
    {
        std::vector<float> reference;

        // The clock moves by 0 to 1000 ms per block while the audio stays 10 ms long. The pass at
        // 0 ms supplies the reference, and the others must equal it exactly, so even one restart
        // fade would show.
        for (const juce::uint32 msPerBlock : { 0u, 100u, 300u, 1000u })
        {
            TestProduct product ({ true, false }, 100, 0.5f);
            product.position = c.playHead ? 0 : -1;
            product.setNonRealtime (c.offline);
            product.prepare (rate, block);
            Runner runner { product, 0, msPerBlock };
            const auto out = runner.run (20, ramp);

            EXPECT_EQ (product.resetCalls, 1) << msPerBlock << " ms per block: only prepare restarts";
            if (reference.empty())
                reference = out;
            else
                EXPECT_EQ (out, reference) << msPerBlock << " ms per block, play head " << c.playHead;
        }
    }
}

TEST (ProcessingFrame, AParameterChangeOnTheMessageThreadReportsTheExpectedLatency)
{
    TestProduct product ({ true, false }, 100, 1.0f);
    product.prepare (rate, block);

    product.setLatency (180); // what the settings will give; the product has not run yet
    EXPECT_EQ (product.getLatencySamples(), 100);

    // The gain is beside the point: the change notification is what gets the new latency reported
    // without a block having run.
    auto* param = product.getParameters()[0];
    param->setValueNotifyingHost (0.9f);
    EXPECT_EQ (product.getLatencySamples(), 180);

    // Not while unprepared.
    product.releaseResources();
    product.setLatency (40);
    param->setValueNotifyingHost (0.1f);
    EXPECT_EQ (product.getLatencySamples(), 180);
}

TEST (ProcessingFrame, OutputMeterSeesEveryBlock)
{
    TestProduct product ({ true, false }, 0, 0.5f);
    product.prepare (rate, block);
    Runner runner { product };
    runner.run (4, dc);

    const auto reading = product.outputMeter.take();
    EXPECT_EQ (reading.channels, 2);
    EXPECT_EQ (reading.count[0], 4 * block);
    EXPECT_FLOAT_EQ (reading.peak[1], 0.5f);
    // Each sample is 0.5 and adds 0.25, so 1920 samples give 480.
    EXPECT_NEAR (reading.sumSquares[0], 0.25f * 4 * block, 1e-2f);
    EXPECT_EQ (product.outputMeter.take().count[0], 0);
}
} // namespace
