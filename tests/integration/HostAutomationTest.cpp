/*
 * Plays a steady sine through the plug-in bundle while the host switches settings at set times,
 * then searches the rendered file for clicks. Tone and result travel as WAV files in a temporary
 * folder. A click shows as a jump between neighbouring samples larger than the sine itself could
 * make.
 */
#include "integration/HostRunner.h"

#include <gtest/gtest.h>

using namespace testing_host;

namespace
{
// Host automation of Bypass, Lookahead and Style on a steady tone: no output sample may jump
// further than the tone's own steepest steady step (with a small margin for level changes).
TEST (HostAutomation, BypassLookaheadAndStyleChangesDoNotClick)
{
    TempFolder temp;
    constexpr double rate = 48000.0, hz = 440.0;
    constexpr float amplitude = 0.25f; // -12 dBFS
    const auto length = static_cast<int> (rate * 3.2);

    juce::AudioBuffer<float> tone (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            tone.setSample (ch, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)));
    writeWav (temp.file ("tone.wav"), tone, rate);

    // The style changes at 1.70 s and 1.71 s are 480 samples apart, under two blocks of 256, and
    // the lookahead change at 2.30 s falls while bypass is on.
    const auto result = runHost ({ "render", bundlePath().getFullPathName(), temp.file ("tone.wav").getFullPathName(), temp.file ("out.wav").getFullPathName(), "--block", "256", "--at", "0.50", "Bypass=On", "--at", "0.80", "Bypass=Off", "--at", "1.10", "Lookahead=5 ms", "--at", "1.50", "Style=Opto", "--at", "1.70", "Style=Vintage", "--at", "1.71", "Style=Clean", "--at", "1.90", "Lookahead=0 ms", "--at", "2.20", "Bypass=On", "--at", "2.30", "Lookahead=10 ms", "--at", "2.60", "Bypass=Off" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::AudioBuffer<float> out;
    double outRate = 0.0;
    ASSERT_TRUE (readWav (temp.file ("out.wav"), out, outRate));
    ASSERT_EQ (out.getNumSamples(), length);

    const auto peak = out.getMagnitude (0, length);
    // Silence has no steps and would pass the check below.
    ASSERT_GT (peak, 0.01f);
    // A sine moves at most about amplitude * 2 pi * hz / rate per sample: 0.0144 at 0.25, so steps
    // up to 0.0158 pass. A louder output raises the limit in proportion.
    const auto steepest = juce::jmax (peak, amplitude) * static_cast<float> (juce::MathConstants<double>::twoPi * hz / rate);

    for (int ch = 0; ch < 2; ++ch)
    {
        float worst = 0.0f;
        int worstAt = 0;
        for (int i = 1; i < length; ++i)
        {
            const auto step = std::abs (out.getSample (ch, i) - out.getSample (ch, i - 1));
            if (step > worst)
            {
                worst = step;
                worstAt = i;
            }
        }

        EXPECT_LE (worst, 1.1f * steepest) << "channel " << ch << ", worst step at " << worstAt / rate << " s";
    }
}
} // namespace
