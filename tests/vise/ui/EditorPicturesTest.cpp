/*
 * Feeds synthetic drums through a processor, advances the editor's displays between the blocks and
 * saves one PNG per look. A single processor serves all the looks, while each look gets its own
 * editor, created after the finish has been set. Of the image itself only the width is checked;
 * the rest is left to the eye.
 */
#include "tarrow/presets/TempHome.h"
#include "vise/ViseProcessor.h"
#include "vise/ui/ViseEditor.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Drum-like material: a hit every 250 ms (accent on every other one) over a low tone. */
void playDrums (vise::ViseProcessor& processor, double duration, int& position)
{
    // Sized by the processor's input channels, which may be more than two; those past the second
    // stay silent.
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer midi;
    // The fixed seed makes every call draw the same noise, so the pictures can be repeated from
    // run to run.
    juce::Random noise (7);
    const auto end = position + (int) (duration * sampleRate);

    // Only whole blocks are played, so position stops at the first block edge at or past the end,
    // and the next call carries on from there without a gap in the waveform.
    for (; position < end; position += blockSize)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (double) (position + i) / sampleRate;
            // The time since the last hit drives a 50 ms decay: after 250 ms the burst is down to
            // e^-5, under 1 % of its start. At t = 0.3 s it is 0.05 s into a hit of the softer 0.5
            // accent.
            const auto sinceHit = std::fmod (t, 0.25);
            const auto accent = std::fmod (t, 0.5) < 0.25 ? 0.9 : 0.5;
            const auto hit = accent * std::exp (-sinceHit / 0.05) * (noise.nextFloat() * 2.0 - 1.0);
            const auto tone = 0.12 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t);
            for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels()); ++ch)
                buffer.setSample (ch, i, (float) (hit + tone));
        }
        processor.processBlock (buffer, midi);
    }
}

struct Look
{
    const char* name;
    float scale;
    int finish; // 1 = purple, 0 = black
    bool advanced;
};
} // namespace

// Pictures for a person, written beside the test program: the whole editor while it compresses
// drums, at three sizes, in both finishes, with the advanced plate closed and open.
TEST (EditorPictures, WholeEditorWhileCompressingDrums)
{
    testing_presets::TempHome home;
    vise::ViseProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("editor-pictures");
    folder.createDirectory();

    for (const auto& look : { Look { "purple-75", 0.75f, 1, false }, Look { "purple-100", 1.0f, 1, false }, Look { "purple-200", 2.0f, 1, false }, Look { "purple-100-advanced", 1.0f, 1, true }, Look { "black-100", 1.0f, 0, false }, Look { "black-100-advanced", 1.0f, 0, true } })
    {
        processor.apvts.state.setProperty ("basaltFinish", look.finish, nullptr);
        // The editor goes at the end of each pass, before the processor it was created from.
        std::unique_ptr<vise::ViseEditor> editor (dynamic_cast<vise::ViseEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setInterfaceSize (look.scale);
        editor->getPlates().setAdvancedOpen (look.advanced);
        for (int i = 0; i < 4; ++i)
            editor->settle();

        // Four seconds of drums scroll in while the display runs at 60 frames a second.
        int position = 0;
        for (int frame = 0; frame < 240; ++frame)
        {
            // Audio goes first, so that both displays have new levels to show when they advance by
            // the same sixtieth of a second.
            playDrums (processor, 1.0 / 60.0, position);
            editor->getScreen().advanceFrame (1.0 / 60.0);
            editor->getStrip().advanceFrame (1.0f / 60.0f);
        }

        // The snapshot is taken at scale 1 because the editor's own bounds already include the
        // size: 820 * 0.75 = 615 pixels, 820 * 2 = 1640.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (820.0f * look.scale)) << look.name;
        const auto file = folder.getChildFile (juce::String (look.name) + ".png");
        // A JUCE file stream appends to an existing file, so a picture from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
    }
    processor.releaseResources();
}
