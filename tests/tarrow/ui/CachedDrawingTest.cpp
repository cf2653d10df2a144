/*
 * Compares pictures that were cached or copied with the same pictures drawn straight through JUCE,
 * pixel by pixel. The cache tests run one paint function both ways and accept a difference of 2
 * per colour channel; the copy tests accept no differing pixel. Seeded noise serves as source and
 * background there, so both runs of a comparison start from the same pixels and a shift by one
 * pixel shows.
 */
#include "tarrow/ui/CachedDrawing.h"

#include "support/UiTestHelpers.h"
#include "tarrow/ui/OpaqueCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// The fractional coordinates give soft edges and the alpha lets the background through, so a copy
// that is shifted or blended wrongly changes the colours.
void paintMark (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (12.3f, 10.7f, 9.0f, 6.0f);
    g.drawLine (10.0f, 22.5f, 38.0f, 22.5f, 1.2f);
}

// The canvas is 48 x 32 units, so scale 2 gives 96 x 64 pixels. The opaque background leaves every
// result pixel opaque, which is why the tests compare only red, green and blue. The cache is not
// told the scale as an argument; it has to come from the context's transform.
juce::Image drawn (float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (48 * scale), juce::roundToInt (32 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::darkslateblue);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}
juce::Image opaqueNoise (juce::Image::PixelFormat format, int w, int h)
{
    // The image is not cleared because the loops set every pixel. Or-ing in the top byte makes
    // each one opaque, whatever the random number.
    juce::Image image (format, w, h, false);
    juce::Random random (17);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

struct Case
{
    const char* name;
    // The target comes first, so "RGB into ARGB" lists ARGB and then RGB.
    juce::Image::PixelFormat target, source;
    juce::AffineTransform transform;
    // Sets the clip or opacity on the context before the image is drawn, in the same way for both
    // runs.
    std::function<void (juce::Graphics&)> setUp;
};
} // namespace

// Copies look like the drawing made directly, and the drawing is made again only when its key or
// the pixel scale changes.
TEST (CachedDrawing, RedrawsOnlyForANewKeyOrScale)
{
    tarrow::CachedDrawing cached;
    // Encloses the whole mark: the area spans 8 to 40 across and 8 to 25 down, the line ends at x
    // = 38 and its lower edge is at 22.5 + 0.6 = 23.1.
    const juce::Rectangle<float> area (8.0f, 8.0f, 32.0f, 17.0f);

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto direct = drawn (scale, paintMark);
        const auto copy = drawn (scale, [&] (juce::Graphics& g)
                                 { cached.draw (g, nullptr, area, "mark", paintMark); });

        // Blending a finished translucent picture rounds once more than painting in place, hence
        // the tolerance of 2.
        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
                for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
                    ASSERT_NEAR ((direct.getPixelAt (x, y).*channel)(), (copy.getPixelAt (x, y).*channel)(), 2) << x << ", " << y << " at " << scale;
    }

    EXPECT_EQ (cached.getRenders(), 2) << "once per scale";
    // The loop ended at scale 2, so this call repeats the last key and scale.
    drawn (2.0f, [&] (juce::Graphics& g)
           { cached.draw (g, nullptr, area, "mark", paintMark); });
    EXPECT_EQ (cached.getRenders(), 2) << "same key and scale: a copy";
    // The paint function is unchanged; the new key alone has to cause the third render.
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
    // The transform scales the position too, so (1, 1) lands at (1.5, 1.5). The left edge of the
    // drawn area, 8, then falls at 8 * 1.5 + 1.5 = 13.5, halfway between device pixels.
    owner.setBounds (1, 1, 48, 32);
    owner.setTransform (juce::AffineTransform::scale (1.5f));
    tarrow::CachedDrawing cached;

    const auto paintOwner = [&] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, 120, 90, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkslateblue);
        // Has to agree with the owner's bounds and transform set above, because the cache is
        // handed that owner along with this context.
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

// Wherever the copy is taken (whole-pixel moves into RGB or ARGB targets, under clips of several
// rectangles, rows of odd length) and wherever it is left to JUCE (scaled, translucent, a clip of
// a path), the picture is JUCE's own to the last bit.
TEST (OpaqueCopy, GivesJucesPictureInEveryCase)
{
    const auto none = [] (juce::Graphics&) {};
    // With the source moved by (7, 3), rows 10 to 18 split into runs of 13, 13 and 17 pixels, and
    // the other rows into 33 and 17.
    const auto holes = [] (juce::Graphics& g)
    {
        g.reduceClipRegion (juce::Rectangle<int> (3, 2, 61, 40));
        g.excludeClipRegion ({ 20, 10, 7, 9 });
        g.excludeClipRegion ({ 40, 0, 3, 50 });
    };
    // A path gives partly covered pixels along its edge, which a list of rectangles can't express.
    const auto round = [] (juce::Graphics& g)
    {
        juce::Path p;
        p.addEllipse (5.0f, 5.0f, 50.0f, 30.0f);
        g.reduceClipRegion (p);
    };
    const auto translucent = [] (juce::Graphics& g)
    { g.setOpacity (0.5f); };
    const auto move = juce::AffineTransform::translation (7.0f, 3.0f);

    // The move by (-9, 30) cuts the source on two sides: its first 9 columns and its last 22 rows
    // fall outside the 67 x 45 target.
    for (const auto& c : { Case { "RGB into ARGB", juce::Image::ARGB, juce::Image::RGB, move, none },
                           Case { "RGB into RGB", juce::Image::RGB, juce::Image::RGB, move, none },
                           Case { "ARGB into ARGB", juce::Image::ARGB, juce::Image::ARGB, move, none },
                           Case { "ARGB into RGB", juce::Image::RGB, juce::Image::ARGB, move, none },
                           Case { "under a clip of rectangles", juce::Image::ARGB, juce::Image::RGB, move, holes },
                           Case { "off the target's edges", juce::Image::ARGB, juce::Image::RGB, juce::AffineTransform::translation (-9.0f, 30.0f), none },
                           Case { "a fiftieth of a pixel past", juce::Image::ARGB, juce::Image::RGB, juce::AffineTransform::translation (7.02f, 3.02f), holes },
                           Case { "a thirtieth of a pixel short", juce::Image::ARGB, juce::Image::RGB, juce::AffineTransform::translation (7.0f, 2.97f), holes },
                           Case { "half a pixel off", juce::Image::ARGB, juce::Image::RGB, juce::AffineTransform::translation (7.5f, 3.0f), none },
                           Case { "scaled", juce::Image::ARGB, juce::Image::RGB, juce::AffineTransform::scale (1.5f).translated (2.0f, 1.0f), none },
                           Case { "translucent", juce::Image::ARGB, juce::Image::RGB, move, translucent },
                           Case { "under a round clip", juce::Image::ARGB, juce::Image::RGB, move, round } })
    {
        const auto source = opaqueNoise (c.source, 53, 37);
        const auto paint = [&] (bool ours)
        {
            // Noise under the copy reveals pixels written outside the clip as well as pixels left
            // out.
            auto target = opaqueNoise (c.target, 67, 45).createCopy();
            juce::Graphics g (target);
            c.setUp (g);
            if (ours)
                tarrow::drawOpaqueImage (g, source, c.transform);
            else
                g.drawImageTransformed (source, c.transform);
            return target;
        };

        const auto ours = paint (true), juces = paint (false);
        auto differing = 0;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                differing += ours.getPixelAt (x, y) != juces.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << c.name;
    }
}

// A live resize's picture, stretched: each target pixel takes the source pixel under its centre,
// up and down in scale and under a clip with holes; a turned picture is left to JUCE.
TEST (OpaqueCopy, StretchTakesThePixelUnderEachCentre)
{
    const auto source = opaqueNoise (juce::Image::RGB, 41, 29);

    for (const auto& [sx, sy] : { std::pair<float, float> { 1.37f, 1.37f }, { 0.8f, 0.8f }, { 2.0f, 1.5f } })
    {
        // Starts clear, so a pixel that should stay untouched compares equal to the default
        // transparent colour.
        juce::Image target (juce::Image::ARGB, 90, 60, true);
        const auto transform = juce::AffineTransform::scale (sx, sy).translated (3.0f, 2.0f);
        {
            juce::Graphics g (target);
            g.excludeClipRegion ({ 10, 10, 5, 5 });
            tarrow::drawOpaqueImageNearest (g, source, transform);
        }

        auto wrong = 0, drawn = 0;
        for (int y = 0; y < target.getHeight(); ++y)
            for (int x = 0; x < target.getWidth(); ++x)
            {
                // Maps the target pixel's centre back into the source. At sx = 2, x = 3 and 4 give
                // 0.25 and 0.75, both column 0, and x = 5 gives column 1. floor matters at the
                // edge: x = 2 gives -0.25 and so -1, outside, where a plain cast would give column
                // 0.
                const auto u = (int) std::floor (((float) x + 0.5f - 3.0f) / sx), v = (int) std::floor (((float) y + 0.5f - 2.0f) / sy);
                const auto inside = u >= 0 && v >= 0 && u < source.getWidth() && v < source.getHeight() && ! juce::Rectangle<int> (10, 10, 5, 5).contains (x, y);
                const auto expected = inside ? source.getPixelAt (u, v) : juce::Colour();
                drawn += inside ? 1 : 0;
                wrong += target.getPixelAt (x, y) != expected ? 1 : 0;
            }
        // Without an expected pixel inside the source, a target left blank would pass the next
        // check.
        EXPECT_GT (drawn, 0);
        EXPECT_EQ (wrong, 0) << "at " << sx << " x " << sy;
    }

    const auto turned = juce::AffineTransform::rotation (0.3f).scaled (1.5f).translated (20.0f, 0.0f);
    juce::Image ours (juce::Image::ARGB, 90, 60, true), juces (juce::Image::ARGB, 90, 60, true);
    {
        juce::Graphics g (ours);
        tarrow::drawOpaqueImageNearest (g, source, turned);
    }
    {
        juce::Graphics g (juces);
        // Only JUCE's context is given this quality, so the pictures match only if
        // drawOpaqueImageNearest brings about the same sampling itself.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (source, turned);
    }
    EXPECT_EQ (testing_support::differingPixels (ours, juces), 0);
}

// A cached picture (translucent, with clear and opaque parts) blends into the window as JUCE
// blends it, into ARGB and RGB targets, at rounded moves, under a clip of rectangles, and scaled.
TEST (OpaqueCopy, PicturesBlendAsJuceBlendsThem)
{
    juce::Image picture (juce::Image::ARGB, 45, 31, true);
    {
        juce::Graphics g (picture);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.9f), 0.0f, 0.0f, juce::Colours::orange.withAlpha (0.1f), 45.0f, 31.0f, false });
        g.fillEllipse (2.0f, 3.0f, 38.0f, 25.0f);
        g.setColour (juce::Colours::black);
        // The opaque block straddles the ellipse's edge, so solid pixels lie next to both clear
        // and translucent ones.
        g.fillRect (30, 5, 8, 8);
    }

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& [x, y, scale] : { std::tuple<float, float, float> { 7.0f, 3.0f, 1.0f }, { 6.6f, 3.2f, 1.0f }, { -5.0f, 20.0f, 1.0f }, { 2.0f, 2.0f, 1.3f } })
        {
            const auto transform = juce::AffineTransform::scale (scale).translated (x, y);
            const auto paint = [&] (bool ours)
            {
                auto target = opaqueNoise (format, 67, 45).createCopy();
                juce::Graphics g (target);
                g.excludeClipRegion ({ 20, 10, 7, 9 });
                // At this quality JUCE rounds a pure move to whole pixels, so (6.6, 3.2) is drawn
                // at (7, 3). It is set before the branch so that both runs sample alike.
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                if (ours)
                    tarrow::drawPicture (g, picture, transform);
                else
                    g.drawImageTransformed (picture, transform);
                return target;
            };
            EXPECT_EQ (testing_support::differingPixels (paint (true), paint (false)), 0) << (format == juce::Image::RGB ? "RGB " : "ARGB ") << x << ", " << y << " x " << scale;
        }
}
