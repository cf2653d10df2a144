/*
 * Tests the whole processor from the host's side: its parameter list and value mappings, then its
 * audio, latency, style crossfades, meter records and allocations. Most audio tests go through
 * Runner, which prepares a processor at 48 kHz, feeds it a continuous sine and collects the
 * output, while setParam changes settings between runs. Several expectations depend on block
 * arithmetic: a style fade lasts 960 samples, and a block longer than the prepared size switches
 * style without a fade.
 */
#include "vise/ViseProcessor.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Expected
{
    const char* id;
    const char* name;
    const char* defaultText;
    bool automatable;
};

// Host order, names, default texts and automation flags of the whole parameter set.
const Expected expectedParameters[] = {
    { "threshold", "Threshold", "-18.0 dB", true },
    { "ratio", "Ratio", "4 : 1", true },
    { "knee", "Knee", "6.0 dB", true },
    { "attack", "Attack", "10.0 ms", true },
    { "release", "Release", "120 ms", true },
    { "autoRelease", "Auto Release", "Off", false },
    { "lookahead", "Lookahead", "0.00 ms", false },
    { "range", "Range", "60.0 dB", true },
    { "scHighPass", "SC Low Cut", "20.0 Hz", true },
    { "link", "Stereo Link", "100%", true },
    { "style", "Style", "Clean", true },
    { "makeup", "Makeup", "0.0 dB", true },
    { "autoMakeup", "Auto Makeup", "On", true },
    { "mix", "Mix", "100%", true },
    { "externalSc", "External Sidechain", "Off", true },
    { "color", "Color", "0%", true },
    { "bypass", "Bypass", "Off", true },
};

TEST (ViseProcessor, ExposesSeventeenParametersInHostOrder)
{
    vise::ViseProcessor processor;
    const auto& params = processor.getParameters();
    // Fatal on a mismatch, since the loop uses the same index into expectedParameters.
    ASSERT_EQ (params.size(), 17);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), e.id);
        EXPECT_EQ (param->getName (100), e.name);
        EXPECT_EQ (param->getCurrentValueAsText(), e.defaultText) << e.id;
        // The line above reads the state after construction; this one reads the declared default,
        // so the two can't drift apart.
        EXPECT_EQ (param->getText (param->getDefaultValue(), 100), e.defaultText) << e.id;
        EXPECT_EQ (param->isAutomatable(), e.automatable) << e.id;
        EXPECT_EQ (param->getVersionHint(), 1) << e.id;
        EXPECT_EQ (param->getLabel(), "") << e.id;
        EXPECT_FALSE (param->isMetaParameter()) << e.id;
        EXPECT_FALSE (param->isOrientationInverted()) << e.id;
        if (dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr)
        {
            // An interval of 0 means the range is continuous, with no snapping to steps.
            EXPECT_FLOAT_EQ (param->getNormalisableRange().interval, 0.0f) << e.id;
        }
    }

    EXPECT_EQ (params.getLast(), processor.getBypassParameter());
}

TEST (ViseProcessor, RangesAndMappings)
{
    vise::ViseProcessor processor;

    struct Range
    {
        const char* id;
        float lo, hi, middle;
    };

    // The middle is the real value at the normalised position 0.5.
    const Range ranges[] = {
        { "threshold", -60.0f, 0.0f, -30.0f },
        { "ratio", 1.0f, 100.0f, 10.0f },
        { "knee", 0.0f, 24.0f, 12.0f },
        { "attack", 0.01f, 250.0f, 1.5811388f },
        { "release", 5.0f, 2500.0f, 111.8034f },
        { "lookahead", 0.0f, 20.0f, 5.0f },
        { "range", 0.0f, 60.0f, 30.0f },
        { "scHighPass", 20.0f, 500.0f, 100.0f },
        { "link", 0.0f, 100.0f, 50.0f },
        { "makeup", -12.0f, 24.0f, 6.0f },
        { "mix", 0.0f, 100.0f, 50.0f },
        { "color", 0.0f, 100.0f, 50.0f },
    };

    // The middle value exposes the curve. Linear ranges give the average, such as -30 for the
    // threshold; ratio, attack, release and scHighPass give the geometric mean, for example sqrt
    // (5 * 2500) = 111.8 for the release.
    for (const auto& r : ranges)
    {
        auto* param = processor.apvts.getParameter (r.id);
        ASSERT_NE (param, nullptr) << r.id;
        EXPECT_NEAR (param->convertFrom0to1 (0.0f), r.lo, 1e-5f) << r.id;
        // The tolerance grows with the upper end, as float error does: about 0.0025 for 2500, but
        // still 1e-5 for the threshold, whose upper end is 0.
        EXPECT_NEAR (param->convertFrom0to1 (1.0f), r.hi, r.hi * 1e-6f + 1e-5f) << r.id;
        EXPECT_NEAR (param->convertFrom0to1 (0.5f), r.middle, std::abs (r.middle) * 1e-5f) << r.id;
    }

    // Lookahead's power law: v = 20 x^2.
    auto* lookahead = processor.apvts.getParameter ("lookahead");
    // Backwards, sqrt (1.25 / 20) = 0.25; forwards, 20 * 0.1 * 0.1 = 0.2.
    EXPECT_NEAR (lookahead->convertTo0to1 (1.25f), 0.25f, 1e-6f);
    EXPECT_NEAR (lookahead->convertFrom0to1 (0.1f), 0.2f, 1e-6f);

    auto* style = processor.apvts.getParameter ("style");
    // Five choices sit at multiples of 0.25, so 0.25 is index 1 and 1.0 is index 4.
    EXPECT_EQ (style->getNumSteps(), 5);
    EXPECT_EQ (style->getText (1.0f, 100), "Vintage");
    EXPECT_EQ (style->getText (0.25f, 100), "Punch");
}

// Takes the value in real units and normalises it, as setValueNotifyingHost expects 0 to 1. The id
// must exist, because the pointer isn't checked.
void setParam (vise::ViseProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The channel number is added as a phase in radians, so left and right carry different samples of
// the same tone.
float sineSample (int i, int ch, float amplitude = 0.25f)
{
    return amplitude * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f + (float) ch);
}

/** Runs blocks of a 1 kHz sine through a processor and keeps the output. */
struct Runner
{
    explicit Runner (int blockSize)
    {
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
    }

    // Cuts numSamples into blocks of blockSize; the last one may be shorter, so run (1, 64)
    // processes a single one-sample block. A blockSize above the one given to the constructor is
    // passed on as it is, which the style tests use to avoid a fade.
    void run (int numSamples, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, numSamples - start);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, sineSample (position + i, ch));
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    output[ch].push_back (buffer.getSample (ch, i));
            // Carries over between calls, so the sine stays continuous and an index into output is
            // also the sample's position.
            position += n;
        }
    }

    vise::ViseProcessor processor;
    int position = 0;
    std::vector<float> output[2];
};

TEST (ViseProcessor, CompressesAndReportsItsLatency)
{
    Runner r (512);
    setParam (r.processor, "threshold", -30.0f);
    r.run (48000, 512);
    // 0.25 = -12 dB, 18 dB over at 4:1 is 13.5 dB of reduction, auto makeup (-12 dB reference) adds 13.5.
    EXPECT_NEAR (r.processor.getActiveEngine().getGainReduction (0), 13.5f, 0.3f);
    const auto colourLatency = r.processor.getActiveEngine().getColourLatency();
    // Lookahead is still at its default of 0, which leaves the colour stage as the only delay.
    EXPECT_EQ (r.processor.getLatencySamples(), colourLatency);

    setParam (r.processor, "lookahead", 5.0f);
    r.run (512, 512);
    // 5 ms at 48 kHz is 240 samples.
    EXPECT_EQ (r.processor.getLatencySamples(), 240 + colourLatency);
    setParam (r.processor, "color", 100.0f);
    r.run (512, 512);
    // Raising the colour from 0 to 100 % leaves the latency alone, because the stage's delay is
    // counted even when the colour is off.
    EXPECT_EQ (r.processor.getLatencySamples(), 240 + colourLatency);
}

TEST (ViseProcessor, StyleChangeCrossfadesLinearlyOverTwentyMilliseconds)
{
    constexpr int block = 64;
    // All three run the same 9600 samples first, so they are in the same state when the styles
    // part. steady then supplies the old style's output, reference the new one's, and switched
    // must be the blend of both.
    Runner steady (block), switched (block), reference (block);
    for (auto* r : { &steady, &switched, &reference })
    {
        setParam (r->processor, "threshold", -30.0f);
        r->run (block * 150, block);
    }

    // The reference switches inside one long block: no fade, the new style at once.
    setParam (switched.processor, "style", 2.0f);
    setParam (reference.processor, "style", 2.0f);
    const auto grBefore = switched.processor.getActiveEngine().getGainReduction (0);
    // A single sample begins the fade, and the reported reduction must still be close to the old
    // style's. The 959 samples after it complete the 960 of the fade.
    switched.run (1, block);
    EXPECT_NEAR (switched.processor.getActiveEngine().getGainReduction (0), grBefore, 0.05f);
    switched.run (959, block);
    EXPECT_FALSE (switched.processor.isStyleFading());
    steady.run (960, block);
    reference.run (960, 960);
    EXPECT_FALSE (reference.processor.isStyleFading());

    const auto start = (size_t) block * 150;
    for (int t = 0; t < 960; ++t)
    {
        const auto i = start + (size_t) t;
        // The new style's weight starts at exactly 0 for t = 0, is 0.5 at t = 480 and reaches 959
        // / 960 on the last sample.
        const auto w = 1.0f - (float) (960 - t) / 960.0f;
        const auto oldOut = steady.output[0][i];
        const auto newOut = reference.output[0][i];
        ASSERT_NEAR (switched.output[0][i], oldOut + (newOut - oldOut) * w, 1e-5f) << t;
    }
}

TEST (ViseProcessor, StyleChangesDuringAFadeWaitForItsEnd)
{
    constexpr int block = 64;
    Runner r (block);
    r.run (block * 10, block);

    setParam (r.processor, "style", 1.0f);
    r.run (block, block);
    EXPECT_TRUE (r.processor.isStyleFading());
    setParam (r.processor, "style", 3.0f); // within the 20 ms
    // With the block before, this makes 14 * 64 = 896 samples, one block short of the fade's 960.
    r.run (block * 13, block);
    EXPECT_TRUE (r.processor.isStyleFading());
    r.run (block, block); // 960 samples: the first fade ends here
    EXPECT_FALSE (r.processor.isStyleFading());
    r.run (block, block); // and the second one starts with the next block
    EXPECT_TRUE (r.processor.isStyleFading());

    // A block longer than prepared switches at once.
    r.run (block * 15, block);
    // The fifteen blocks just run outlast the second fade, which had fourteen left, so a fade seen
    // below could only come from this change.
    setParam (r.processor, "style", 4.0f);
    r.run (block * 2, block * 2);
    EXPECT_FALSE (r.processor.isStyleFading());
}

TEST (ViseProcessor, PublishesHistoryRecords)
{
    Runner r (480);
    r.run (48000, 480);
    int records = 0;
    // Records hold the reduction as zero or a negative number of dB, whereas getGainReduction
    // returns it as a positive one.
    r.processor.getMeterFeed().read ([&] (const vise::MeterRecord& m)
                                     {
        ++records;
        EXPECT_LE (m.gainReductionDb, 0.0f); });
    // 120 records in 48000 samples is one per 400, which doesn't line up with the 480-sample
    // blocks.
    EXPECT_EQ (records, 120);
}
TEST (ViseProcessor, StyleFadesAndParameterChangesDoNotAllocate)
{
    if (! testing_support::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counter unavailable in this build";

    Runner r (256);
    r.run (256 * 4, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int k = 0; k < 60; ++k)
    {
        // A new style every fifth block leaves 1280 samples between changes, enough for each
        // 960-sample fade to finish, so the counted blocks include fades as well as settled
        // stretches.
        if (k % 5 == 0)
            setParam (r.processor, "style", (float) ((k / 5) % 5));
        setParam (r.processor, "color", (float) (k % 3) * 40.0f);
        setParam (r.processor, "attack", 1.0f + (float) k);
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, sineSample (i, 0)), buffer.setSample (1, i, sineSample (i, 1));

        // Created only after the parameters are set and the buffer is filled, so that the count
        // covers processBlock and not the test's own preparation.
        testing_support::ScopedAllocationCounter counter;
        r.processor.processBlock (buffer, midi);
        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0u);
}
} // namespace
