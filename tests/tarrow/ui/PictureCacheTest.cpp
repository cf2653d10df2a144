#include "tarrow/ui/PictureCache.h"
#include "tarrow/ui/CachedShadow.h"

#include <gtest/gtest.h>

using namespace tarrow;

namespace
{
juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }
} // namespace

// Held pictures come back without being made again; past the budget the least recently used go
// first, and the newest always stays.
TEST (PictureCache, KeepsTheRecentlyUsedWithinItsBudget)
{
    auto& cache = PictureCache::getInstance();
    cache.clear();
    const auto before = cache.getMade();
    const auto side = 1024; // 4 MB a picture
    const auto fit = (int) (PictureCache::byteBudget / ((size_t) side * side * 4));

    for (int i = 0; i < fit; ++i)
        cache.get ("p" + juce::String (i), [&]
                   { return blank (side, side); });
    EXPECT_EQ (cache.getMade() - before, fit);
    EXPECT_EQ (cache.size(), (size_t) fit);

    cache.get ("p0", [&]
               { return blank (side, side); }); // used again: now the most recent
    cache.get ("one more", [&]
               { return blank (side, side); });
    EXPECT_EQ (cache.getMade() - before, fit + 1);
    EXPECT_LE (cache.bytes(), PictureCache::byteBudget);

    const auto madeNow = cache.getMade();
    cache.get ("p0", [&]
               { return blank (side, side); });
    EXPECT_EQ (cache.getMade(), madeNow) << "the recently used stayed";
    cache.get ("p1", [&]
               { return blank (side, side); });
    EXPECT_EQ (cache.getMade(), madeNow + 1) << "the least recently used went";

    PictureCache::forget ("p1");
    cache.get ("huge", [&]
               { return blank (5000, 5000); });
    EXPECT_EQ (cache.size(), 1u) << "a picture beyond the budget stays alone";
    cache.clear();
    EXPECT_EQ (cache.bytes(), 0u);
}

// A shadow is rendered once per shape, colour and device scale, and lands where its path is, at
// the device's pixels: at 200 % it is rendered at 200 %, not stretched from 100 %.
TEST (PictureCache, ShadowsRenderOncePerShapeAndDeviceScale)
{
    auto& cache = PictureCache::getInstance();
    cache.clear();
    const auto before = cache.getMade();

    juce::Path box;
    box.addRectangle (20.0f, 20.0f, 30.0f, 20.0f);
    auto moved = box;
    moved.applyTransform (juce::AffineTransform::translation (10.0f, 0.0f));

    auto image = blank (100, 100);
    {
        juce::Graphics g (image);
        for (int i = 0; i < 5; ++i)
            drawCachedShadow (g, box, juce::Colours::black.withAlpha (0.8f), 6, { 0, 2 }, "test");
        drawCachedShadow (g, moved, juce::Colours::black.withAlpha (0.8f), 6, { 0, 2 }, "test"); // same fraction
        EXPECT_EQ (cache.getMade() - before, 1);

        drawCachedShadow (g, box, juce::Colours::black, 6, { 0, 2 }, "test");
        moved.applyTransform (juce::AffineTransform::translation (0.5f, 0.0f));
        drawCachedShadow (g, moved, juce::Colours::black, 6, { 0, 2 }, "test");
        EXPECT_EQ (cache.getMade() - before, 3) << "a new colour or fraction";
    }
    EXPECT_GT (image.getPixelAt (35, 42).getAlpha(), image.getPixelAt (35, 17).getAlpha()) << "offset 2 down";
    EXPECT_EQ (image.getPixelAt (95, 95).getAlpha(), 0);

    // The same shadow at 100 % and at 200 %: the second is the first's picture at twice the
    // pixels, within the blur's rounding, and made for its own scale.
    const auto at = [&] (float scale)
    {
        auto out = blank (juce::roundToInt (100 * scale), juce::roundToInt (100 * scale));
        juce::Graphics g (out);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawCachedShadow (g, box, juce::Colours::black, 4, {}, "scaled");
        return out;
    };
    const auto single = at (1.0f), twice = at (2.0f);
    EXPECT_EQ (cache.getMade() - before, 5);
    const auto quad = [&] (int x, int y) // the four pixels of twice that cover one of single
    { return (twice.getPixelAt (2 * x, 2 * y).getAlpha() + twice.getPixelAt (2 * x + 1, 2 * y).getAlpha() + twice.getPixelAt (2 * x, 2 * y + 1).getAlpha() + twice.getPixelAt (2 * x + 1, 2 * y + 1).getAlpha()) / 4; };
    for (const auto& [x, y] : { std::pair<int, int> { 35, 30 }, { 35, 18 }, { 17, 30 }, { 53, 43 } })
        EXPECT_NEAR (quad (x, y), single.getPixelAt (x, y).getAlpha(), 12) << x << ", " << y;
    EXPECT_EQ (twice.getPixelAt (2 * 12, 2 * 30).getAlpha(), 0) << "the blur reaches 4 units, not more";
}
