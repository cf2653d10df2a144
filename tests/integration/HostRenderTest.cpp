/*
 * Renders WAV files through the bundle with the command-line host and compares what comes out with
 * what went in. Generated sines serve as input because their exact samples and steepest slope are
 * known. The tests cover a dry render that must match its input, resets during playback, commands
 * that must be refused, and the host's own demo signal. Each test works in its own temporary
 * folder and reads the host's exit code before trusting the files or text it produced.
 */
#include "integration/HostRunner.h"

#include <gtest/gtest.h>

using namespace testing_host;

namespace
{
// Each channel starts one radian after the previous one, so swapped or merged channels would show
// up in a comparison.
juce::AudioBuffer<float> sine (int channels, int length, double rate, double hz, float amplitude)
{
    juce::AudioBuffer<float> audio (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + ch)));
    return audio;
}

// At mix 0 the plug-in returns its input untouched, late by the latency the host compensates,
// whatever the block size, rate, channel count or sidechain.
TEST (HostRender, RendersFilesThroughTheBundle)
{
    TempFolder temp;

    struct Case
    {
        int channels;
        double rate;
        int block;
        bool sidechain;
    };

    for (const auto& c : { Case { 2, 48000.0, 512, false }, Case { 1, 44100.0, 1, false }, Case { 2, 96000.0, 333, true }, Case { 1, 22050.0, 4096, true } })
    {
        // A quarter of a second, rounded down: 5512 samples at 22050 Hz, which a block of 4096
        // does not divide evenly.
        const auto length = static_cast<int> (c.rate * 0.25);
        const auto input = sine (c.channels, length, c.rate, 440.0, 0.5f);
        writeWav (temp.file ("in.wav"), input, c.rate);
        // The sidechain is mono and half as long as the input, so it runs out midway through the
        // render.
        writeWav (temp.file ("sc.wav"), sine (1, length / 2, c.rate, 60.0, 0.9f), c.rate);

        // The low threshold and the Opto style give the compressor work to do, so a wet signal
        // leaking through at mix 0 would differ from the input. Compensation removes the latency,
        // which lets samples be compared at equal positions.
        juce::StringArray args { "render", bundlePath().getFullPathName(), temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName(), "--block", juce::String (c.block), "--set", "Threshold=-30 dB", "--set", "Style=Opto", "--set", "Mix=0%", "--compensate" };
        if (c.sidechain)
            args.addArray (juce::StringArray { "--sidechain", temp.file ("sc.wav").getFullPathName() });

        const auto result = runHost (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("latency: ")) << result.output;

        juce::AudioBuffer<float> output;
        double rate = 0.0;
        ASSERT_TRUE (readWav (temp.file ("out.wav"), output, rate));
        EXPECT_EQ (rate, c.rate);
        ASSERT_EQ (output.getNumChannels(), c.channels);
        ASSERT_EQ (output.getNumSamples(), length);

        // ASSERT_FLOAT_EQ allows a difference of 4 units in the last place; the first sample
        // beyond that ends the test instead of printing thousands of failures.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_FLOAT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}

// A host resets a playing plug-in by deactivating and activating it: the output continues from
// where it was and the signal fades back in after the latency, at every lookahead.
TEST (HostRender, AResetWhilePlayingMakesNoStep)
{
    TempFolder temp;
    constexpr double rate = 48000.0;
    const auto input = sine (1, static_cast<int> (rate), rate, 200.0, 0.3f);
    writeWav (temp.file ("in.wav"), input, rate);

    struct Step
    {
        float size = 0.0f;
        int at = 0;
    };

    // Finds the largest jump between neighbouring samples of the first channel and where it lands.
    // The search starts at sample 1 at the earliest, since each sample is compared with the one
    // before; of equal jumps the first is kept.
    const auto largestStep = [] (const juce::AudioBuffer<float>& audio, int from)
    {
        Step step;
        for (int i = juce::jmax (1, from); i < audio.getNumSamples(); ++i)
            if (const auto d = std::abs (audio.getSample (0, i) - audio.getSample (0, i - 1)); d > step.size)
                step = { d, i };
        return step;
    };

    // The tone's own steepest step is the yardstick: about 0.3 * 2 pi * 200 / 48000 = 0.0079, so
    // the output may step by up to roughly 0.024.
    const auto inputStep = largestStep (input, 1).size;

    for (auto* lookahead : { "0 ms", "5 ms", "20 ms" })
    {
        const auto result = runHost ({ "render", bundlePath().getFullPathName(), temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName(), "--set", juce::String ("Lookahead=") + lookahead, "--reset-at", "0.5", "--reset-at", "0.75" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::AudioBuffer<float> output;
        double outRate = 0.0;
        ASSERT_TRUE (readWav (temp.file ("out.wav"), output, outRate));

        // From the first output after the latency on: the plug-in's own start is not a reset.
        const auto latency = result.output.fromFirstOccurrenceOf ("latency: ", false, false).getIntValue();
        // This render is not compensated, so the latency is still in the file. With a latency of
        // 6, the first pair compared is samples 6 and 7, which leaves out the jump from silence
        // into the signal.
        const auto step = largestStep (output, latency + 1);
        EXPECT_LE (step.size, 3.0f * inputStep) << "lookahead " << lookahead << ": at sample " << step.at << ", latency " << latency;
        // An output that stayed silent after a reset would have no steps either. This sample comes
        // almost 0.25 s after the last reset, well past the longest lookahead of 20 ms.
        EXPECT_GT (std::abs (output.getSample (0, output.getNumSamples() - 100)), 0.0f) << "the effect returned";
    }
}

// Each command has a single thing wrong with it, so a failure points to one check: an unknown
// parameter, a missing input, an input that exists but is not audio, or a block size of zero.
TEST (HostRender, RejectsUnknownParametersAndUnreadableFiles)
{
    TempFolder temp;
    writeWav (temp.file ("in.wav"), sine (2, 4800, 48000.0, 440.0, 0.5f), 48000.0);
    const auto bundle = bundlePath().getFullPathName();
    const auto in = temp.file ("in.wav").getFullPathName();
    const auto out = temp.file ("out.wav").getFullPathName();

    EXPECT_NE (runHost ({ "render", bundle, in, out, "--set", "Nonexistent=3" }).exitCode, 0);
    EXPECT_NE (runHost ({ "render", bundle, temp.file ("missing.wav").getFullPathName(), out }).exitCode, 0);
    temp.file ("junk.wav").replaceWithText ("not audio");
    EXPECT_NE (runHost ({ "render", bundle, temp.file ("junk.wav").getFullPathName(), out }).exitCode, 0);
    EXPECT_NE (runHost ({ "render", bundle, in, out, "--block", "0" }).exitCode, 0);
}

TEST (HostRender, DemoSignalIsDeterministicAndAudible)
{
    TempFolder temp;
    ASSERT_EQ (runHost ({ "demo-signal", temp.file ("a.wav").getFullPathName(), "--seconds", "2" }).exitCode, 0);
    ASSERT_EQ (runHost ({ "demo-signal", temp.file ("b.wav").getFullPathName(), "--seconds", "2" }).exitCode, 0);

    juce::MemoryBlock a, b;
    temp.file ("a.wav").loadFileAsData (a);
    temp.file ("b.wav").loadFileAsData (b);
    // Compares the whole files byte for byte, headers included.
    EXPECT_EQ (a, b);

    const auto levels = runHost ({ "levels", temp.file ("a.wav").getFullPathName() });
    ASSERT_EQ (levels.exitCode, 0);
    // If the report had no "peak " the text would be empty and read as 0, which the first check
    // below rejects. A peak of -6 dB passes both.
    const auto peak = levels.output.fromFirstOccurrenceOf ("peak ", false, false).getFloatValue();
    EXPECT_LT (peak, 0.0f);
    EXPECT_GT (peak, -12.0f);
}
} // namespace
