#include "integration/HostRunner.h"
#include "tarrow/presets/TempHome.h"

#include <gtest/gtest.h>

using namespace testing_host;

// The real bundle's editor, created through the VST3 interface in a window on the (virtual)
// display: it opens at the base size and closes without an X error or a crash.
TEST (HostEditor, OpensAtItsBaseSizeAndClosesCleanly)
{
    testing_presets::TempHome home;

    for (int round = 0; round < 2; ++round)
    {
        const auto result = runHost ({ "editor", bundlePath().getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("editor: 820 x 600")) << result.output;
        EXPECT_TRUE (result.output.contains ("closed: yes")) << result.output;
        EXPECT_FALSE (result.output.contains ("X Error")) << result.output;
    }
}

TEST (HostEditor, RejectsAMissingBundle)
{
    const auto result = runHost ({ "editor", "/nonexistent/None.vst3" });
    EXPECT_NE (result.exitCode, 0);
}
