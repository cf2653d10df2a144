/*
 * Checks the step functions that turn a wheel notch into a new parameter value. A step function
 * takes the current value, a direction and a fine flag, and returns the next value in the same
 * units. The first tests cover the linear, list and time grids by themselves; the later ones check
 * which grid defaultFor picks from a parameter's kind, unit and range. Two helpers carry most of
 * the checks: one runs a table of single steps, the other repeats upward steps until the value
 * stands still.
 */
#include "tarrow/ui/Wheel.h"

#include "tarrow/params/ParamMakers.h"

#include <gtest/gtest.h>

using namespace tarrow;

namespace
{
struct StepCase
{
    const char* name;
    float from;
    int direction;
    bool fine;
    float expected;
};

void expectSteps (const wheel::StepFunction& step, std::initializer_list<StepCase> cases)
{
    // Calling an empty std::function would throw, so a missing step function ends this helper
    // here. ASSERT returns only from the helper, and the calling test goes on.
    ASSERT_TRUE (step != nullptr);

    for (const auto& c : cases)
        EXPECT_NEAR (step (c.from, c.direction, c.fine), c.expected, 1.0e-4f) << c.name;
}

/** Walks a step function up from a value until it stops moving. */
std::vector<float> walkUp (const wheel::StepFunction& step, float from, int maxSteps = 40)
{
    std::vector<float> seen;

    // The limit keeps a step function that never settles from looping for ever.
    for (int i = 0; i < maxSteps; ++i)
    {
        const auto next = step (from, 1, false);
        // An exact comparison works because a step at the top returns its input unchanged. The
        // starting value itself is not recorded.
        if (next == from)
            break;
        seen.push_back (from = next);
    }

    return seen;
}

/** A time stored in seconds whose text shows milliseconds below a second. */
std::unique_ptr<juce::AudioParameterFloat> secondsShownAsMs()
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "hold", 1 }, "Hold", juce::NormalisableRange<float> (0.001f, 0.1f), 0.01f, juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float seconds, int)
                                                                                                                                                                          { return juce::String (seconds * 1000.0f, 1) + " ms"; }));
}
} // namespace

TEST (Wheel, LinearLandsOnTheNextGridPointEachWay)
{
    // A step goes to the next grid point, not by a full unit: 3.4 goes up to 4, not 4.4. Fine uses
    // a fifth of the grid, so 3.4 goes to 3.6. A value within a small tolerance of a point counts
    // as on it, which is why 3.9999 goes to 5 and not to 4.
    expectSteps (wheel::linear (1.0f), { { "off grid up", 3.4f, 1, false, 4.0f }, { "off grid fine", 3.4f, 1, true, 3.6f }, { "off grid down", 3.4f, -1, false, 3.0f }, { "on grid up", 4.0f, 1, false, 5.0f }, { "on grid down", 4.0f, -1, false, 3.0f }, { "a hair under a point", 3.9999f, 1, false, 5.0f }, { "negative up", -3.4f, 1, false, -3.0f }, { "negative down", -3.4f, -1, false, -4.0f } });
}

TEST (Wheel, ListStepsThroughEntriesAndStaysAtItsEnds)
{
    expectSteps (wheel::list ({ 1.0f, 2.0f, 4.0f, 8.0f }), { { "between up", 3.0f, 1, false, 4.0f }, { "between down", 3.0f, -1, false, 2.0f }, { "on entry within tolerance", 4.003f, 1, false, 8.0f }, { "top stays", 8.0f, 1, false, 8.0f }, { "bottom stays", 1.0f, -1, false, 1.0f }, { "below the list", 0.2f, -1, false, 1.0f } });
    // An empty list has nowhere to go and returns the value unchanged.
    EXPECT_FLOAT_EQ (wheel::list ({}) (3.0f, 1, false), 3.0f);
}

TEST (Wheel, TimeGridWidensWithTheValue)
{
    // At a band edge the direction decides the grid: 5 goes up by 1 to 6 but down by 0.5 to 4.5,
    // and 1000 goes up by 100 but down by 50. This way a step down from an edge uses the grid of
    // the band it enters.
    expectSteps (wheel::time(), { { "band edge up takes the wider grid", 5.0f, 1, false, 6.0f }, { "band edge down keeps the finer grid", 5.0f, -1, false, 4.5f }, { "tiny", 0.05f, 1, false, 0.06f }, { "fine is a fifth", 10.0f, 1, true, 10.2f }, { "1 s down", 1000.0f, -1, false, 950.0f }, { "1 s up", 1000.0f, 1, false, 1100.0f }, { "top band", 7300.0f, 1, false, 7500.0f } });
}

TEST (WheelDefault, PicksTheStepByKindAndUnit)
{
    const auto threshold = params::decibels ("threshold", "Threshold", -60.0f, 0.0f, -18.0f);
    // The range spans only 6 dB, against 60 for the threshold, which is what selects the finer
    // grid: 1.2 goes to 1.5 and not to 2.
    const auto narrow = params::decibels ("trim", "Trim", -3.0f, 3.0f, 0.0f);
    const auto mix = params::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f);
    const auto small = params::percent ("blend", "Blend", 0.0f, 40.0f, 0.0f);
    const auto release = params::timeMs ("release", "Release", 5.0f, 2500.0f, 120.0f);

    expectSteps (wheel::defaultFor (*threshold), { { "dB whole", 3.4f, 1, false, 4.0f }, { "dB fine", 3.4f, 1, true, 3.6f } });
    expectSteps (wheel::defaultFor (*narrow), { { "narrow dB halves", 1.2f, 1, false, 1.5f } });
    expectSteps (wheel::defaultFor (*mix), { { "wide percent by 5", 42.0f, 1, false, 45.0f } });
    expectSteps (wheel::defaultFor (*small), { { "narrow percent by 1", 4.2f, 1, false, 5.0f } });
    expectSteps (wheel::defaultFor (*release), { { "ms time grid", 120.0f, 1, false, 130.0f } });

    juce::AudioParameterChoice choice ({ "style", 1 }, "Style", { "A", "B", "C" }, 0);
    juce::AudioParameterBool flag ({ "flag", 1 }, "Flag", false);
    // Choices step by index and bools between 0 and 1, both in plain values and not the normalised
    // 0 to 1.
    expectSteps (wheel::defaultFor (choice), { { "choice", 1.0f, 1, false, 2.0f } });
    expectSteps (wheel::defaultFor (flag), { { "bool", 0.0f, 1, false, 1.0f } });

    juce::AudioParameterFloat plain ({ "x", 1 }, "X", 0.0f, 1.0f, 0.5f);
    // With no unit to go by, defaultFor returns an empty function, so callers must test it before
    // calling.
    EXPECT_TRUE (wheel::defaultFor (plain) == nullptr);
}

TEST (WheelDefault, RatioStepsStopAtTheRangeEnd)
{
    const auto toTwenty = params::ratio ("ratio", "Ratio", 1.0f, 20.0f, 4.0f);
    EXPECT_EQ (walkUp (wheel::defaultFor (*toTwenty), 4.0f),
               (std::vector<float> { 6, 8, 10, 12, 14, 16, 18, 20 }));

    // An end off the list is appended, so the top is reachable.
    const auto toThirty = params::ratio ("ratio", "Ratio", 1.0f, 30.0f, 4.0f);
    EXPECT_EQ (walkUp (wheel::defaultFor (*toThirty), 22.0f), (std::vector<float> { 24, 30 }));
}

TEST (WheelDefault, SecondsShownAsMillisecondsStepOnTheMillisecondGrid)
{
    const auto hold = secondsShownAsMs();
    // The step is taken in milliseconds and converted back: 0.0123 s is 12.3 ms, goes up to 13 ms
    // and returns 0.013. The helper's tolerance of 1.0e-4 is 0.1 ms here, still fine enough to
    // tell neighbouring points apart.
    expectSteps (wheel::defaultFor (*hold), { { "12.3 ms up", 0.0123f, 1, false, 0.013f }, { "12.3 ms down", 0.0123f, -1, false, 0.012f }, { "50 ms up", 0.05f, 1, false, 0.055f } });
}
