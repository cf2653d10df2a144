#include "integration/HostRunner.h"

#include <gtest/gtest.h>

using namespace testing_host;

namespace
{
int samplesAfter (const juce::String& output, const juce::String& key)
{
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (key))
            return line.substring (key.length()).getIntValue();
    return -1;
}

// A VST3 host reads the latency between setupProcessing and activation (JUCE's host does so in
// its prepareToPlay); JUCE's wrapper prepares the plug-in only when activated, so it read 0 and
// compensated wrongly until a later change was reported. The figure read at the first prepare
// must be the settled one, for every setting and rate.
TEST (HostLatency, IsKnownWhenTheHostFirstPrepares)
{
    TempFolder temp;

    for (const auto rate : { 44100, 48000, 96000 })
    {
        const auto in = temp.file ("in.wav").getFullPathName();
        ASSERT_EQ (runHost ({ "demo-signal", in, "--seconds", "0.1", "--rate", juce::String (rate) }).exitCode, 0);

        for (const auto& sets : { juce::StringArray {}, juce::StringArray { "Lookahead=5 ms" }, juce::StringArray { "Lookahead=20 ms", "Bypass=On" }, juce::StringArray { "Style=Vintage", "Color=100%" } })
        {
            juce::StringArray args { "render", bundlePath().getFullPathName(), in, temp.file ("out.wav").getFullPathName() };
            for (const auto& set : sets)
                args.addArray ({ "--set", set });

            const auto result = runHost (args);
            ASSERT_EQ (result.exitCode, 0) << result.output;
            const auto settled = samplesAfter (result.output, "latency: ");
            EXPECT_GT (settled, 0) << result.output;
            EXPECT_EQ (samplesAfter (result.output, "latency at prepare: "), settled) << rate << " Hz, " << sets.joinIntoString (", ");
        }
    }
}
} // namespace
