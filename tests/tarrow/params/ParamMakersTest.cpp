/*
 * Checks the factories that build float parameters, from the logarithmic range up to the text a
 * user sees and types. The range test works on bare numbers; the parameter tests then go through
 * JUCE's parameter interface, so range, formatter and parser are exercised together. Typed text
 * takes the path parse, clamp, normalise, and is converted back to be compared in real units.
 */
#include "tarrow/params/ParamMakers.h"

#include <gtest/gtest.h>

using namespace tarrow::params;

namespace
{
TEST (LogRange, MapsLogarithmicallyAndClampsWhenSnapping)
{
    struct Case
    {
        float lo, hi, middle;
    };

    // The middle of a logarithmic range is the geometric mean of its ends: for 20 and 500 it is
    // the square root of 10000, so 100, where a linear range would give 260.
    for (const auto& c : { Case { 1.0f, 100.0f, 10.0f }, Case { 0.01f, 250.0f, 1.5811388f }, Case { 20.0f, 500.0f, 100.0f }, Case { 5.0f, 2500.0f, 111.80340f } })
    {
        const auto range = logRange (c.lo, c.hi);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.middle, c.middle * 1e-5f);
        EXPECT_NEAR (range.convertTo0to1 (c.middle), 0.5f, 1e-6f);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), c.lo);
        EXPECT_NEAR (range.convertFrom0to1 (1.0f), c.hi, c.hi * 1e-6f);
        // Values outside the range must land on its ends, since a logarithm alone would give a
        // position below 0 or above 1.
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.lo * 0.5f), 0.0f);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.hi * 2.0f), 1.0f);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (c.hi * 3.0f), c.hi);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (c.lo * 0.1f), c.lo);
        // No quantisation: a value in range stays where it is.
        const auto inside = c.lo * 1.2345f;
        EXPECT_FLOAT_EQ (range.snapToLegalValue (inside), inside);
    }
}

TEST (ParamMakers, BuildParametersWithTheirIdVersionRangeAndText)
{
    auto threshold = decibels ("threshold", "Threshold", -60.0f, 0.0f, -18.0f);
    EXPECT_EQ (threshold->getParameterID(), "threshold");
    EXPECT_EQ (threshold->getVersionHint(), parameterVersion);
    EXPECT_EQ (threshold->getName (100), "Threshold");
    EXPECT_EQ (threshold->getCurrentValueAsText(), "-18.0 dB");
    EXPECT_TRUE (threshold->isAutomatable());
    EXPECT_EQ (threshold->getLabel(), "");
    // An interval of 0 means JUCE does not round values to steps.
    EXPECT_FLOAT_EQ (threshold->getNormalisableRange().interval, 0.0f);

    auto amount = decibelAmount ("knee", "Knee", 0.0f, 24.0f, 6.0f);
    EXPECT_EQ (amount->getCurrentValueAsText(), "6.0 dB");

    auto pct = percent ("mix", "Mix", 0.0f, 100.0f, 100.0f);
    EXPECT_EQ (pct->getCurrentValueAsText(), "100%");

    auto time = timeMs ("release", "Release", 5.0f, 2500.0f, 120.0f);
    EXPECT_EQ (time->getCurrentValueAsText(), "120 ms");

    auto r = ratio ("ratio", "Ratio", 1.0f, 100.0f, 4.0f);
    EXPECT_EQ (r->getCurrentValueAsText(), "4 : 1");

    auto f = frequency ("scHighPass", "SC Low Cut", 20.0f, 500.0f, 20.0f);
    EXPECT_EQ (f->getCurrentValueAsText(), "20.0 Hz");
}

TEST (ParamMakers, TypedTextIsParsedThenClampedIntoRange)
{
    struct Case
    {
        // The unique_ptr makes a case movable but not copyable, so the table is a plain array
        // walked by reference rather than an initializer list.
        std::unique_ptr<juce::AudioParameterFloat> param;
        const char* text;
        float expected;
    };

    // Text without a number reads as 0 and is then clamped like any other value. That gives 0 dB
    // for the threshold, the top of its range, but 0.01 ms for the attack, whose range starts
    // above 0. Likewise "1k" reads as 1000 and stops at 500.
    Case cases[] = {
        { frequency ("sc", "SC", 20.0f, 500.0f, 20.0f), "1k", 500.0f },
        { frequency ("sc", "SC", 20.0f, 500.0f, 20.0f), "120 Hz", 120.0f },
        { ratio ("ratio", "Ratio", 1.0f, 100.0f, 4.0f), "inf", 100.0f },
        { ratio ("ratio", "Ratio", 1.0f, 100.0f, 4.0f), "3:1", 3.0f },
        { ratio ("ratio", "Ratio", 1.0f, 100.0f, 4.0f), "0.5", 1.0f },
        { decibels ("threshold", "Threshold", -60.0f, 0.0f, -18.0f), "letters", 0.0f },
        { decibels ("threshold", "Threshold", -60.0f, 0.0f, -18.0f), "-90 dB", -60.0f },
        { timeMs ("attack", "Attack", 0.01f, 250.0f, 10.0f), "letters", 0.01f },
        { timeMs ("attack", "Attack", 0.01f, 250.0f, 10.0f), "250", 250.0f },
        { timeMs ("release", "Release", 5.0f, 2500.0f, 120.0f), "2 s", 2000.0f },
        { timeMs ("release", "Release", 5.0f, 2500.0f, 120.0f), "1e30 s", 2500.0f },
        { percent ("mix", "Mix", 0.0f, 100.0f, 100.0f), "150%", 100.0f },
    };

    for (auto& c : cases)
    {
        // AudioParameterFloat does not expose its override of getValueForText, so the call goes
        // through the base class, as a host's would.
        const auto normalised = static_cast<juce::AudioProcessorParameter&> (*c.param).getValueForText (c.text);
        EXPECT_GE (normalised, 0.0f);
        EXPECT_LE (normalised, 1.0f);
        // The tolerance grows with the expected value; the fixed 1e-6 keeps it above zero when 0
        // is expected.
        EXPECT_NEAR (c.param->convertFrom0to1 (normalised), c.expected, std::abs (c.expected) * 1e-5f + 1e-6f)
            << c.param->getName (100) << " <- " << c.text;
    }
}
} // namespace
