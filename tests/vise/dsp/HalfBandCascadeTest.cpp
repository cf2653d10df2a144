#include "vise/dsp/HalfBandCascade.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
using Lanes = vise::HalfBandCascade::Lanes;
Lanes laneBuffer[64];
vise::HalfBandCascade::Scratch laneScratch;

// `count` samples of two channels in `laneBuffer` up, through `shaper` value by value, and down.
template <typename Shaper>
void pass (vise::HalfBandCascade& cascade, int count, Shaper&& shaper)
{
    cascade.process (laneBuffer, laneBuffer, count, laneScratch, [&] (float* pairs, auto numValues, int)
                     {
        for (int k = 0; k < decltype (numValues)::value; ++k)
            pairs[k] = shaper (pairs[k]); });
}

// The cascade must give what JUCE's polyphase oversampler gives when it is driven one sample at a
// time, within 1e-5 (-100 dB) of full scale: its allpass update is regrouped, so the rounding
// differs. A loud passage, a decay far below the state snapping threshold, and a restart,
// through a waveshaper between up and down.
constexpr float tolerance = 1.0e-5f;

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

    float worst = 0.0f;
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

            laneBuffer[0] = Lanes::of (actual[0], actual[1]);
            pass (cascade, 1, shaper);
            actual[0] = laneBuffer[0].lane (0);
            actual[1] = laneBuffer[0].lane (1);

            ASSERT_NEAR (actual[0], expected[0], tolerance) << stages << " stages, sample " << i;
            ASSERT_NEAR (actual[1], expected[1], tolerance) << stages << " stages, sample " << i;
            worst = std::max ({ worst, std::abs (actual[0] - expected[0]), std::abs (actual[1] - expected[1]) });
        }

        // reset returns both to the same silence.
        reference.reset();
        cascade.reset();
        float expected[2] = { 0.25f, -0.25f }, actual[2] = { 0.25f, -0.25f };
        float* channels[2] = { expected, expected + 1 };
        juce::dsp::AudioBlock<float> block (channels, 2, 1);
        reference.processSamplesUp (block);
        reference.processSamplesDown (block);
        laneBuffer[0] = Lanes::of (actual[0], actual[1]);
        pass (cascade, 1, [] (float x)
              { return x; });
        actual[0] = laneBuffer[0].lane (0);
        actual[1] = laneBuffer[0].lane (1);
        EXPECT_NEAR (actual[0], expected[0], tolerance);
        EXPECT_NEAR (actual[1], expected[1], tolerance);
    }
    RecordProperty ("worstError", juce::String (worst, 3, true).toStdString());
}

// A run of samples at once snaps the states once per stage and run, as the oversampler does: a
// decay through the snapping threshold shows where the snapping happens.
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
            laneBuffer[i] = Lanes::of (left[i], right[i]);
        }

        float* channels[2] = { left, right };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) count);
        auto refUp = reference.processSamplesUp (block);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t k = 0; k < refUp.getNumSamples(); ++k)
                refUp.setSample ((int) ch, (int) k, std::tanh (2.0f * refUp.getSample ((int) ch, (int) k)));
        reference.processSamplesDown (block);

        pass (cascade, count, [] (float x)
              { return std::tanh (2.0f * x); });

        for (int i = 0; i < count; ++i)
        {
            ASSERT_NEAR (laneBuffer[i].lane (0), left[i], tolerance) << "run of " << count << ", sample " << i;
            ASSERT_NEAR (laneBuffer[i].lane (1), right[i], tolerance) << "run of " << count << ", sample " << i;
        }
    }
}
} // namespace
