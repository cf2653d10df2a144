#include "tarrow/ui/basalt/Plate.h"

#include "support/UiTestHelpers.h"
#include "tarrow/ui/RenderScaleFreeze.h"

#include <gtest/gtest.h>

using namespace tarrow::basalt;

namespace
{
struct FreezingParent : juce::Component, tarrow::RenderScaleFreeze
{
};
} // namespace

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

TEST (Plate, LiveResizeKeepsTheFrozenScale)
{
    FreezingParent editor;
    juce::Component child;
    editor.addChildComponent (child);
    PlateCache cache;

    juce::Image image (juce::Image::ARGB, 600, 500, true);
    {
        juce::Graphics g (image);
        drawPlate (g, &child, { 0.0f, 0.0f, 150.0f, 100.0f }, 1, 0, cache);
    }
    EXPECT_FLOAT_EQ (editor.frozenRenderScale, 2.0f);

    editor.liveResize = true;
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (3.0f));
        drawPlate (g, &child, { 0.0f, 0.0f, 150.0f, 100.0f }, 1, 0, cache);
    }
    EXPECT_EQ (cache.renders, 1);

    editor.liveResize = false;
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (3.0f));
        drawPlate (g, &child, { 0.0f, 0.0f, 150.0f, 100.0f }, 1, 0, cache);
    }
    EXPECT_EQ (cache.renders, 2);
    EXPECT_FLOAT_EQ (editor.frozenRenderScale, 3.0f);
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
