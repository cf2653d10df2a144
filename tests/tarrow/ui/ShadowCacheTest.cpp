#include "tarrow/ui/ShadowCache.h"

#include <gtest/gtest.h>

using namespace tarrow;

TEST (ShadowCache, RendersEachShadowOnceAndDrawsItWhereThePathIs)
{
    auto& cache = ShadowCache::getInstance();
    cache.clear();
    const auto before = cache.getNumRendered();

    juce::Path box;
    box.addRectangle (20.0f, 20.0f, 30.0f, 20.0f);

    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);

    for (int i = 0; i < 5; ++i)
        drawCachedShadow (g, box, juce::Colours::black.withAlpha (0.8f), 6, { 0, 2 }, "test");

    EXPECT_EQ (cache.getNumRendered() - before, 1);

    // A moved copy of the same shape (same fraction) shares the image.
    drawCachedShadow (g, box.createPathWithRoundedCorners (0.0f), juce::Colours::black.withAlpha (0.8f), 6, { 0, 2 }, "test");
    auto moved = box;
    moved.applyTransform (juce::AffineTransform::translation (10.0f, 0.0f));
    drawCachedShadow (g, moved, juce::Colours::black.withAlpha (0.8f), 6, { 0, 2 }, "test");
    EXPECT_EQ (cache.getNumRendered() - before, 1);

    // A new colour, radius or fraction renders a new one.
    drawCachedShadow (g, box, juce::Colours::black, 6, { 0, 2 }, "test");
    moved.applyTransform (juce::AffineTransform::translation (0.5f, 0.0f));
    drawCachedShadow (g, moved, juce::Colours::black, 6, { 0, 2 }, "test");
    EXPECT_EQ (cache.getNumRendered() - before, 3);

    // The shadow darkens around the box, below more than above (offset 2 down), not far away.
    EXPECT_GT (image.getPixelAt (35, 42).getAlpha(), image.getPixelAt (35, 17).getAlpha());
    EXPECT_EQ (image.getPixelAt (95, 95).getAlpha(), 0);
}

TEST (ShadowCache, EmptiesWhenFull)
{
    auto& cache = ShadowCache::getInstance();
    cache.clear();
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);

    for (int i = 0; i <= (int) ShadowCache::capacity; ++i)
    {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 2.0f + (float) i, 2.0f);
        drawCachedShadow (g, p, juce::Colours::black, 2, {}, "fill");
    }

    EXPECT_EQ (cache.size(), 1u);
}
