#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

float tone (juce::int64 n) { return 0.5f * std::sin (0.031f * static_cast<float> (n)); }

struct Session
{
    vise::ViseProcessor processor;
    juce::int64 sample = 0;

    void set (const char* id, const juce::String& text)
    {
        auto* param = processor.apvts.getParameter (id);
        param->setValueNotifyingHost (param->getValueForText (text));
    }

    std::vector<float> run (int blocks)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, tone (sample + i));

            processor.processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                out.push_back (buffer.getSample (0, i));
            sample += block;
        }

        return out;
    }
};

// The compressor inside the frame: bypassed output is the input delayed by exactly the reported
// latency (lookahead plus the colour stage); switching the effect on stays dry for that latency,
// then crossfades without a step.
TEST (ViseProcessorFrame, BypassIsLatencyAlignedAndSwitchingOnIsClickFree)
{
    Session s;
    s.set ("lookahead", "5 ms");
    s.set ("threshold", "-30 dB");
    s.set ("ratio", "8");
    s.set ("bypass", "On");
    s.processor.setRateAndBufferSizeDetails (rate, block);
    s.processor.prepareToPlay (rate, block);

    const auto latency = s.processor.getLatencySamples();
    EXPECT_GE (latency, 240);

    const auto bypassed = s.run (40);
    for (size_t n = 0; n < bypassed.size(); ++n)
        ASSERT_FLOAT_EQ (bypassed[n], n >= static_cast<size_t> (latency) ? tone (static_cast<juce::int64> (n) - latency) : 0.0f) << n;

    s.set ("bypass", "Off");
    const auto start = s.sample;
    const auto on = s.run (40);

    for (int m = 0; m < latency; ++m)
        ASSERT_FLOAT_EQ (on[static_cast<size_t> (m)], tone (start + m - latency)) << m;

    // Once the crossfade is over the effect is audible: the level differs from the dry tone's.
    float settledPeak = 0.0f, peak = 0.0f;
    for (size_t n = static_cast<size_t> (latency + 1440 + 4000); n < on.size(); ++n)
        settledPeak = std::max (settledPeak, std::abs (on[n]));
    for (auto v : on)
        peak = std::max (peak, std::abs (v));
    EXPECT_GT (std::abs (settledPeak - 0.5f), 0.05f);

    // No step anywhere exceeds the steepest step of a tone at the output's peak level.
    float worst = 0.0f;
    for (size_t n = 1; n < on.size(); ++n)
        worst = std::max (worst, std::abs (on[n] - on[n - 1]));
    EXPECT_LE (worst, peak * 0.031f * 1.05f);
}
} // namespace
