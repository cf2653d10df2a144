/*
 * Checks the built bundle's levels, timing and styles by running the host tool on it and reading
 * back the audio it renders and the text it prints. The render tests share one path: an input file
 * is put in a temporary folder, renderArgs builds the start of the command, the test appends its
 * settings, and runHost carries it out. The exit code is asserted before any result is read, so a
 * failed run shows its own output. The chain test at the end uses no audio files and judges only
 * the exit code and the printed lines.
 */
#include "integration/HostRunner.h"

#include <gtest/gtest.h>

using namespace testing_host;

namespace
{
// Builds the fixed start of a render command: bundle, input, output. Both names are taken inside
// the temporary folder, and callers append their options after these.
juce::StringArray renderArgs (const TempFolder& temp, const juce::String& in, const juce::String& out)
{
    return { "render", bundlePath().getFullPathName(), temp.file (in).getFullPathName(), temp.file (out).getFullPathName() };
}

// Reads 240 from "latency: 240 samples". A missing line gives -1, not 0, so it can't pass for a
// plug-in without latency.
int reportedLatency (const juce::String& output)
{
    const auto line = output.fromFirstOccurrenceOf ("latency: ", false, false).upToFirstOccurrenceOf (" samples", false, false);
    return line.isEmpty() ? -1 : line.getIntValue();
}

// The largest absolute sample of all channels from `from` to the end, in dB. Silence, or a start
// past the end, gives minus infinity, which fails a comparison with a finite level.
float peakDb (const juce::AudioBuffer<float>& audio, int from)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = from; i < audio.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (audio.getSample (ch, i)));
    return 20.0f * std::log10 (peak);
}

// Clean at -18 dB, 4:1, knee 6 takes 4.5 dB off a steady -12 dBFS level; auto makeup adds
// exactly that back.
TEST (EngineRender, SteadyMinusTwelveComesOutAtMinusTwelve)
{
    TempFolder temp;
    constexpr double rate = 48000.0;
    const auto length = (int) rate * 3;
    juce::AudioBuffer<float> sine (2, length);
    // About 0.251. At 48 kHz a 1 kHz period is exactly 48 samples, so a sample falls on the crest
    // and the measured peak is the true one.
    const auto amplitude = std::pow (10.0f, -12.0f / 20.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            sine.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
    writeWav (temp.file ("in.wav"), sine, rate);

    auto args = renderArgs (temp, "in.wav", "out.wav");
    // The level lies 6 dB over the threshold, past the 3 dB that the knee reaches above it, so the
    // full ratio applies: 6 * (1 - 1/4) = 4.5 dB.
    args.addArray ({ "--compensate", "--set", "Style=Clean", "--set", "Threshold=-18 dB", "--set", "Ratio=4", "--set", "Knee=6 dB", "--set", "Auto Makeup=On", "--set", "Makeup=0 dB" });
    const auto result = runHost (args);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::AudioBuffer<float> out;
    double outRate = 0.0;
    ASSERT_TRUE (readWav (temp.file ("out.wav"), out, outRate));
    // Measures only the last of the three seconds, from sample 96000 on, so the attack at the
    // start doesn't count.
    EXPECT_NEAR (peakDb (out, length - (int) rate), -12.0f, 0.1f);

    // The host's own statistics agree: no level change once settled.
    const auto stats = runHost ({ "gain-stats", temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() });
    ASSERT_EQ (stats.exitCode, 0) << stats.output;
    // The median is hardly moved by the short stretch before the gain settles, which would pull on
    // a mean.
    const auto median = stats.output.fromFirstOccurrenceOf ("median ", false, false).getFloatValue();
    EXPECT_NEAR (median, 0.0f, 0.1f) << stats.output;
}

// At every host rate (the colour stage runs with fewer oversampling stages at higher ones) an
// impulse comes out exactly the reported latency late, with and without colour.
TEST (EngineRender, ReportedLatencyMatchesTheImpulseDelay)
{
    TempFolder temp;
    for (const auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        // A tenth of a second leaves ample room for the delayed impulse: at 48 kHz there are 4800
        // samples, and it lands at 355 at the latest.
        juce::AudioBuffer<float> impulse (2, (int) (rate / 10));
        // A new AudioBuffer's samples are not initialised, so they are cleared before the impulse
        // is set.
        impulse.clear();
        impulse.setSample (0, 100, 0.5f);
        impulse.setSample (1, 100, 0.5f);
        writeWav (temp.file ("in.wav"), impulse, rate);
        const auto lookahead = (int) std::lrint (5.0f * 0.001f * (float) rate);

        for (const auto colour : { "0%", "100%" })
        {
            auto args = renderArgs (temp, "in.wav", "out.wav");
            // The impulse peaks at about -6 dB, under the 0 dB threshold. No --compensate here:
            // the delay has to stay in the file to be measured.
            args.addArray ({ "--set", "Lookahead=5 ms", "--set", "Threshold=0 dB", "--set", juce::String ("Color=") + colour });
            const auto result = runHost (args);
            ASSERT_EQ (result.exitCode, 0) << result.output;
            const auto latency = reportedLatency (result.output);
            // The lookahead is the least possible delay, and 15 samples are allowed on top: 240 to
            // 255 at 48 kHz. A missing report, -1, fails here.
            EXPECT_GE (latency, lookahead) << rate << " Hz: " << result.output;
            EXPECT_LE (latency, lookahead + 15) << rate << " Hz: " << result.output;

            juce::AudioBuffer<float> out;
            double outRate = 0.0;
            ASSERT_TRUE (readWav (temp.file ("out.wav"), out, outRate));
            // Stays at -1 if the output is silent, which fails the check below. The strict
            // comparison keeps the earliest of equal peaks.
            int peakAt = -1;
            float peak = 0.0f;
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (std::abs (out.getSample (0, i)) > peak)
                {
                    peak = std::abs (out.getSample (0, i));
                    peakAt = i;
                }
            EXPECT_EQ (peakAt, 100 + latency) << rate << " Hz, colour " << colour;
        }
    }
}

// Every style compresses the demo signal; the host reports the statistics of each.
TEST (EngineRender, EveryStyleCompressesTheDemoSignal)
{
    TempFolder temp;
    // Made once, so that each style is measured on the same signal.
    ASSERT_EQ (runHost ({ "demo-signal", temp.file ("demo.wav").getFullPathName(), "--seconds", "4" }).exitCode, 0);

    for (const auto style : { "Clean", "Punch", "Glue", "Opto", "Vintage" })
    {
        auto args = renderArgs (temp, "demo.wav", "out.wav");
        // Auto makeup is off because it would add back the level whose loss the mean is meant to
        // show.
        args.addArray ({ "--compensate", "--set", juce::String ("Style=") + style, "--set", "Threshold=-30 dB", "--set", "Auto Makeup=Off" });
        const auto result = runHost (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto stats = runHost ({ "gain-stats", temp.file ("demo.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() });
        ASSERT_EQ (stats.exitCode, 0) << stats.output;
        std::cout << style << ": " << stats.output;
        const auto mean = stats.output.fromFirstOccurrenceOf ("mean ", false, false).getFloatValue();
        const auto max = stats.output.fromFirstOccurrenceOf ("max ", false, false).getFloatValue();
        // The mean has to show more than 1 dB of reduction, while the maximum may rise by less
        // than 3 dB.
        EXPECT_LT (mean, -1.0f) << style << ": " << stats.output;
        EXPECT_LT (max, 3.0f) << style << ": " << stats.output;
    }
}
} // namespace

namespace
{
// The chain benchmark loads every member in one process, times each, and gives each round's
// figures against the first member's: the first is 1.00 in every round, and a bad member is
// reported, not measured.
TEST (HostChain, TimesEveryMemberAgainstTheFirst)
{
    const auto bundle = bundlePath().getFullPathName();
    // A member is written as label, bundle and setting, separated by "|". Both use the same bundle
    // and differ only in style.
    const auto result = runHost ({ "chain", "--seconds", "0.2", "--block", "64", "--rounds", "2", "Clean|" + bundle + "|Style=Clean", "Vintage|" + bundle + "|Style=Vintage" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Equal first and last positions mean that the text doesn't occur twice. They are also equal
    // when it is absent, which the loop below catches through an empty line.
    EXPECT_EQ (result.output.indexOf ("round 2:"), result.output.lastIndexOf ("round 2:")) << result.output;
    for (const auto* round : { "round 1:", "round 2:", "median:" })
    {
        const auto line = result.output.fromFirstOccurrenceOf (round, false, false).upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (line.contains ("Clean ") && line.contains ("(1.00)") && line.contains ("Vintage ")) << round << " " << result.output;
    }

    // An unknown parameter has to fail the whole run, even though the bundle itself loads.
    const auto bad = runHost ({ "chain", "--seconds", "0.2", "Clean|" + bundle + "|NoSuchParameter=1" });
    EXPECT_NE (bad.exitCode, 0) << bad.output;
}
} // namespace
