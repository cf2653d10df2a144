/*
 * Checks a meter source that one thread fills with audio blocks while another takes the readings.
 * addBlock() accumulates peak, sum of squares and sample count per channel, and take() hands over
 * what has gathered since the previous take, so adding up the readings must give the totals of the
 * whole stream. The threaded tests take while a writer runs, then join it and take once more. The
 * others check long unread periods, mono input and empty blocks on one thread.
 */
#include "tarrow/processor/LevelMeterSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
using tarrow::basalt::LevelMeterSource;

TEST (LevelMeterSourceThreads, AReaderRacingTheWriterLosesNoPeakOrCount)
{
    LevelMeterSource source;
    constexpr int blocks = 20000, blockSize = 64;
    std::atomic<bool> done { false };

    std::thread writer ([&]
                        {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            block.clear();
            // One sample of each block carries a peak that rises over the run.
            const auto peak = static_cast<float> (b + 1) / blocks;
            // With the rest of the block cleared, this sample alone sets the channel's peak and
            // sum. Its position moves from block to block, and the last block reaches exactly 1.0.
            block.setSample (0, b % blockSize, peak);
            block.setSample (1, b % blockSize, -0.5f * peak);
            source.addBlock (block);
        }
        done = true; });

    juce::int64 count0 = 0, count1 = 0;
    float maxPeak0 = 0.0f, maxPeak1 = 0.0f;
    double sum0 = 0.0;

    // Counts and sums are added and peaks are maximised, since each reading covers only the time
    // since the last one.
    const auto take = [&]
    {
        const auto r = source.take();
        count0 += r.count[0];
        count1 += r.count[1];
        maxPeak0 = std::max (maxPeak0, r.peak[0]);
        maxPeak1 = std::max (maxPeak1, r.peak[1]);
        sum0 += r.sumSquares[0];
    };

    while (! done)
        take();

    // Joining first guarantees that no block is still being added, and the last take() then picks
    // up what arrived after the loop's final reading.
    writer.join();
    take();

    EXPECT_EQ (count0, static_cast<juce::int64> (blocks) * blockSize);
    EXPECT_EQ (count1, count0);
    EXPECT_FLOAT_EQ (maxPeak0, 1.0f);
    EXPECT_FLOAT_EQ (maxPeak1, 0.5f);

    // One non-zero sample per block means that channel 0 gains just the squared peak each time.
    double expectedSum = 0.0;
    for (int b = 0; b < blocks; ++b)
        expectedSum += std::pow (static_cast<double> (b + 1) / blocks, 2.0);
    EXPECT_NEAR (sum0, expectedSum, expectedSum * 1e-4);
}

// The writer sends constant blocks of varying length, so any reading that holds part of a block
// (its count but not its sum, or the reverse) breaks sum == count x level^2.
TEST (LevelMeterSourceThreads, EveryReadingIsMadeOfWholeBlocks)
{
    LevelMeterSource source;
    // Powers of two: their squares, 0.25 and 0.0625, and the sums of them are exact in floating
    // point, so the check below can compare with == and take any difference as a torn reading.
    constexpr float levels[] { 0.5f, 0.25f };
    constexpr int blocks = 100000, longest = 64;
    std::atomic<bool> done { false };
    // Needs no atomic: only the writer changes it, and it is read after the join.
    juce::int64 written = 0;

    const auto write = [&]
    {
        juce::AudioBuffer<float> full (2, longest);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (full.getWritePointer (ch), levels[ch], longest);

        for (int b = 0; b < blocks; ++b)
        {
            // Lengths run from 1 to 64: b = 0 gives 1, b = 1 gives 8, b = 9 gives 64 and b = 10
            // gives 7. As 7 and 64 share no factor, each length comes up once in 64 blocks.
            const auto n = 1 + (b * 7) % longest;
            // Wraps the first n samples of the filled buffer without copying them.
            source.addBlock (juce::AudioBuffer<float> (full.getArrayOfWritePointers(), 2, n));
            written += n;
        }
        done = true;
    };
    std::thread writer (write);

    juce::int64 read[2] {};
    int torn = 0, readings = 0;

    const auto take = [&]
    {
        const auto r = source.take();
        ++readings;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto count = static_cast<double> (r.count[ch]);
            const auto square = static_cast<double> (levels[ch]) * levels[ch];
            // A reading taken between blocks has count 0 and must then have a sum and peak of 0 as
            // well.
            const auto wholeBlocks = static_cast<double> (r.sumSquares[ch]) == count * square
                                     && r.peak[ch] == (count > 0 ? levels[ch] : 0.0f);
            torn += wholeBlocks ? 0 : 1;
            read[ch] += static_cast<juce::int64> (r.count[ch]);
        }
    };

    while (! done)
        take();

    writer.join();
    take();

    EXPECT_EQ (torn, 0) << "of " << readings << " readings";
    EXPECT_EQ (read[0], written);
    EXPECT_EQ (read[1], written);
}

// An editor may stay closed for days while the output is measured and never read.
TEST (LevelMeterSource, CountAndSumKeepGrowingPastThirteenHoursUnread)
{
    LevelMeterSource source;
    constexpr int blockSize = 1 << 16;
    constexpr float level = 0.3f;
    // 13 hours at 48 kHz are 2,246,400,000 samples, or 34,278 blocks once rounded up, which is
    // more than a 32-bit int holds. The LL keeps this product itself from overflowing.
    const auto blocks = static_cast<int> (48000LL * 3600 * 13 / blockSize) + 1;
    juce::AudioBuffer<float> block (1, blockSize);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), level, blockSize);

    for (int b = 0; b < blocks; ++b)
        source.addBlock (block);

    const auto r = source.take();
    const auto expectedCount = static_cast<juce::int64> (blocks) * blockSize;
    ASSERT_GT (expectedCount, static_cast<juce::int64> (std::numeric_limits<int>::max()));
    EXPECT_EQ (static_cast<juce::int64> (r.count[0]), expectedCount);

    // Each block's sum is rounded once to double; the relative error stays near 1e-16 x blocks.
    const auto expectedSum = static_cast<double> (expectedCount) * level * level;
    EXPECT_NEAR (static_cast<double> (r.sumSquares[0]), expectedSum, expectedSum * 1e-9);
    EXPECT_FLOAT_EQ (r.peak[0], level);
}

TEST (LevelMeterSource, MonoBlocksSetTheChannelCountAndEmptyBlocksWriteNothing)
{
    LevelMeterSource source;
    EXPECT_EQ (source.getNumChannels(), 2);

    juce::AudioBuffer<float> mono (1, 10);
    mono.clear();
    // A negative sample, so the peak of 0.8 below shows that the absolute value is taken.
    mono.setSample (0, 3, -0.8f);
    source.addBlock (mono);

    // Two channels but no samples: the channel count must stay at the mono block's 1.
    juce::AudioBuffer<float> empty (2, 0);
    source.addBlock (empty);

    const auto r = source.take();
    EXPECT_EQ (r.channels, 1);
    EXPECT_FLOAT_EQ (r.peak[0], 0.8f);
    EXPECT_EQ (r.count[0], 10);
    EXPECT_EQ (r.count[1], 0);
}
} // namespace
