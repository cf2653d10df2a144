#include "tarrow/ui/ShadowCache.h"

namespace tarrow
{
// Draws blurred drop shadows from rendered images shared through one lazily made cache, so a
// shadow is blurred once and then blitted. drawCachedShadow builds a text key from the name,
// geometry and shadow settings, asks find for it, and on a miss renders the image and hands it to
// store. The drawing position stays out of the key except for its fraction of a pixel.
ShadowCache* ShadowCache::instance = nullptr;

ShadowCache::~ShadowCache()
{
    // Lets a later getInstance make a new cache instead of returning the deleted one.
    instance = nullptr;
}

ShadowCache& ShadowCache::getInstance()
{
    if (instance == nullptr)
        instance = new ShadowCache();

    return *instance;
}

const juce::Image* ShadowCache::find (const juce::String& key) const
{
    const auto it = images.find (key);
    return it != images.end() ? &it->second : nullptr;
}

const juce::Image& ShadowCache::store (const juce::String& key, juce::Image image)
{
    // A full cache is emptied whole, so no pointer or reference from an earlier find or store may
    // be kept across this call.
    if (images.size() >= capacity)
        images.clear();

    ++numRendered;
    return images[key] = std::move (image);
}

void drawCachedShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name)
{
    const auto bounds = path.getBounds();

    if (bounds.isEmpty())
        return;

    // The fraction in quarter pixels: 10.3 gives 1. Taking floor keeps it positive for negative
    // positions too.
    const auto quarter = [] (float v)
    { return juce::roundToInt ((v - std::floor (v)) * 4.0f); };
    // The path's shape is not in the key, so different shapes with matching bounds need different
    // names.
    const auto key = name + ":" + juce::String (juce::roundToInt (bounds.getWidth() * 4.0f)) + "x"
                     + juce::String (juce::roundToInt (bounds.getHeight() * 4.0f)) + ":"
                     + juce::String (quarter (bounds.getX())) + "," + juce::String (quarter (bounds.getY())) + ":"
                     + colour.toString() + ":" + juce::String (radius) + ":" + juce::String (offset.x) + ","
                     + juce::String (offset.y);

    const auto origin = juce::Point<int> ((int) std::floor (bounds.getX()), (int) std::floor (bounds.getY()));
    const auto pad = radius + 2;

    auto& cache = ShadowCache::getInstance();
    const auto* image = cache.find (key);

    if (image == nullptr)
    {
        const auto w = (int) std::ceil (bounds.getWidth()) + 2 * pad + std::abs (offset.x) + 2;
        const auto h = (int) std::ceil (bounds.getHeight()) + 2 * pad + std::abs (offset.y) + 2;
        juce::Image rendered (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics ig (rendered);
            // A negative offset throws the shadow left or up, so the shape moves over to make
            // room. With x 10.25, radius 8 and offset -3, pad is 10 and the shape lands at 13.25;
            // drawing the image at -3 puts it back at 10.25.
            const auto shift = juce::Point<float> ((float) (pad - origin.x + juce::jmax (0, -offset.x)),
                                                   (float) (pad - origin.y + juce::jmax (0, -offset.y)));
            auto shifted = path;
            shifted.applyTransform (juce::AffineTransform::translation (shift));
            juce::DropShadow (colour, radius, offset).drawForPath (ig, shifted);
        }
        image = &cache.store (key, std::move (rendered));
    }

    g.drawImageAt (*image, origin.x - pad - juce::jmax (0, -offset.x), origin.y - pad - juce::jmax (0, -offset.y));
}
} // namespace tarrow
