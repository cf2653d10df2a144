#include "tarrow/ui/basalt/Plate.h"

#include "support/UiTestHelpers.h"
#include "tarrow/ui/CachedDrawing.h"
#include "tarrow/ui/PictureCache.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarrow::basalt;

namespace
{
int picturesMade() { return tarrow::PictureCache::getInstance().getMade(); }

void drawAt (juce::Image& target, float scale, juce::Rectangle<float> area, int seed, int material)
{
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawPlate (g, nullptr, area, seed, material);
}
} // namespace

// The stone is rendered once per size, render scale and parameters for the whole process (a
// reopened editor, a second plate of the same kind), at no less than twice the device's pixels.
TEST (Plate, StoneRenderedOncePerSizeScaleAndParameters)
{
    tarrow::PictureCache::getInstance().clear();
    juce::Image target (juce::Image::ARGB, 1200, 900, true);
    const auto before = picturesMade();

    for (int i = 0; i < 4; ++i)
        drawAt (target, 1.0f, { 40.0f, 40.0f, 200.0f, 150.0f }, 3, 1);
    drawAt (target, 1.0f, { 10.0f, 10.0f, 200.0f, 150.0f }, 3, 1); // moved only
    drawAt (target, 1.5f, { 10.0f, 10.0f, 200.0f, 150.0f }, 3, 1); // still rendered at 2
    EXPECT_EQ (picturesMade() - before, 1);

    for (auto [w, seed, material] : { std::tuple<float, int, int> { 210.0f, 3, 1 }, { 210.0f, 4, 1 }, { 210.0f, 4, 0 } })
        drawAt (target, 1.0f, { 10.0f, 10.0f, w, 150.0f }, seed, material);
    EXPECT_EQ (picturesMade() - before, 4);

    drawAt (target, 3.0f, { 10.0f, 10.0f, 210.0f, 150.0f }, 4, 0);
    EXPECT_EQ (picturesMade() - before, 5) << "finer than twice the device: rendered at its scale";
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

// Kept as its owner's cached picture, the plate is resampled once per device scale and then only
// copied: the copy is the picture that resampling the stone on every frame gave.
TEST (Plate, CachedPictureIsTheResampledStone)
{
    tarrow::CachedDrawing cached;
    const juce::Rectangle<float> area { 40.0f, 40.0f, 200.0f, 150.0f };

    for (const auto scale : { 1.0f, 1.5f })
    {
        juce::Image copied, resampled (juce::Image::ARGB, 600, 450, true);
        const auto rendersBefore = cached.getRenders();

        for (int i = 0; i < 3; ++i)
        {
            copied = juce::Image (juce::Image::ARGB, 600, 450, true);
            juce::Graphics g (copied);
            g.addTransform (juce::AffineTransform::scale (scale));
            cached.draw (g, nullptr, plateExtent (area), "plate", [&] (juce::Graphics& pg)
                         { drawPlate (pg, nullptr, area, 3, 1); });
        }
        EXPECT_EQ (cached.getRenders() - rendersBefore, 1) << "resampled once at " << scale;

        {
            constexpr float stoneScale = 2.0f;
            const auto stone = renderPlate (200, 150, stoneScale, 3, 1);
            juce::Graphics g (resampled);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.drawImageTransformed (stone, juce::AffineTransform::scale (1.0f / stoneScale).translated (area.getX() - 32.0f, area.getY() - 32.0f));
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
}
