#include "vise/dsp/HalfBandCascade.h"

#include <gtest/gtest.h>

namespace
{
// The cascade must give exactly what JUCE's polyphase oversampler gives when it is driven one
// sample at a time: a loud passage, a decay far below the state snapping threshold, and a
// restart, through a waveshaper between up and down.
TEST (HalfBandCascade, MatchesTheOversamplerSampleForSample)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    auto shaper = [] (float x) { return x - 0.3f * x * x * x + 0.1f * x * x; };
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
        reference.setUsingIntegerLatency (false);
        const auto uncompensated = reference.getLatencyInSamples();
        reference.setUsingIntegerLatency (true);

        vise::HalfBandCascade cascade;
        cascade.prepare (stages, uncompensated);
        ASSERT_EQ (cascade.getFactor(), (int) reference.getOversamplingFactor());

        for (int i = 0; i < 5000; ++i)
        {
            float expected[2] = { signal (i, 0), signal (i, 1) };
            float actual[2] = { expected[0], expected[1] };

            float* channels[2] = { expected, expected + 1 };
            juce::dsp::AudioBlock<float> block (channels, 2, 1);
            auto up = reference.processSamplesUp (block);
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t k = 0; k < up.getNumSamples(); ++k)
                    up.setSample ((int) ch, (int) k, shaper (up.getSample ((int) ch, (int) k)));
            reference.processSamplesDown (block);

            vise::HalfBandCascade::Lanes data[vise::HalfBandCascade::maxFactor];
            cascade.up (actual, 2, data);
            for (int k = 0; k < cascade.getFactor(); ++k)
                for (size_t ch = 0; ch < 2; ++ch)
                    data[k].set (ch, shaper (data[k].get (ch)));
            cascade.down (data, 2, actual);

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
        vise::HalfBandCascade::Lanes data[vise::HalfBandCascade::maxFactor];
        cascade.up (actual, 2, data);
        cascade.down (data, 2, actual);
        EXPECT_EQ (actual[0], expected[0]);
        EXPECT_EQ (actual[1], expected[1]);
    }
}
} // namespace
