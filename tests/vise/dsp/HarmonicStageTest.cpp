#include "vise/dsp/HarmonicStage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST (HarmonicStage, LatencyIsAWholeSampleWithinTheRing)
{
    vise::HarmonicStage stage;
    stage.prepare (48000.0);
    for (int i = 1; i <= 4; ++i)
    {
        stage.select (i);
        EXPECT_GE (stage.getLatency(), 0);
        EXPECT_LE (stage.getLatency(), 15);
        EXPECT_EQ (stage.getOversamplingFactor(), 1 << i);
    }
}

TEST (HarmonicStage, ResidualOfASmallSignalIsTheQuadraticTerm)
{
    // Without oversampling the residual is exact: s(x) - x, leading term -tanh(b) dk x^2.
    vise::HarmonicStage stage;
    stage.prepare (48000.0);
    stage.select (0);
    stage.setShape (0.0f, 1.0f);
    stage.setDrive (2.0f);
    stage.setBias (0.0f);
    float values[2] = { 0.01f, -0.01f };
    stage.process (values, 2);
    // Unbiased with drive: ((tanh (2x)) / (2) - x): odd, cubic.
    EXPECT_NEAR (values[0], (std::tanh (0.02f) / 2.0f) - 0.01f, 1e-7f);
    EXPECT_NEAR (values[1], -values[0], 1e-9f);
}

TEST (HarmonicStage, BlockAndPerSampleAgree)
{
    vise::HarmonicStage a, b;
    for (auto* s : { &a, &b })
    {
        s->prepare (48000.0);
        s->select (3);
        s->setShape (0.0f, 1.0f);
        s->setBias (0.35f);
    }

    constexpr int n = 300;
    float left[n], right[n], drives[n];
    for (int i = 0; i < n; ++i)
    {
        left[i] = 0.5f * std::sin (0.05f * (float) i);
        right[i] = 0.3f * std::cos (0.07f * (float) i);
        drives[i] = std::pow (10.0f, (6.0f + 10.0f * (float) i / n) / 20.0f);
    }

    float expectedLeft[n], expectedRight[n];
    for (int i = 0; i < n; ++i)
    {
        float v[2] = { left[i], right[i] };
        a.setDrive (drives[i]);
        a.process (v, 2);
        expectedLeft[i] = v[0];
        expectedRight[i] = v[1];
    }

    float* channels[2] = { left, right };
    b.processBlock (channels, 2, n, drives);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR (left[i], expectedLeft[i], 1e-7f) << i;
        ASSERT_NEAR (right[i], expectedRight[i], 1e-7f) << i;
    }
}

// Runs of any length through alignBlock give the same samples, and leave the same ring, as one
// sample at a time.
TEST (HarmonicStage, AlignedRunsMatchSingleSamples)
{
    for (const auto stages : { 1, 3, 4 })
    {
        vise::HarmonicStage runs, single;
        runs.prepare (48000.0);
        single.prepare (48000.0);
        runs.select (stages);
        single.select (stages);
        ASSERT_GT (runs.getLatency(), 0);

        int position = 0;
        for (const auto count : { 3, 16, 64, 1, 15, 17, 40, 64, 2 })
        {
            std::vector<float> in ((size_t) count), out ((size_t) count);
            for (int i = 0; i < count; ++i)
                in[(size_t) i] = (float) (position + i) + 0.5f;

            runs.alignBlock (0, in.data(), out.data(), count);
            runs.advanceRing (count);
            for (int i = 0; i < count; ++i)
            {
                ASSERT_EQ (out[(size_t) i], single.align (0, in[(size_t) i])) << stages << " " << position + i;
                single.advanceRing();
            }
            position += count;
        }
    }
}
} // namespace
