/*
 * Paints a stone plate procedurally and puts it on screen through a process-wide picture cache.
 * drawPlate looks up or renders the oversampled picture, resamples it to the device scale and
 * copies it to whole device pixels. On a cache miss renderPlate builds the layers from the shadows
 * up to the screws, with renderStoneTexture supplying the surface. All randomness comes from one
 * seeded generator, so the same arguments give the same stone, and the order of its draws is part
 * of the result.
 */
#include "tarrow/ui/basalt/Plate.h"

#include "tarrow/ui/DevicePixels.h"
#include "tarrow/ui/PictureCache.h"

#include <algorithm>
#include <vector>

namespace tarrow::basalt
{
namespace
{
    // Logical pixels left around the body for its shadows. renderPlate, drawPlate and plateExtent
    // must agree on it, or the plate shifts against the area it was asked for.
    constexpr int margin = 32;

    /** The plate's generator: a 32-bit linear congruential sequence with hashed side streams. */
    struct StoneRandom
    {
        // The cast comes before the multiplication, so negative seeds and large products wrap as
        // unsigned values instead of overflowing a signed int.
        explicit StoneRandom (int seed) : state (1234567u - (juce::uint32) seed * 1640531535u) {}

        juce::uint32 next() noexcept
        {
            state = state * 1664525u + 1013904223u;
            return state;
        }

        // Keeps the upper 24 bits, which a float holds exactly. The largest result is 16777215 /
        // 16777216, so 1 is not reached.
        float nextFloat() noexcept { return (float) (next() >> 8) / 16777216.0f; }
        float range (float lo, float hi) noexcept { return lo + (hi - lo) * nextFloat(); }

        /** Lattice value in 0..1 for the stream, independent of the sequence position. */
        float lattice (int x, int y, juce::uint32 stream) const noexcept
        {
            // The hash starts from the current state, so lattice values match only between calls
            // with no next() in between. renderStoneTexture therefore samples every pixel before
            // its first draw from the sequence.
            auto h = state ^ (stream * 2246822519u);
            h ^= (juce::uint32) x * 374761393u;
            h ^= (juce::uint32) y * 668265263u;
            h = (h ^ (h >> 13)) * 1274126177u;
            h ^= h >> 16;
            return (float) (h & 0xFFFFFFu) / 16777215.0f;
        }

        juce::uint32 state;
    };

    // Eases 0..1 with zero slope at both ends, so neighbouring noise cells join without a crease;
    // 0.25 becomes 0.15625 and 0.5 stays 0.5.
    float smooth (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

    // Blends the four lattice values around the point, first along x, then along y. floor, unlike
    // a cast, keeps the fractions in 0..1 for negative coordinates too. For x = 2.25 the columns
    // are 2 and 3, and the eased weight of column 3 is 0.15625.
    float valueNoise (const StoneRandom& rng, float x, float y, juce::uint32 stream) noexcept
    {
        const auto ix = (int) std::floor (x), iy = (int) std::floor (y);
        const auto fx = smooth (x - (float) ix), fy = smooth (y - (float) iy);
        const auto a = rng.lattice (ix, iy, stream), b = rng.lattice (ix + 1, iy, stream);
        const auto c = rng.lattice (ix, iy + 1, stream), d = rng.lattice (ix + 1, iy + 1, stream);
        return juce::jmap (fy, juce::jmap (fx, a, b), juce::jmap (fx, c, d));
    }

    // Depends on the width alone: 120 gives 18, 119 gives 12, whatever the height.
    float cornerRadiusFor (int width) { return width >= 120 ? 18.0f : 12.0f; }

    void drawScrew (juce::Graphics& g, float x, float y, int index, const std::array<juce::Colour, 14>& m)
    {
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillEllipse (x + 0.8f - 5.4f, y + 1.4f - 5.4f, 10.8f, 10.8f);

        juce::ColourGradient head (m[9], { x - 1.8f, y - 2.0f }, m[11], { x + 3.2f, y + 3.0f }, false);
        head.addColour (0.45, m[10]);
        g.setGradientFill (head);
        g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
        g.setColour (m[3].withAlpha (0.25f));
        g.drawEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f, 0.7f);

        juce::Path socket;
        for (int k = 0; k < 6; ++k)
        {
            // Six corners 60 degrees apart. The index adds 0.6 radians per screw, so the four
            // sockets of a plate are turned differently: 0.2, 0.8, 1.4 and 2.0 radians.
            const auto a = (float) k * juce::MathConstants<float>::pi / 3.0f + 0.6f * (float) index + 0.2f;
            const juce::Point<float> p (x + 2.2f * std::cos (a), y + 2.2f * std::sin (a));
            k == 0 ? socket.startNewSubPath (p) : socket.lineTo (p);
        }
        socket.closeSubPath();
        g.setColour (juce::Colour (0xFF050407));
        g.fillPath (socket);
    }
} // namespace

// Replaces the colour of each pixel but keeps its alpha, then draws glows, veins and fine diagonal
// lines on top. Adding, removing or moving a random draw changes everything drawn after it for
// every seed.
void renderStoneTexture (juce::Image& image, int seed, juce::Colour baseColour, float scale)
{
    StoneRandom rng (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // The lower bound avoids a division by zero for a scale of 0.
    const auto inv = 1.0f / juce::jmax (scale, 0.001f);
    const auto br = (float) baseColour.getRed(), bg = (float) baseColour.getGreen(), bb = (float) baseColour.getBlue();

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            // Coarse and fine noise are sampled in logical pixels, so their cells keep their size
            // at any scale: at scale 2, device pixel 180 is logical 90, one coarse cell along. The
            // white noise below uses device pixels and stays a one-pixel grain.
            const auto lx = (float) x * inv, ly = (float) y * inv;
            const auto coarse = valueNoise (rng, lx / 90.0f, ly / 90.0f, 1u) - 0.5f;
            const auto fine = valueNoise (rng, lx / 7.0f, ly / 7.0f, 2u) - 0.5f;
            const auto white = rng.lattice (x, y, 3u) - 0.5f;
            // Each noise term lies in -0.5..0.5, so they contribute at most 0.07, 0.1 and 0.04,
            // and the brightness factor stays within 0.79..1.21.
            const auto m = 1.0f + 0.07f * coarse * 2.0f + 0.2f * fine + 0.08f * white;
            const auto a = data.getPixelColour (x, y).getAlpha();
            // The added 6 * fine shifts all channels by up to 3 levels, which gives even a black
            // base some grain. Limiting must come before the cast, as converting an out-of-range
            // float to an integer is undefined: 250 * 1.21 + 3 is 305.5 and becomes 255.
            data.setPixelColour (x, y, juce::Colour ((juce::uint8) juce::jlimit (0.0f, 255.0f, br * m + 6.0f * fine), (juce::uint8) juce::jlimit (0.0f, 255.0f, bg * m + 6.0f * fine), (juce::uint8) juce::jlimit (0.0f, 255.0f, bb * m + 6.0f * fine), a));
        }
    }

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto w = (float) image.getWidth() * inv, h = (float) image.getHeight() * inv;

    for (int i = 0; i < 7; ++i)
    {
        // Separate declarators are evaluated left to right, which fixes the order of the draws.
        // Passed directly as function arguments they could be evaluated in another order.
        const auto cx = rng.range (0.0f, w), cy = rng.range (0.0f, h), rad = rng.range (0.15f, 0.45f) * juce::jmax (w, h);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), { cx, cy }, juce::Colours::white.withAlpha (0.0f), { cx + rad, cy }, true));
        g.fillRect (0.0f, 0.0f, w, h);
    }

    const juce::Colour greys[] = { juce::Colour (120, 120, 128), juce::Colour (170, 170, 178), juce::Colour (225, 225, 232) };
    // Gives 4 to 7 veins.
    const auto veins = 4 + (int) (rng.next() % 4u);

    for (int v = 0; v < veins; ++v)
    {
        const auto y0 = rng.range (0.0f, h);
        const auto slope = rng.range (-0.35f, 0.35f);
        const float f1 = rng.range (0.004f, 0.02f), f2 = rng.range (0.02f, 0.07f);
        const float a1 = rng.range (4.0f, 18.0f), a2 = rng.range (1.0f, 5.0f), ph = rng.range (0.0f, 6.28f);
        juce::Path vein;

        // Runs past both sides of the image so the ends of a vein stay out of sight. The first x
        // is -4 and the next -1, so the test against -3 starts the path exactly once.
        for (float x = -4.0f; x <= w + 4.0f; x += 3.0f)
        {
            const auto y = y0 + slope * x + a1 * std::sin (x * f1 + ph) + a2 * std::sin (x * f2 + ph * 1.7f);
            x < -3.0f ? vein.startNewSubPath (x, y) : vein.lineTo (x, y);
        }

        g.setColour (greys[rng.next() % 3u].withAlpha (rng.range (0.08f, 0.18f)));
        g.strokePath (vein, juce::PathStrokeType (rng.range (0.5f, 1.3f), juce::PathStrokeType::curved));
    }

    g.setColour (juce::Colours::white.withAlpha (0.012f));
    // The lines run at 45 degrees, so they must start h to the left of the image to cover its
    // lower left corner.
    for (float d = -h; d < w; d += 3.0f)
        g.drawLine (d, 0.0f, d + h, h, 0.5f);
}

juce::Image renderPlate (int width, int height, float scale, int seed, int material)
{
    const auto& m = plateMaterial (material);
    // The margin is added before scaling: a 200 x 100 plate at scale 2 gives an image of 528 x 328
    // pixels.
    const auto pw = juce::roundToInt ((float) (width + 2 * margin) * scale);
    const auto ph = juce::roundToInt ((float) (height + 2 * margin) * scale);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, pw), juce::jmax (1, ph), true);

    const juce::Rectangle<float> body ((float) margin, (float) margin, (float) width, (float) height);
    const auto radius = cornerRadiusFor (width);
    juce::Path shape;
    shape.addRoundedRectangle (body, radius);

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    // Both shadows go down before the body, which covers their inner part: an even halo first,
    // then a darker one dropped by 14 pixels.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 30, {}).drawForPath (g, shape);
    juce::DropShadow (juce::Colours::black.withAlpha (0.95f), 22, { 0, 14 }).drawForPath (g, shape);

    {
        // Keeps the rectangular fills below inside the rounded corners. It ends with this block,
        // because the outline that follows straddles the edge and would lose its outer half.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shape);

        juce::ColourGradient bodyFill = juce::ColourGradient::vertical (m[0], body.getY(), m[1], body.getBottom());
        bodyFill.addColour (0.22, m[2].brighter (0.05f));
        bodyFill.addColour (0.7, m[2]);
        g.setGradientFill (bodyFill);
        g.fillRect (body);

        // The stone lives in its own image at device resolution, laid over the body.
        const auto bodyPixels = body.withPosition (0.0f, 0.0f) * scale;
        juce::Image stone (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (bodyPixels.getWidth())), juce::jmax (1, juce::roundToInt (bodyPixels.getHeight())), true);
        // The colour is overwritten by renderStoneTexture, but the alpha set here is kept; left at
        // the cleared 0, the noise would be invisible.
        stone.clear (stone.getBounds(), m[2]);
        renderStoneTexture (stone, seed, m[0], scale);
        g.setOpacity (0.55f);
        // Scaling by 1 / scale cancels the scale of the context, so one stone pixel lands on one
        // image pixel.
        g.drawImageTransformed (stone, juce::AffineTransform::scale (1.0f / scale).translated (body.getX(), body.getY()));
        g.setOpacity (1.0f);

        g.setGradientFill (juce::ColourGradient::vertical (m[3].withAlpha (0.1f), body.getY(), m[3].withAlpha (0.02f), body.getY() + body.getHeight() * 0.5f));
        g.fillRect (body);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.04f), body.getY(), juce::Colours::white.withAlpha (0.0f), body.getY() + 40.0f));
        g.fillRect (body);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.05f), body.getCentreY(), juce::Colours::black.withAlpha (0.35f), body.getBottom()));
        g.fillRect (body);

        // A broad diagonal sheen.
        juce::Path sheen;
        sheen.addRectangle (body.getX() - body.getWidth(), body.getY() - 40.0f, body.getWidth() * 3.0f, body.getHeight() * 0.45f);
        // Only the path is tilted, by about 20 degrees; the gradient set next stays vertical.
        sheen.applyTransform (juce::AffineTransform::rotation (-0.35f, body.getCentreX(), body.getCentreY()));
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.085f), body.getY(), juce::Colours::white.withAlpha (0.015f), body.getCentreY()));
        g.fillPath (sheen);

        // Bevel: light from the top left, dark towards the bottom right.
        g.setColour (m[3].withAlpha (0.16f));
        // The bevel lines stop one radius short of the corners, where the straight edges end.
        g.drawLine (body.getX() + radius, body.getY() + 1.0f, body.getRight() - radius, body.getY() + 1.0f, 1.2f);
        g.drawLine (body.getX() + 1.0f, body.getY() + radius, body.getX() + 1.0f, body.getBottom() - radius, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine (body.getX() + radius, body.getBottom() - 1.0f, body.getRight() - radius, body.getBottom() - 1.0f, 1.4f);
        g.drawLine (body.getRight() - 1.0f, body.getY() + radius, body.getRight() - 1.0f, body.getBottom() - radius, 1.2f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
    g.setColour (m[3].withAlpha (0.22f));
    g.drawLine (body.getX() + radius + 6.0f, body.getY() + 6.5f, body.getRight() - radius - 6.0f, body.getY() + 6.5f, 0.6f);

    const juce::Point<float> screws[] = { { body.getX() + 14.0f, body.getY() + 14.0f },
                                          { body.getRight() - 14.0f, body.getY() + 14.0f },
                                          { body.getRight() - 14.0f, body.getBottom() - 14.0f },
                                          { body.getX() + 14.0f, body.getBottom() - 14.0f } };

    for (int i = 0; i < 4; ++i)
        drawScrew (g, screws[i].x, screws[i].y, i, m);

    return image;
}

namespace
{
    juce::Image resampled (const juce::Image& source, float factor)
    {
        // Rounding up keeps a last partial pixel: 527 pixels at 0.5 need 264, not 263.
        juce::Image out (juce::Image::ARGB, (int) std::ceil ((float) source.getWidth() * factor), (int) std::ceil ((float) source.getHeight() * factor), true);
        juce::Graphics g (out);
        g.drawImageTransformed (source, juce::AffineTransform::scale (factor));
        return out;
    }
} // namespace

void drawPlate (juce::Graphics& g, const juce::Component* owner, juce::Rectangle<float> area, int seed, int material)
{
    const auto width = juce::roundToInt (area.getWidth()), height = juce::roundToInt (area.getHeight());

    if (width <= 0 || height <= 0)
        return;

    // The stone is rendered at no less than twice the device's pixels, once for every editor of
    // the process, and resampled where it is drawn (into a cached picture, by its owner).
    const auto scale = juce::jlimit (2.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The key must name everything renderPlate depends on, or plates that look different would
    // share one picture.
    const auto key = "plate " + juce::String (width) + "x" + juce::String (height) + " seed " + juce::String (seed) + " material " + juce::String (material) + PictureCache::scaleKey (scale);
    const auto stone = PictureCache::getInstance().get (key, [&]
                                                        { return renderPlate (width, height, scale, seed, material); });

    // Resampled on its own and then copied: a resampling that starts elsewhere in the target
    // rounds its steps differently, and the plate must look the same wherever it is drawn.
    const auto device = DevicePixels::of (g, owner);
    // The picture starts one margin up and left of the area. With the area at (41, 51), a device
    // scale of 1.25 and a zero origin, (9, 19) becomes (11.25, 23.75) and rounds to (11, 24).
    const auto corner = ((area.getPosition() - juce::Point<float> ((float) margin, (float) margin)) * device.scale + device.origin).roundToInt();
    // The factor undoes the render scale and applies that of the device: 528 pixels rendered at 2
    // become 396 at a device scale of 1.5.
    device.draw (g, resampled (stone, device.scale / scale), corner);
}

juce::Rectangle<float> plateExtent (juce::Rectangle<float> area)
{
    return area.expanded ((float) margin);
}
} // namespace tarrow::basalt
