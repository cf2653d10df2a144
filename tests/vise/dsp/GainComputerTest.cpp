/*
 * Checks the compressor's static gain curve against values worked out by hand, and the per-style
 * traits that shape it. Settings built by one helper are combined with their style's traits into a
 * computer, which is then asked either for an output level or for the gain at a given overshoot.
 * The cases cover knee, range and ratio limits, and the styles whose curve depends on the output
 * level instead of the input. A last test pins trait values and the fallback for an unknown style
 * index.
 */
#include "vise/dsp/GainComputer.h"
#include "vise/dsp/StyleTraits.h"

#include <gtest/gtest.h>

namespace
{
// Fields not passed here keep their EngineSettings defaults.
vise::EngineSettings curve (vise::Style style, float threshold, float ratio, float knee, float range, bool externalSc = false)
{
    vise::EngineSettings s;
    s.style = vise::styleIndex (style);
    s.threshold = threshold;
    s.ratio = ratio;
    s.knee = knee;
    s.range = range;
    s.externalSc = externalSc;
    return s;
}

TEST (GainComputer, StaticCurveAtHandDerivedPoints)
{
    using namespace vise;
    struct Case
    {
        const char* what;
        EngineSettings settings;
        // Input and expected are both levels in dB: expected is the output level, not the
        // reduction.
        float input, expected, tolerance;
    };

    // In the feedback cases the overshoot is measured at the output y. Vintage at ratio 5 with 20
    // dB over gives y = -30 + 20 / 5 = -26, and at 100, held to 41, y = -30 + 41 / 41 = -29. With
    // an external key the slope is 1 - 1 / 100 = 0.99 of the 41 dB over.
    const Case cases[] = {
        { "6 dB over, outside the knee: 0.75 * 6", curve (Style::clean, -18, 4, 6, 60), -12.0f, -16.5f, 1e-5f },
        { "at the threshold inside knee 6: 0.75 * 9 / 12", curve (Style::clean, -18, 4, 6, 60), -18.0f, -18.5625f, 1e-5f },
        { "below the knee", curve (Style::clean, -18, 4, 6, 60), -21.5f, -21.5f, 0.0f },
        { "hard knee at the threshold", curve (Style::clean, -18, 4, 0, 60), -18.0f, -18.0f, 0.0f },
        { "range 10 caps the reduction", curve (Style::clean, -40, 100, 0, 10), 0.0f, -10.0f, 1e-5f },
        { "range 0 reduces nothing", curve (Style::punch, -40, 100, 0, 0), 0.0f, 0.0f, 0.0f },
        { "ratio below 1 acts as 1", curve (Style::clean, -40, 0.5f, 0, 60), -10.0f, -10.0f, 0.0f },
        { "Glue's knee floor of 6 dB", curve (Style::glue, -18, 4, 0, 60), -18.0f, -18.5625f, 1e-5f },
        { "Opto's knee floor of 12 dB: s = 3, 3 * 36 / 24 at y = threshold",
          curve (Style::opto, -18, 4, 0, 60),
          -18.0f + 4.5f,
          -18.0f,
          1e-3f },
        { "Vintage at ratio 100 acts as 41:1", curve (Style::vintage, -30, 100, 0, 60), 11.0f, -29.0f, 1e-3f },
        { "Vintage at ratio 5: steady ratio 5", curve (Style::vintage, -30, 5, 0, 60), -10.0f, -26.0f, 1e-3f },
        { "feedback curve respects range", curve (Style::vintage, -50, 100, 0, 12), 0.0f, -12.0f, 1e-3f },
        { "external sidechain: plain ratio, no 41:1 limit", curve (Style::vintage, -30, 100, 0, 60, true), 11.0f, 11.0f - 0.99f * 41.0f, 1e-4f },
    };

    for (const auto& c : cases)
    {
        const auto computer = GainComputer::fromSettings (c.settings, styleTraits (c.settings.style));
        EXPECT_NEAR (computer.staticCurve (c.input), c.expected, c.tolerance) << c.what;
    }
}

TEST (GainComputer, SoftKneeMeetsTheStraightLine)
{
    for (const auto knee : { 1.0f, 6.0f, 24.0f })
    {
        // Ratio 4: slope 0.75.
        const auto g = vise::GainComputer::fromSettings (curve (vise::Style::clean, -20.0f, 4.0f, knee, 60.0f), vise::styleTraits (0));
        // The knee spans half its width on either side of the threshold. At its upper edge the
        // quadratic equals the line: for knee 6, 0.75 * 6 * 6 / 12 = 2.25 = 0.75 * 3. A mismatch
        // would make the gain jump there.
        const auto edge = 0.5f * knee;
        const auto inside = g.gain (edge);
        const auto outside = g.gain (edge + 1e-4f);
        EXPECT_NEAR (inside, -0.75f * edge, 1e-4f) << knee;
        EXPECT_NEAR (inside, outside, 1e-3f) << knee;
        EXPECT_EQ (g.gain (-edge), 0.0f) << knee;
    }
}

TEST (StyleTraits, TableAndFallback)
{
    using namespace vise;
    EXPECT_TRUE (styleTraits (Style::clean).peakHold);
    EXPECT_TRUE (styleTraits (Style::punch).punch);
    EXPECT_FLOAT_EQ (styleTraits (Style::punch).releaseScale, 0.6f);
    EXPECT_FLOAT_EQ (styleTraits (Style::glue).rmsWindowMs, 20.0f);
    EXPECT_FLOAT_EQ (styleTraits (Style::glue).attackScale, 1.3f);
    EXPECT_TRUE (styleTraits (Style::opto).feedback && styleTraits (Style::opto).optoRelease);
    EXPECT_FLOAT_EQ (styleTraits (Style::opto).baseColour, 0.3f);
    EXPECT_FLOAT_EQ (styleTraits (Style::vintage).grit, 0.35f);
    EXPECT_FLOAT_EQ (styleTraits (Style::vintage).programDependence, 0.4f);

    // An index that names no style gets neutral traits, with no peak hold or feedback and an
    // unscaled release.
    const auto unknown = styleTraits (7);
    EXPECT_FALSE (unknown.peakHold);
    EXPECT_FALSE (unknown.feedback);
    EXPECT_FLOAT_EQ (unknown.releaseScale, 1.0f);
}
} // namespace
