#include "vise/dsp/HalfBandCascade.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
using Lanes = vise::HalfBandCascade::Lanes;
Lanes bufferA[vise::HalfBandCascade::maxFactor * 64], bufferB[vise::HalfBandCascade::maxFactor * 64];

// One sample of two channels up, through `shaper`, and down; the result is in lanes 0 and 1.
template <typename Shaper>
Lanes* pass (vise::HalfBandCascade& cascade, const float* in, Shaper&& shaper)
{
    bufferA[0] = Lanes::of (in[0], in[1]);
    auto* up = cascade.up (bufferA, bufferB, 1);
    for (int k = 0; k < cascade.getFactor(); ++k)
        up[k] = Lanes::of (shaper (up[k].lane (0)), shaper (up[k].lane (1)));
    cascade.down (up, 1);
    return up;
}

// The cascade must give exactly what JUCE's polyphase oversampler gives when it is driven one
// sample at a time: a loud passage, a decay far below the state snapping threshold, and a
// restart, through a waveshaper between up and down.
TEST (HalfBandCascade, MatchesTheOversamplerSampleForSample)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    auto shaper = [] (float x)
    { return x - 0.3f * x * x * x + 0.1f * x * x; };
    auto signal = [] (int i, int ch)
    {
        const auto t = (float) i;
        if (i < 1500)
            return 0.8f * std::sin (0.031f * t * (float) (ch + 1)) + (i % 97 == 0 ? 0.5f : 0.0f);
        if (i < 3500)
            return 0.5f * std::exp (-0.01f * (t - 1500.0f)) * std::sin (0.2f * t);
        return 0.3f * std::sin (0.05f * t + (float) ch);
    };

    for (int stages = 1; stages <= vise::HalfBandCascade::maxStages; ++stages)
    {
        Oversampling reference (2, (size_t) stages, Oversampling::filterHalfBandPolyphaseIIR, true, true);
        reference.initProcessing (1);

        vise::HalfBandCascade cascade;
        cascade.prepare (stages);
        ASSERT_EQ (cascade.getFactor(), (int) reference.getOversamplingFactor());

        // The latency it states is the one the oversampler reports, to the last bit.
        EXPECT_EQ (cascade.getLatency(), juce::roundToInt (reference.getLatencyInSamples()));
        reference.setUsingIntegerLatency (false);
        EXPECT_EQ (cascade.getUncompensatedLatency(), reference.getLatencyInSamples());
        reference.setUsingIntegerLatency (true);

        for (int i = 0; i < 5000; ++i)
        {
            float expected[2] = { signal (i, 0), signal (i, 1) };
            float actual[2] = { expected[0], expected[1] };

            float* channels[2] = { expected, expected + 1 };
            juce::dsp::AudioBlock<float> block (channels, 2, 1);
            auto refUp = reference.processSamplesUp (block);
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t k = 0; k < refUp.getNumSamples(); ++k)
                    refUp.setSample ((int) ch, (int) k, shaper (refUp.getSample ((int) ch, (int) k)));
            reference.processSamplesDown (block);

            auto* up = pass (cascade, actual, shaper);
            actual[0] = up[0].lane (0);
            actual[1] = up[0].lane (1);

            ASSERT_EQ (actual[0], expected[0]) << stages << " stages, sample " << i;
            ASSERT_EQ (actual[1], expected[1]) << stages << " stages, sample " << i;
        }

        // reset returns both to the same silence.
        reference.reset();
        cascade.reset();
        float expected[2] = { 0.25f, -0.25f }, actual[2] = { 0.25f, -0.25f };
        float* channels[2] = { expected, expected + 1 };
        juce::dsp::AudioBlock<float> block (channels, 2, 1);
        reference.processSamplesUp (block);
        reference.processSamplesDown (block);
        auto* up = pass (cascade, actual, [] (float x)
                         { return x; });
        actual[0] = up[0].lane (0);
        actual[1] = up[0].lane (1);
        EXPECT_EQ (actual[0], expected[0]);
        EXPECT_EQ (actual[1], expected[1]);
    }
}

// A run of samples at once snaps the states once per stage and run, as the oversampler does.
TEST (HalfBandCascade, MatchesTheOversamplerInRuns)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    constexpr int stages = 3, run = 64;
    Oversampling reference (2, stages, Oversampling::filterHalfBandPolyphaseIIR, true, true);
    reference.initProcessing (run);
    vise::HalfBandCascade cascade;
    cascade.prepare (stages);

    int position = 0;
    for (const auto count : { 64, 1, 37, 64, 5, 64, 64, 13 })
    {
        float left[run], right[run];
        for (int i = 0; i < count; ++i, ++position)
        {
            const auto fade = position < 150 ? 1.0f : std::exp (-0.05f * (float) (position - 150));
            left[i] = 0.7f * fade * std::sin (0.07f * (float) position);
            right[i] = -0.4f * fade * std::cos (0.11f * (float) position);
            bufferA[i] = Lanes::of (left[i], right[i]);
        }

        float* channels[2] = { left, right };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) count);
        auto refUp = reference.processSamplesUp (block);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t k = 0; k < refUp.getNumSamples(); ++k)
                refUp.setSample ((int) ch, (int) k, std::tanh (2.0f * refUp.getSample ((int) ch, (int) k)));
        reference.processSamplesDown (block);

        auto* up = cascade.up (bufferA, bufferB, count);
        for (int k = 0; k < count * cascade.getFactor(); ++k)
            up[k] = Lanes::of (std::tanh (2.0f * up[k].lane (0)), std::tanh (2.0f * up[k].lane (1)));
        cascade.down (up, count);

        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ (up[i].lane (0), left[i]) << "run of " << count << ", sample " << i;
            ASSERT_EQ (up[i].lane (1), right[i]) << "run of " << count << ", sample " << i;
        }
    }
}
} // namespace
