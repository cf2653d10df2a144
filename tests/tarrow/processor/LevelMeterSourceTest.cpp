#include "tarrow/processor/LevelMeterSource.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using tarrow::basalt::LevelMeterSource;

TEST (LevelMeterSource, AReaderRacingTheWriterLosesNoPeakOrCount)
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
            block.setSample (0, b % blockSize, peak);
            block.setSample (1, b % blockSize, -0.5f * peak);
            source.addBlock (block);
        }
        done = true;
    });

    juce::int64 count0 = 0, count1 = 0;
    float maxPeak0 = 0.0f, maxPeak1 = 0.0f;
    double sum0 = 0.0;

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

    writer.join();
    take();

    EXPECT_EQ (count0, static_cast<juce::int64> (blocks) * blockSize);
    EXPECT_EQ (count1, count0);
    EXPECT_FLOAT_EQ (maxPeak0, 1.0f);
    EXPECT_FLOAT_EQ (maxPeak1, 0.5f);

    double expectedSum = 0.0;
    for (int b = 0; b < blocks; ++b)
        expectedSum += std::pow (static_cast<double> (b + 1) / blocks, 2.0);
    EXPECT_NEAR (sum0, expectedSum, expectedSum * 1e-4);
}

TEST (LevelMeterSource, MonoBlocksSetTheChannelCountAndEmptyBlocksWriteNothing)
{
    LevelMeterSource source;
    EXPECT_EQ (source.getNumChannels(), 2);

    juce::AudioBuffer<float> mono (1, 10);
    mono.clear();
    mono.setSample (0, 3, -0.8f);
    source.addBlock (mono);

    juce::AudioBuffer<float> empty (2, 0);
    source.addBlock (empty);

    const auto r = source.take();
    EXPECT_EQ (r.channels, 1);
    EXPECT_FLOAT_EQ (r.peak[0], 0.8f);
    EXPECT_EQ (r.count[0], 10);
    EXPECT_EQ (r.count[1], 0);
}
} // namespace
