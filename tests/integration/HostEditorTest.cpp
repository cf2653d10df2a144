#include "integration/HostRunner.h"
#include "tarrow/presets/TempHome.h"

#include <gtest/gtest.h>

using namespace testing_host;

// The real bundle's editor, created through the VST3 interface in a window on the (virtual)
// display: it opens at the base size, its view says it can be resized, and it closes without an
// X error or a crash.
TEST (HostEditor, OpensAtItsBaseSizeAndClosesCleanly)
{
    testing_presets::TempHome home;

    for (int round = 0; round < 2; ++round)
    {
        const auto result = runHost ({ "editor", bundlePath().getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("editor: 820 x 600")) << result.output;
        EXPECT_TRUE (result.output.contains ("resizable: yes")) << result.output;
        EXPECT_TRUE (result.output.contains ("closed: yes")) << result.output;
        EXPECT_FALSE (result.output.contains ("X Error")) << result.output;
    }
}

struct ResizeCase
{
    const char* asked;
    const char* settled;
    double uiScale;
};

void PrintTo (const ResizeCase& c, std::ostream* os) { *os << c.asked; }

class HostEditorResize : public testing::TestWithParam<ResizeCase>
{
};

// A size asked for through the VST3 view, as a window drag asks: the plug-in keeps it within 60 %
// to 300 % of the base size and saves the scale in its state.
TEST_P (HostEditorResize, SettlesWithinLimitsAndSavesTheScale)
{
    testing_presets::TempHome home;
    const auto& c = GetParam();

    const auto result = runHost ({ "editor", bundlePath().getFullPathName(), "--resize", c.asked });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains (juce::String ("resized: ") + c.settled)) << result.output;

    const auto scaleLine = result.output.fromFirstOccurrenceOf ("uiScale: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (scaleLine.containsOnly ("0123456789.") && scaleLine.isNotEmpty()) << result.output;
    EXPECT_NEAR (scaleLine.getDoubleValue(), c.uiScale, 1e-6) << result.output;
    EXPECT_FALSE (result.output.contains ("X Error")) << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    Sizes,
    HostEditorResize,
    testing::Values (ResizeCase { "1230x900", "1230 x 900", 1.5 },
                     ResizeCase { "400x300", "492 x 360", 0.6 },
                     ResizeCase { "3000x2000", "2460 x 1800", 3.0 }),
    [] (const testing::TestParamInfo<ResizeCase>& resize)
    { return std::string (resize.param.asked); });

TEST (HostEditor, RejectsAMissingBundleAndAMalformedSize)
{
    EXPECT_NE (runHost ({ "editor", "/nonexistent/None.vst3" }).exitCode, 0);

    for (const auto* size : { "12x", "x900", "-5x300", "wide", "1230 by 900" })
        EXPECT_NE (runHost ({ "editor", bundlePath().getFullPathName(), "--resize", size }).exitCode, 0) << size;
}
