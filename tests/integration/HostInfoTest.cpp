/*
 * Checks what a host learns about the plug-in when it loads the bundle: identity, latency, tail,
 * accepted channel layouts and the parameter list. The host's info command runs once for the whole
 * suite, and its text report is kept in a static result that the fixture's tests only read. Each
 * of them looks up "key: value" lines in that report, after first making sure the run succeeded.
 * Failing commands are tested apart from the fixture, with runs of their own.
 */
#include "integration/HostRunner.h"

#include <gtest/gtest.h>

using namespace testing_host;

namespace
{
class HostInfo : public testing::Test
{
protected:
    // GoogleTest calls this once before the suite's first test, so the bundle is loaded once and
    // not for each test.
    static void SetUpTestSuite()
    {
        result = new HostResult (runHost ({ "info", bundlePath().getFullPathName() }));
    }

    static void TearDownTestSuite()
    {
        // Cleared after deletion so that a repeated run of the suite never sees a stale pointer.
        delete result;
        result = nullptr;
    }

    // Returns the rest of the first line that starts with the key, or an empty string if there is
    // none, so a missing line fails the comparison in the test.
    static juce::String field (const juce::String& key)
    {
        // The colon is part of the match: "parameter 1" must not find the line of "parameter 10".
        for (const auto& line : juce::StringArray::fromLines (result->output))
            if (line.startsWith (key + ": "))
                return line.substring (key.length() + 2);
        return {};
    }

    static HostResult* result;
};

HostResult* HostInfo::result = nullptr;

TEST_F (HostInfo, LoadsTheBundleAndReportsItsIdentity)
{
    ASSERT_EQ (result->exitCode, 0) << result->output;
    EXPECT_EQ (field ("name"), "Corvel Compressor");
    EXPECT_EQ (field ("vendor"), "Halvane Engineering");
    EXPECT_EQ (field ("version"), "1.0.12");
    EXPECT_EQ (field ("category"), "Fx|Fx|Dynamics");
    EXPECT_EQ (field ("format"), "VST3");
    // The colour stage's oversampler at the default settings, as a host reads it on activation.
    EXPECT_EQ (field ("latency"), "6");
    // 0.000125 s is 6 samples at 48 kHz, the same length as the latency above.
    EXPECT_EQ (field ("tail"), "0.000125");
}

TEST_F (HostInfo, AcceptsEqualMonoOrStereoMainsWithNoneMonoOrStereoSidechain)
{
    ASSERT_EQ (result->exitCode, 0) << result->output;

    for (const auto* main : { "mono", "stereo", "5.1" })
    {
        for (const auto* sidechain : { "none", "mono", "stereo", "quad" })
        {
            const auto key = juce::String ("layout: main ") + main + ", sidechain " + sidechain;
            // Six of the twelve combinations are expected to work: mono or stereo main, each with
            // no, mono or stereo sidechain.
            const auto expected = juce::String (main) != "5.1" && juce::String (sidechain) != "quad";
            EXPECT_EQ (field (key), expected ? "yes" : "no") << key;
        }
    }
}

TEST_F (HostInfo, ListsTheSeventeenParametersInOrder)
{
    ASSERT_EQ (result->exitCode, 0) << result->output;
    ASSERT_EQ (field ("parameters"), "17");

    const char* expected[] = {
        "Threshold | default -18.0 dB | automatable yes | bypass no",
        "Ratio | default 4 : 1 | automatable yes | bypass no",
        "Knee | default 6.0 dB | automatable yes | bypass no",
        "Attack | default 10.0 ms | automatable yes | bypass no",
        "Release | default 120 ms | automatable yes | bypass no",
        "Auto Release | default Off | automatable no | bypass no",
        "Lookahead | default 0.00 ms | automatable no | bypass no",
        "Range | default 60.0 dB | automatable yes | bypass no",
        "SC Low Cut | default 20.0 Hz | automatable yes | bypass no",
        "Stereo Link | default 100% | automatable yes | bypass no",
        "Style | default Clean | automatable yes | bypass no",
        "Makeup | default 0.0 dB | automatable yes | bypass no",
        "Auto Makeup | default On | automatable yes | bypass no",
        "Mix | default 100% | automatable yes | bypass no",
        "External Sidechain | default Off | automatable yes | bypass no",
        "Color | default 0% | automatable yes | bypass no",
        "Bypass | default Off | automatable yes | bypass yes",
    };

    // The report counts from 1, so expected[0] is compared with "parameter 1" and expected[16]
    // with "parameter 17". A new parameter needs a new row, this bound and the count above changed
    // together.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (field ("parameter " + juce::String (i + 1)), expected[i]);
}

TEST (HostErrors, MissingBundleAndBadArgumentsFailCleanly)
{
    EXPECT_NE (runHost ({ "info", "/nonexistent/Nothing.vst3" }).exitCode, 0);
    EXPECT_NE (runHost ({ "render" }).exitCode, 0);
    EXPECT_NE (runHost ({ "no-such-command" }).exitCode, 0);
}
} // namespace
