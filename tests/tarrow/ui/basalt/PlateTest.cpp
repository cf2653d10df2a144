#include "tarrow/ui/basalt/Plate.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarrow::basalt;

TEST (Plate, RendersOncePerSizeAndScaleThenComesFromItsCache)
{
    PlateCache cache;
    juce::Image target (juce::Image::ARGB, 400, 300, true);

    for (int i = 0; i < 4; ++i)
    {
        juce::Graphics g (target);
        drawPlate (g, nullptr, { 40.0f, 40.0f, 200.0f, 150.0f }, 3, 1, cache);
    }

    EXPECT_EQ (cache.renders, 1);
    EXPECT_FLOAT_EQ (cache.scale, 2.0f); // never below twice the device scale
    EXPECT_EQ (cache.image.getWidth(), (200 + 64) * 2);

    {
        juce::Graphics g (target);
        drawPlate (g, nullptr, { 10.0f, 10.0f, 200.0f, 150.0f }, 3, 1, cache); // moved only
    }
    EXPECT_EQ (cache.renders, 1);

    for (auto [w, seed, material] : { std::tuple<float, int, int> { 210.0f, 3, 1 }, { 210.0f, 4, 1 }, { 210.0f, 4, 0 } })
    {
        juce::Graphics g (target);
        drawPlate (g, nullptr, { 10.0f, 10.0f, w, 150.0f }, seed, material, cache);
    }
    EXPECT_EQ (cache.renders, 4);

    juce::Image big (juce::Image::ARGB, 1200, 900, true);
    {
        juce::Graphics g (big);
        g.addTransform (juce::AffineTransform::scale (3.0f));
        drawPlate (g, nullptr, { 10.0f, 10.0f, 210.0f, 150.0f }, 4, 0, cache);
    }
    EXPECT_EQ (cache.renders, 5);
    EXPECT_FLOAT_EQ (cache.scale, 3.0f);
}

TEST (Plate, ASecondOwnerOfTheSamePlateSharesTheRenderedImage)
{
    // A reopened editor draws its plates from what the first one rendered.
    PlateCache first, second, other;
    juce::Image target (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (target);
    drawPlate (g, nullptr, { 40.0f, 40.0f, 230.0f, 150.0f }, 23, 1, first);
    drawPlate (g, nullptr, { 10.0f, 10.0f, 230.0f, 150.0f }, 23, 1, second);
    drawPlate (g, nullptr, { 10.0f, 10.0f, 230.0f, 150.0f }, 23, 0, other);

    EXPECT_TRUE (first.image == second.image) << "the same pixels, not a second render";
    EXPECT_FALSE (first.image == other.image);
}

TEST (Plate, SameSeedSamePlateOtherSeedOtherStone)
{
    const auto a = renderPlate (160, 90, 2.0f, 7, 1);
    const auto b = renderPlate (160, 90, 2.0f, 7, 1);
    const auto c = renderPlate (160, 90, 2.0f, 8, 1);
    EXPECT_EQ (testing_support::differingPixels (a, b), 0);
    EXPECT_GT (testing_support::differingPixels (a, c), 1000);

    // Opaque body, transparent far corner of the margin.
    EXPECT_EQ (a.getPixelAt (a.getWidth() / 2, a.getHeight() / 2).getAlpha(), 255);
    EXPECT_EQ (a.getPixelAt (0, 0).getAlpha(), 0);
}

// The plate is resampled to the device's pixels once, then only copied: the copy is the picture
// the old per-frame resampling gave, and it is made again only for a new device scale.
TEST (Plate, ResampledOncePerDeviceScale)
{
    PlateCache cache;
    const juce::Rectangle<float> area { 40.0f, 40.0f, 200.0f, 150.0f };

    for (const auto scale : { 1.0f, 1.5f })
    {
        juce::Image copied, resampled (juce::Image::ARGB, 600, 450, true);
        juce::Image device;

        for (int i = 0; i < 3; ++i)
        {
            copied = juce::Image (juce::Image::ARGB, 600, 450, true);
            juce::Graphics g (copied);
            g.addTransform (juce::AffineTransform::scale (scale));
            drawPlate (g, nullptr, area, 3, 1, cache);
            if (i == 0)
                device = cache.device;
        }
        EXPECT_TRUE (device == cache.device) << "the same copy on every frame at " << scale;
        EXPECT_FLOAT_EQ (cache.deviceScale, scale);

        {
            juce::Graphics g (resampled);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / cache.scale).translated (area.getX() - 32.0f, area.getY() - 32.0f));
        }
        auto worst = 0;
        for (int y = 0; y < copied.getHeight(); ++y)
            for (int x = 0; x < copied.getWidth(); ++x)
            {
                const auto a = copied.getPixelAt (x, y), b = resampled.getPixelAt (x, y);
                const auto d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
                worst = std::max (worst, d);
            }
        EXPECT_LE (worst, 2) << "at " << scale;
    }
    EXPECT_EQ (cache.renders, 1) << "the stone is rendered once for both device scales";
}
