#include "vise/ViseProcessor.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ (params.size(), 17);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), e.id);
        EXPECT_EQ (param->getName (100), e.name);
        EXPECT_EQ (param->getCurrentValueAsText(), e.defaultText) << e.id;
        EXPECT_EQ (param->getText (param->getDefaultValue(), 100), e.defaultText) << e.id;
        EXPECT_EQ (param->isAutomatable(), e.automatable) << e.id;
        EXPECT_EQ (param->getVersionHint(), 1) << e.id;
        EXPECT_EQ (param->getLabel(), "") << e.id;
        EXPECT_FALSE (param->isMetaParameter()) << e.id;
        EXPECT_FALSE (param->isOrientationInverted()) << e.id;
        if (dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr)
            EXPECT_FLOAT_EQ (param->getNormalisableRange().interval, 0.0f) << e.id;
    }

    EXPECT_EQ (params.getLast(), processor.getBypassParameter());
}

TEST (ViseProcessor, RangesAndMappings)
{
    vise::ViseProcessor processor;

    struct Range { const char* id; float lo, hi, middle; };

    // The middle is the real value at the normalised position 0.5.
    const Range ranges[] = {
        { "threshold", -60.0f, 0.0f, -30.0f },  { "ratio", 1.0f, 100.0f, 10.0f },
        { "knee", 0.0f, 24.0f, 12.0f },         { "attack", 0.01f, 250.0f, 1.5811388f },
        { "release", 5.0f, 2500.0f, 111.8034f }, { "lookahead", 0.0f, 20.0f, 5.0f },
        { "range", 0.0f, 60.0f, 30.0f },        { "scHighPass", 20.0f, 500.0f, 100.0f },
        { "link", 0.0f, 100.0f, 50.0f },        { "makeup", -12.0f, 24.0f, 6.0f },
        { "mix", 0.0f, 100.0f, 50.0f },         { "color", 0.0f, 100.0f, 50.0f },
    };

    for (const auto& r : ranges)
    {
        auto* param = processor.apvts.getParameter (r.id);
        ASSERT_NE (param, nullptr) << r.id;
        EXPECT_NEAR (param->convertFrom0to1 (0.0f), r.lo, 1e-5f) << r.id;
        EXPECT_NEAR (param->convertFrom0to1 (1.0f), r.hi, r.hi * 1e-6f + 1e-5f) << r.id;
        EXPECT_NEAR (param->convertFrom0to1 (0.5f), r.middle, std::abs (r.middle) * 1e-5f) << r.id;
    }

    // Lookahead's power law: v = 20 x^2.
    auto* lookahead = processor.apvts.getParameter ("lookahead");
    EXPECT_NEAR (lookahead->convertTo0to1 (1.25f), 0.25f, 1e-6f);
    EXPECT_NEAR (lookahead->convertFrom0to1 (0.1f), 0.2f, 1e-6f);

    auto* style = processor.apvts.getParameter ("style");
    EXPECT_EQ (style->getNumSteps(), 5);
    EXPECT_EQ (style->getText (1.0f, 100), "Vintage");
    EXPECT_EQ (style->getText (0.25f, 100), "Punch");
}

TEST (ViseProcessor, PassesAudioThroughUntilTheEngineRuns)
{
    vise::ViseProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, std::sin (0.1f * static_cast<float> (i + ch)));

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_FLOAT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    EXPECT_EQ (processor.getLatencySamples(), 0);
}
} // namespace
