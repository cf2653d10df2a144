#include "integration/HostRunner.h"

#include <gtest/gtest.h>

using namespace testing_host;

namespace
{
// Offline exports and freewheeling hosts hand over blocks longer than the size they announced.
// Through both bundles, blocks from 1 to 16 times the prepared size must sound exactly as blocks
// of the prepared size, within -100 dB (a block of one sample rounds differently in the colour
// stage's oversampler); JUCE's VST3 wrapper overflowed its scratch buffers on them.
TEST (HostLongBlocks, SoundAsBlocksOfThePreparedSize)
{
    TempFolder temp;
    constexpr int prepared = 512;
    const auto in = temp.file ("in.wav").getFullPathName();
    const auto sc = temp.file ("sc.wav").getFullPathName();
    ASSERT_EQ (runHost ({ "demo-signal", in, "--seconds", "1.5" }).exitCode, 0);
    ASSERT_EQ (runHost ({ "demo-signal", sc, "--seconds", "1.5" }).exitCode, 0);

    const auto render = [&] (const juce::File& bundle, int block, const juce::String& name)
    {
        const auto out = temp.file (name);
        const auto result = runHost ({ "render", bundle.getFullPathName(), in, out.getFullPathName(), "--sidechain", sc, "--set", "External Sidechain=On", "--set", "Threshold=-30 dB", "--set", "Lookahead=2 ms", "--set", "Color=40%", "--prepare", juce::String (prepared), "--block", juce::String (block) });
        EXPECT_EQ (result.exitCode, 0) << bundle.getFileName() << ", block " << block << ": " << result.output;
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
        EXPECT_TRUE (readWav (out, audio, rate));
        return audio;
    };

    for (const auto& bundle : { bundlePath(), juce::File (CORVEL_LV2_PATH) })
    {
        const auto reference = render (bundle, prepared, "reference.wav");
        ASSERT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.1f);

        for (const auto block : { 1, prepared - 1, prepared + 1, 3 * prepared, 16 * prepared - 7, 16 * prepared })
        {
            const auto output = render (bundle, block, "long.wav");
            ASSERT_EQ (output.getNumSamples(), reference.getNumSamples());
            ASSERT_EQ (output.getNumChannels(), reference.getNumChannels());

            float peakDifference = 0.0f;
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    peakDifference = std::max (peakDifference, std::abs (output.getSample (ch, i) - reference.getSample (ch, i)));

            EXPECT_LE (juce::Decibels::gainToDecibels (peakDifference, -200.0f), -100.0f) << bundle.getFileName() << ", block " << block;
        }
    }
}
} // namespace

namespace
{
// The LV2 entry point moves the audio ports and swaps the event ports for each piece by index.
TEST (HostLongBlocks, Lv2EventPortsAreWhereThePiecesExpectThem)
{
    const auto ttl = juce::File (CORVEL_LV2_PATH).getChildFile ("dsp.ttl").loadFileAsString();

    for (const auto& [port, kind] : { std::pair { 6, "a lv2:InputPort , atom:AtomPort" }, std::pair { 7, "a lv2:OutputPort , atom:AtomPort" } })
    {
        const auto at = ttl.indexOf ("lv2:index " + juce::String (port) + " ;");
        ASSERT_GT (at, 0) << port;
        const auto header = ttl.substring (ttl.substring (0, at).lastIndexOf ("\ta "), at);
        EXPECT_TRUE (header.contains (kind)) << port << ": " << header;
    }
}
} // namespace
