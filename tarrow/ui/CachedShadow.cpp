/*
 * Renders a path's shadow into a picture at device pixels and draws it back through the inverse
 * scale, so that later calls with an equal key can reuse it. The key holds the shape's size and
 * sub-pixel position, not its outline, so name has to differ between shapes that could share a
 * size.
 */
#include "tarrow/ui/CachedShadow.h"

#include "tarrow/ui/PictureCache.h"

namespace tarrow
{
namespace
{
    constexpr float minimumScale = 0.25f;
    constexpr float quarters = 4.0f; // the shape's position is kept to a quarter of a device pixel
} // namespace

void drawCachedShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name)
{
    const auto scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), minimumScale);
    const auto bounds = path.getBounds() * scale; // device pixels

    if (bounds.isEmpty())
        return;

    // JUCE's shadow blurs `radius` times with three taps: its spread grows with the root of the
    // radius, so a shadow s times larger takes s squared as many passes.
    const auto deviceRadius = juce::jmax (1, juce::roundToInt ((float) radius * scale * scale));
    // The offset is a plain distance and grows with the scale itself: at scale 2 an offset of 3
    // becomes 6, while a radius of 8 becomes 32.
    const auto deviceOffset = (offset.toFloat() * scale).roundToInt();
    // Yields 0 to 4: 10.9 gives 4, not 0, because the picture is placed from the floor, 10, and
    // the shape starts almost a pixel in.
    const auto quarter = [] (float v)
    { return juce::roundToInt ((v - std::floor (v)) * quarters); };
    const auto key = "shadow " + name + ":" + juce::String (juce::roundToInt (bounds.getWidth() * quarters)) + "x"
                     + juce::String (juce::roundToInt (bounds.getHeight() * quarters)) + ":"
                     + juce::String (quarter (bounds.getX())) + "," + juce::String (quarter (bounds.getY())) + ":"
                     + colour.toString() + ":" + juce::String (deviceRadius) + ":" + juce::String (deviceOffset.x) + ","
                     + juce::String (deviceOffset.y);

    const auto origin = juce::Point<int> ((int) std::floor (bounds.getX()), (int) std::floor (bounds.getY()));
    const auto pad = deviceRadius + 2;
    // Room for a shadow thrown left or up: an offset of -3 shifts the shape 3 pixels right in the
    // picture, and corner takes them off again.
    const auto lead = juce::Point<int> (juce::jmax (0, -deviceOffset.x), juce::jmax (0, -deviceOffset.y));

    const auto image = PictureCache::getInstance().get (key, [&]
                                                        {
        const auto w = (int) std::ceil (bounds.getWidth()) + 2 * pad + std::abs (deviceOffset.x) + 2;
        const auto h = (int) std::ceil (bounds.getHeight()) + 2 * pad + std::abs (deviceOffset.y) + 2;
        juce::Image rendered (juce::Image::ARGB, w, h, true);
        juce::Graphics ig (rendered);
        auto shifted = path;
        shifted.applyTransform (juce::AffineTransform::scale (scale).translated ((lead + juce::Point<int> (pad, pad) - origin).toFloat()));
        juce::DropShadow (colour, deviceRadius, deviceOffset).drawForPath (ig, shifted);
        return rendered; });

    const auto corner = (origin - juce::Point<int> (pad, pad) - lead).toFloat();
    g.drawImageTransformed (image, juce::AffineTransform::translation (corner).scaled (1.0f / scale));
}
} // namespace tarrow
