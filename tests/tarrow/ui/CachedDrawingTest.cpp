#include "tarrow/ui/CachedDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
void paintMark (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (12.3f, 10.7f, 9.0f, 6.0f);
    g.drawLine (10.0f, 22.5f, 38.0f, 22.5f, 1.2f);
}

juce::Image drawn (float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (48 * scale), juce::roundToInt (32 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::darkslateblue);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}
} // namespace

// Copies look like the drawing made directly, and the drawing is made again only when its key or
// the pixel scale changes.
TEST (CachedDrawing, RedrawsOnlyForANewKeyOrScale)
{
    tarrow::CachedDrawing cached;
    const juce::Rectangle<float> area (8.0f, 8.0f, 32.0f, 17.0f);

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto direct = drawn (scale, paintMark);
        const auto copy = drawn (scale, [&] (juce::Graphics& g)
                                 { cached.draw (g, nullptr, area, "mark", paintMark); });

        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
                for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
                    ASSERT_NEAR ((direct.getPixelAt (x, y).*channel)(), (copy.getPixelAt (x, y).*channel)(), 2) << x << ", " << y << " at " << scale;
    }

    EXPECT_EQ (cached.getRenders(), 2) << "once per scale";
    drawn (2.0f, [&] (juce::Graphics& g)
           { cached.draw (g, nullptr, area, "mark", paintMark); });
    EXPECT_EQ (cached.getRenders(), 2) << "same key and scale: a copy";
    drawn (2.0f, [&] (juce::Graphics& g)
           { cached.draw (g, nullptr, area, "other", paintMark); });
    EXPECT_EQ (cached.getRenders(), 3);
}

// A drawing whose owner lies between device pixels (a 150 % transform over a child at an odd
// position) is made at the owner's fraction and copied onto whole pixels: it matches the drawing
// made in place instead of a copy shifted and blurred by half a pixel.
TEST (CachedDrawing, OwnerBetweenDevicePixelsStillGetsAnExactCopy)
{
    juce::Component window, owner;
    window.setBounds (0, 0, 64, 48);
    window.addAndMakeVisible (owner);
    owner.setBounds (1, 1, 48, 32);
    owner.setTransform (juce::AffineTransform::scale (1.5f));
    tarrow::CachedDrawing cached;

    const auto paintOwner = [&] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, 120, 90, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkslateblue);
        g.addTransform (owner.getTransform().translated (1.5f, 1.5f)); // where the window puts the owner
        paint (g);
        return image;
    };

    const auto direct = paintOwner (paintMark);
    const auto copy = paintOwner ([&] (juce::Graphics& g)
                                  { cached.draw (g, &owner, { 8.0f, 8.0f, 32.0f, 17.0f }, "mark", paintMark); });

    auto worst = 0;
    for (int y = 0; y < direct.getHeight(); ++y)
        for (int x = 0; x < direct.getWidth(); ++x)
            for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
                worst = std::max (worst, std::abs ((direct.getPixelAt (x, y).*channel)() - (copy.getPixelAt (x, y).*channel)()));
    EXPECT_LE (worst, 2);
}
