#include "vise/dsp/HarmonicStage.h"
#include "vise/dsp/AlignmentRing.h"
#include "vise/dsp/FastMath.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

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

// The stand-in a feedback detector hears: the grit's residual at the base rate, derived by hand
// (s(x) = (tanh (dk x + b) - tanh b) / ((1 - tanh^2 b) dk), residual (s(x) - x) (1 - a), then
// the 5 Hz DC blocker), of the input given its estimate delay ago (at once after prepare, not as
// late as the oversampled residual), per channel, and nothing for silence.
TEST (HarmonicStage, EstimateIsTheBaseRateResidualOfTheInputItsDelayAgo)
{
    constexpr double fs = 48000.0;
    constexpr float a = 0.35f, k = 1.7f, drive = 2.0f, bias = 0.15f;
    const auto dk = drive * k, tb = std::tanh (bias), norm = 1.0f / ((1.0f - tb * tb) * dk);
    const auto r = (float) std::exp (-juce::MathConstants<double>::twoPi * 5.0 / fs);
    const auto input = [] (int i, int j)
    {
        if (i < 0)
            return 0.0f;
        return j == 0 ? (i == 0 ? 0.0f : 0.6f * std::sin (0.3f * (float) i)) : -0.4f * std::cos (0.2f * (float) i);
    };

    for (const auto late : { 0, 3 })
    {
        vise::HarmonicStage stage;
        stage.prepare (fs);
        stage.select (2);
        stage.setShape (a, k);
        stage.setDrive (drive);
        stage.setBias (bias);
        ASSERT_GT (stage.getLatency(), 0);
        if (late > 0)
            stage.setEstimateDelay (late);

        float dc[2][2] {};
        for (int i = 0; i < 200; ++i)
        {
            float values[2] = { input (i, 0), input (i, 1) };
            stage.estimate (values, 2);
            for (int j = 0; j < 2; ++j)
            {
                const auto x = input (i - late, j);
                const auto residual = ((std::tanh (dk * x + bias) - tb) * norm - x) * (1.0f - a);
                const auto expected = (residual - dc[j][0]) + r * dc[j][1];
                dc[j][0] = residual;
                dc[j][1] = expected;
                ASSERT_NEAR (values[j], expected, 2e-5f) << "late " << late << ", channel " << j << ", sample " << i;
            }
            if (i <= late)
            {
                EXPECT_EQ (values[0], 0.0f) << "silence shapes to nothing, late " << late;
            }
        }
    }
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

// Runs of any length through an alignment ring give the same samples, and leave the same ring,
// as one sample at a time.
TEST (AlignmentRing, RunsMatchSingleSamples)
{
    for (const auto delay : { 0, 1, 7, 15 })
    {
        vise::AlignmentRing runs, single;
        runs.setDelay (delay);
        single.setDelay (delay);

        int position = 0;
        for (const auto count : { 3, 16, 64, 1, 15, 17, 40, 64, 2 })
        {
            std::vector<float> in ((size_t) count), out ((size_t) count);
            for (int i = 0; i < count; ++i)
                in[(size_t) i] = (float) (position + i) + 0.5f;

            runs.pushRun (0, in.data(), out.data(), count);
            runs.advance (count);
            for (int i = 0; i < count; ++i)
            {
                const auto expected = position + i >= delay ? (float) (position + i - delay) + 0.5f : 0.0f;
                ASSERT_EQ (out[(size_t) i], expected) << delay << " " << position + i;
                ASSERT_EQ (single.push (0, in[(size_t) i]), expected) << delay << " " << position + i;
                single.advance();
            }
            position += count;
        }
    }
}
} // namespace

namespace
{
// The colour stage against the design it stands for: JUCE's 8x polyphase oversampler (maximum
// quality, integer latency) around the same biased tanh residual, followed by the 5 Hz DC
// blocker. The stage may reorder the filters' arithmetic for speed, but on full-scale signals at
// every colour drive it stays within 1e-5 (-100 dB) of the reference, one sample at a time and
// in chunks.
TEST (HarmonicStage, ColourStageStaysWithin100DbOfTheJuceOversampler)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    constexpr double fs = 48000.0;
    constexpr int length = 6000, chunk = vise::HarmonicStage::chunkSize;
    const auto bias = 0.35f, tb = std::tanh (bias);
    const auto dcCoefficient = static_cast<float> (std::exp (-juce::MathConstants<double>::twoPi * 5.0 / fs));

    std::vector<float> input[2], drives ((size_t) length);
    juce::Random random (11);
    for (int i = 0; i < length; ++i)
    {
        // A full-scale sweep on the left, full-scale noise on the right; the drive sweeps the
        // colour range from 6 to 16 dB.
        const auto t = (float) i / (float) fs;
        input[0].push_back (std::sin (juce::MathConstants<float>::twoPi * (100.0f + 8000.0f * t) * t));
        input[1].push_back (random.nextFloat() * 2.0f - 1.0f);
        drives[(size_t) i] = std::pow (10.0f, (6.0f + 10.0f * (float) i / (float) length) / 20.0f);
    }

    // The reference, one sample at a time (its state snapping then matches the stage's).
    Oversampling reference (2, 3, Oversampling::filterHalfBandPolyphaseIIR, true, true);
    reference.initProcessing (1);
    std::vector<float> expected[2];
    float dc[2][2] {};
    for (int i = 0; i < length; ++i)
    {
        float x[2] = { input[0][(size_t) i], input[1][(size_t) i] };
        float* channels[2] = { x, x + 1 };
        juce::dsp::AudioBlock<float> block (channels, 2, 1);
        auto up = reference.processSamplesUp (block);
        const auto dk = drives[(size_t) i];
        const auto norm = 1.0f / ((1.0f - tb * tb) * dk);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t k = 0; k < up.getNumSamples(); ++k)
            {
                const auto v = up.getSample ((int) ch, (int) k);
                up.setSample ((int) ch, (int) k, (vise::fastmath::tanh (dk * v + bias) - tb) * norm - v);
            }
        reference.processSamplesDown (block);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto out = (x[ch] - dc[ch][0]) + dcCoefficient * dc[ch][1];
            dc[ch][0] = x[ch];
            dc[ch][1] = out;
            expected[ch].push_back (out);
        }
    }

    vise::HarmonicStage single, chunked;
    for (auto* stage : { &single, &chunked })
    {
        stage->prepare (fs);
        stage->select (3);
        stage->setShape (0.0f, 1.0f);
        stage->setBias (bias);
    }

    std::vector<float> blocks[2] = { input[0], input[1] };
    for (int start = 0; start < length; start += chunk)
    {
        float* channels[2] = { blocks[0].data() + start, blocks[1].data() + start };
        chunked.processBlock (channels, 2, std::min (chunk, length - start), drives.data() + start);
    }

    float worst = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        float v[2] = { input[0][(size_t) i], input[1][(size_t) i] };
        single.setDrive (drives[(size_t) i]);
        single.process (v, 2);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto e = expected[ch][(size_t) i];
            worst = std::max ({ worst, std::abs (v[ch] - e), std::abs (blocks[ch][(size_t) i] - e) });
            ASSERT_NEAR (v[ch], e, 1e-5f) << "one sample at a time, channel " << ch << ", sample " << i;
            ASSERT_NEAR (blocks[ch][(size_t) i], e, 1e-5f) << "in chunks, channel " << ch << ", sample " << i;
        }
    }
    RecordProperty ("worstError", juce::String (worst, 3, true).toStdString());
}
} // namespace
