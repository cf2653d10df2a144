// Feeds the history screen a scripted six seconds through the processor's real history FIFO and
// writes what it shows (screen-pictures/ beside the test program) for a person to look at: every
// gain-reduction range at interface scales 1 and 2.

#include "support/UiTestHelpers.h"
#include "tarrow/presets/TempHome.h"
#include "tarrow/ui/Palette.h"
#include "vise/ViseProcessor.h"
#include "vise/ui/ViseScreen.h"

#include <gtest/gtest.h>

namespace
{
/** A peak compressor (threshold -18 dB, 4:1, instant attack, 80 ms release) over the script:
    steady compression, drum-like hits, silence, then a clip at full scale. */
void feedScript (vise::MeterFeed& feed)
{
    constexpr double fs = 48000.0;
    constexpr float thresholdDb = -18.0f, slope = 1.0f - 1.0f / 4.0f;
    const auto release = (float) std::exp (-1.0 / (0.08 * fs));
    feed.prepare (fs);
    float env = 0.0f;

    for (int n = 0; n < (int) (6.0 * fs); ++n)
    {
        const auto t = n / fs;
        const auto tone = (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * t);
        float x = 0.0f;

        if (t < 2.0)
            x = 0.4f * tone; // steady, 10 dB over the threshold
        else if (t < 4.0)
        {
            const auto sinceHit = std::fmod (t - 2.0, 0.25);
            const auto accent = std::fmod (t - 2.0, 0.5) < 0.25 ? 0.9f : 0.5f;
            x = (accent * (float) std::exp (-sinceHit / 0.05) + 0.01f) * tone;
        }
        else if (t >= 5.0 && t < 5.4)
            x = tone >= 0.0f ? 1.0f : -1.0f;

        const auto peak = std::abs (x);
        env = std::max (peak, env * release);
        const auto levelDb = env > 0.0f ? 20.0f * std::log10 (env) : -120.0f;
        const auto gainDb = -std::max (0.0f, levelDb - thresholdDb) * slope;
        feed.pushSample (peak, peak * juce::Decibels::decibelsToGain (gainDb), gainDb);
    }
}

/** The compressor's own skin while the pictures are taken, whatever ran before in the process. */
struct BasaltSkin
{
    BasaltSkin()
    {
        tarrow::Accent accent;
        tarrow::applySkin (tarrow::Skin::basalt, accent);
    }

    ~BasaltSkin() { tarrow::currentPalette() = saved; }

    const tarrow::Palette saved = tarrow::currentPalette();
};
} // namespace

TEST (ScreenPictures, WritesTheScriptedHistoryAtEachRangeAndScale)
{
    const BasaltSkin skin;
    testing_presets::TempHome home;
    vise::ViseProcessor processor;
    vise::ViseScreen screen (processor);
    screen.setBounds (0, 0, 820, 516);

    feedScript (processor.getMeterFeed());
    for (int frame = 0; frame < 40; ++frame) // the backlog arrives at once, then it catches up
        screen.advanceFrame (1.0 / 60.0);
    ASSERT_EQ (screen.getHistory().lag(), 0.0);

    // Hover over the drum hits.
    screen.mouseMove (testing_support::mouseEventFor (screen, { 400.0f, 300.0f }));
    screen.advanceFrame (1.0 / 60.0);

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screen-pictures");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto range : { 6.0f, 12.0f, 24.0f, 48.0f })
        for (const auto scale : { 1.0f, 2.0f })
        {
            screen.setGrRange (range);
            const auto image = testing_support::paintToImage (screen, scale);
            const auto file = folder.getChildFile ("screen-gr" + juce::String ((int) range) + "-x" + juce::String ((int) scale) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
        }
}
