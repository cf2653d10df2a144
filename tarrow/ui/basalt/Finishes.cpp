/*
 * Paints a glass box, a key and a dial by stacking fills from back to front, so the order of the
 * drawing calls is the order of depth. Geometry, material and control state all arrive as
 * arguments, and blurred shadows go through drawCachedShadow. Clips are set inside scoped saves,
 * which gives the caller its own clip back afterwards.
 */
#include "tarrow/ui/basalt/Finishes.h"

#include "tarrow/ui/CachedShadow.h"
#include "tarrow/ui/Shapes.h"

namespace tarrow::basalt
{
namespace
{
    juce::Path roundedRect (juce::Rectangle<float> r, float radius)
    {
        juce::Path p;
        p.addRoundedRectangle (r, radius);
        return p;
    }

    float deviceScale (juce::Graphics& g, float minimum)
    {
        // The floor keeps the result above zero, since the dial divides by it when it snaps to
        // device pixels.
        return juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), minimum);
    }
} // namespace

void drawGlassBox (juce::Graphics& g, juce::Rectangle<float> r, const Material& m)
{
    if (r.isEmpty())
        return;

    // One pixel larger than the box and drawn first, so that just its edge stays visible as the
    // rim.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (r.expanded (1.0f), 3.5f);

    g.setGradientFill (juce::ColourGradient::vertical (m[12], r.getY(), m[13], r.getBottom()));
    g.fillRoundedRectangle (r, 2.5f);

    {
        juce::Graphics::ScopedSaveState save (g);
        // Holds the shadow and the glare to the rounded shape; without it both would spill over
        // the rim.
        g.reduceClipRegion (roundedRect (r, 2.5f));

        // A frame around the box casts its shadow inwards, along the top.
        juce::Path frame;
        frame.addRectangle (r.expanded (12.0f));
        frame.addRoundedRectangle (r, 3.0f);
        // Even-odd filling turns the rounded rectangle into a hole in the larger one. The frame
        // reaches 12 px out, so its outer edge stays well away from the box with a shadow radius
        // of 6.
        frame.setUsingNonZeroWinding (false);
        drawCachedShadow (g, frame, juce::Colours::black.withAlpha (0.9f), 6, { 0, 2 }, "glass");

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), r.getTopLeft(), juce::Colours::transparentWhite, r.getTopLeft() + juce::Point<float> (r.getWidth() * 0.4f, r.getHeight() * 0.4f), false));
        g.fillRect (r);
    }

    // Drawn once the clip is restored, because the line lies 1.2 px below the box.
    g.setColour (m[3].withAlpha (0.22f));
    g.drawLine (r.getX() + 3.0f, r.getBottom() + 1.2f, r.getRight() - 3.0f, r.getBottom() + 1.2f, 0.7f);
}

void drawPearlKey (juce::Graphics& g, juce::Rectangle<float> r, const juce::Path& icon, bool lit, float down)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // A lit key casts half the shadow strength of an unlit one, which makes it look closer to the
    // surface.
    drawCachedShadow (g, roundedRect ({ x + 1.5f, y + 3.0f, w, h }, 0.0f), juce::Colours::black.withAlpha (lit ? 0.4f : 0.8f), 3, {}, "key");

    g.setColour (juce::Colour (0xFF0B0B0D));
    g.fillRect (juce::Rectangle<float> (x - 1.5f, y - 1.5f, w + 3.0f, h + 3.0f));

    // The lit face moves down and right inside the dark socket and loses 1 px each way: a 20 x 20
    // key at the origin gets a 19 x 19 face at (0.5, 1.3). The socket keeps its size.
    const auto face = lit ? juce::Rectangle<float> (x + 0.5f, y + 1.3f, w - 1.0f, h - 1.0f) : r;
    const auto top = lit ? juce::Colour (0xFFD0D0D6) : juce::Colours::white;
    // The press amount touches just this middle stop, so the two corner colours stay put while the
    // key is held.
    const auto mid = (lit ? juce::Colour (0xFFC4C4CA) : juce::Colour (0xFFE8E8EC)).brighter (0.08f * down);
    const auto bottom = lit ? juce::Colour (0xFF8A8A92) : juce::Colour (0xFFA6A6AE);

    juce::ColourGradient gradient (top, face.getTopLeft(), bottom, face.getBottomRight(), false);
    gradient.addColour (0.5, mid);
    g.setGradientFill (gradient);
    g.fillRect (face);

    // Half a pixel inwards keeps the 1 px edge lines wholly on the face: light on the left and
    // top, dark on the right and bottom.
    const auto inner = face.reduced (0.5f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.4f : 0.9f));
    g.drawLine (inner.getX(), inner.getBottom(), inner.getX(), inner.getY(), 1.0f);
    g.drawLine (inner.getX(), inner.getY(), inner.getRight(), inner.getY(), 1.0f);
    g.setColour (juce::Colour (60, 60, 70).withAlpha (0.6f));
    g.drawLine (inner.getRight(), inner.getY(), inner.getRight(), inner.getBottom(), 1.0f);
    g.drawLine (inner.getX(), inner.getBottom(), inner.getRight(), inner.getBottom(), 1.0f);

    // The margin comes from the key's full width, but it is taken from the face, so the icon
    // travels with the face when the key is lit.
    drawIcon (g, icon, face.reduced (0.17f * w), juce::Colour (0xFF141416), 2.0f);
}

void drawCeramicDial (juce::Graphics& g, juce::Point<float> centre, float radius, float value, bool ticks, float hover)
{
    const auto s = deviceScale (g, 0.5f);
    // Centre and radius are rounded in device pixels and scaled back, which keeps the rim steady:
    // at scale 2, 10.3 becomes 20.6, then 21, then 10.5. The radius stays at one device pixel or
    // more.
    const auto cx = std::round (centre.x * s) / s, cy = std::round (centre.y * s) / s;
    const auto r = juce::jmax (std::round (radius * s) / s, 1.0f / s);
    // Values outside 0..1 are clamped, then spread over 270 degrees with straight up in the
    // middle: 0 gives -135, 0.5 gives 0 and 1 gives 135.
    const auto angle = juce::degreesToRadians (juce::jlimit (0.0f, 1.0f, value) * 270.0f - 135.0f);
    const auto depth = juce::jmax (0.16f * r, 3.0f);

    if (ticks)
    {
        for (int i = 0; i < 11; ++i)
        {
            // Eleven ticks 27 degrees apart span the same 270 degrees as the pointer, so tick 5
            // stands at value 0.5.
            const auto a = juce::degreesToRadians (-135.0f + 27.0f * (float) i);
            const bool major = i == 0 || i == 5 || i == 10;
            const auto d = major ? 3.6f : 2.2f;
            const auto px = cx + 1.37f * r * std::sin (a);
            // Half the depth is added because the ring is centred on the whole body, not on the
            // raised top disc.
            const auto py = cy + depth * 0.5f - 1.37f * r * std::cos (a);
            g.setColour (juce::Colour (0xFFEEEEF2).withAlpha (major ? 0.85f : 0.38f));
            g.fillEllipse (px - d * 0.5f, py - d * 0.5f, d, d);
        }
    }

    juce::Path cast;
    cast.addEllipse (cx + 0.22f * r - 1.05f * r, cy + 0.42f * r + depth - 0.95f * r, 2.1f * r, 1.9f * r);
    drawCachedShadow (g, cast, juce::Colours::black.withAlpha (0.7f), juce::jmax (juce::roundToInt (0.4f * r), 2), {}, "knob");

    const float contactAlpha[] = { 0.22f, 0.32f, 0.55f };
    const float contactGrow[] = { 3.6f, 2.0f, 0.6f };

    for (int i = 0; i < 3; ++i)
    {
        // From the first disc to the last they get smaller, darker and lower, which builds a soft
        // contact edge without a blur.
        const auto d = 2.0f * r + contactGrow[i];
        g.setColour (juce::Colours::black.withAlpha (contactAlpha[i]));
        g.fillEllipse (cx - d * 0.5f, cy + depth * (0.6f + 0.2f * (float) i) - d * 0.5f, d, d);
    }

    juce::Path side;
    side.addEllipse (cx - r, cy - r + depth, 2.0f * r, 2.0f * r);
    side.addRectangle (cx - r, cy, 2.0f * r, depth);
    // The side is the lowered disc joined to a rectangle; even-odd filling would leave a gap where
    // the two overlap.
    side.setUsingNonZeroWinding (true);
    juce::ColourGradient sideFill (juce::Colour (0xFFD8D8DC), { cx - r, cy }, juce::Colour (0xFF3E3E44), { cx + r, cy }, false);
    sideFill.addColour (0.3, juce::Colour (0xFFA4A4AA));
    sideFill.addColour (0.75, juce::Colour (0xFF5E5E64));
    g.setGradientFill (sideFill);
    g.fillPath (side);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (10, 10, 14).withAlpha (0.0f), cy, juce::Colour (10, 10, 14).withAlpha (0.45f), cy + r + depth));
    g.fillPath (side);

    juce::Path topDisc;
    topDisc.addEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    juce::ColourGradient topFill (juce::Colour (0xFFFBFBFC), { cx - 0.35f * r, cy - 0.4f * r }, juce::Colour (0xFFC2C2C8), { cx - 0.35f * r + 0.7f * r * 1.4f, cy - 0.4f * r + 0.7f * r * 1.4f }, true);
    topFill.addColour (0.6, juce::Colour (0xFFE4E4E8));
    g.setGradientFill (topFill);
    g.fillPath (topDisc);

    // Zero degrees points up and y grows downwards, hence the minus on the cosine. At angle 0 the
    // direction is (0, -1) and the normal (1, 0).
    const auto dir = juce::Point<float> (std::sin (angle), -std::cos (angle));
    const auto normal = juce::Point<float> (-dir.y, dir.x);
    const auto half = 0.36f * r;

    {
        juce::Graphics::ScopedSaveState save (g);
        // The channel runs 1.2 radii each way, past the rim, and this clip trims its ends to the
        // disc's curve.
        g.reduceClipRegion (topDisc);

        const auto a = juce::Point<float> (cx, cy) - dir * (r * 1.2f);
        const auto b = juce::Point<float> (cx, cy) + dir * (r * 1.2f);
        juce::Path band;
        band.startNewSubPath (a + normal * half);
        band.lineTo (b + normal * half);
        band.lineTo (b - normal * half);
        band.lineTo (a - normal * half);
        band.closeSubPath();

        // Each pass fades out over a quarter radius beyond its edge of the channel. It has to come
        // before the band, which covers the shade lying inside the channel.
        for (auto sign : { 1.0f, -1.0f })
        {
            const auto edge = juce::Point<float> (cx, cy) + normal * (half * sign);
            g.setGradientFill (juce::ColourGradient (juce::Colour (54, 54, 64).withAlpha (0.28f), edge, juce::Colour (54, 54, 64).withAlpha (0.0f), edge + normal * (0.25f * r * sign), false));
            g.fillPath (topDisc);
        }

        juce::ColourGradient channel (juce::Colours::white, juce::Point<float> (cx, cy) + normal * half, juce::Colour (0xFFD2D4DA), juce::Point<float> (cx, cy) - normal * half, false);
        channel.addColour (0.25, juce::Colour (0xFFF1F1F4));
        channel.addColour (0.5, juce::Colour (0xFFC6C6CC));
        channel.addColour (0.75, juce::Colour (0xFFD9D9DF));
        g.setGradientFill (channel);
        g.fillPath (band);
        g.setColour (juce::Colour (36, 36, 44).withAlpha (0.45f));
        g.strokePath (band, juce::PathStrokeType (1.2f));

        g.setColour (juce::Colours::white.withAlpha (0.7f));
        for (auto sign : { 1.0f, -1.0f })
        {
            const auto off = normal * ((half + 1.0f) * sign);
            g.drawLine ({ a + off, b + off }, 1.0f);
        }
    }

    g.setColour (juce::Colour (40, 40, 48).withAlpha (juce::jlimit (0.0f, 1.0f, 0.45f + 0.15f * hover)));
    g.drawEllipse (cx - r + 0.5f, cy - r + 0.5f, 2.0f * r - 1.0f, 2.0f * r - 1.0f, 1.0f);

    const auto p1 = juce::Point<float> (cx, cy) + dir * (0.14f * r);
    // The tip stops 2.6 px short of the rim, whatever the radius.
    const auto p2 = juce::Point<float> (cx, cy) + dir * (r - 2.6f);
    const auto thick = juce::jmax (0.11f * r, 2.4f);
    juce::Path line;
    line.startNewSubPath (p1);
    line.lineTo (p2);
    // A faint stroke, 0.7 px wider on each side, goes under the pointer to soften its edge.
    g.setColour (juce::Colour (20, 20, 26).withAlpha (0.25f));
    g.strokePath (line, juce::PathStrokeType (thick + 1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xFF0C0C0E));
    g.strokePath (line, juce::PathStrokeType (thick, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    const auto side2 = normal * (thick * 0.5f + 0.5f);
    g.drawLine ({ p1 - side2, p2 - side2 }, 0.7f);
}
} // namespace tarrow::basalt
