#include "tarrow/ui/DevicePixels.h"

#include "tarrow/ui/OpaqueCopy.h"
#include "tarrow/ui/PictureCache.h"

namespace tarrow
{
namespace
{
    constexpr float minimumScale = 0.25f;
    constexpr float samePhase = 1.0f / 64.0f; // device pixels

    juce::Point<float> fraction (juce::Point<float> p) { return { p.x - std::floor (p.x), p.y - std::floor (p.y) }; }
} // namespace

DevicePixels DevicePixels::of (juce::Graphics& g, const juce::Component* owner)
{
    DevicePixels d;
    d.scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), minimumScale);

    if (auto* top = owner != nullptr ? owner->getTopLevelComponent() : nullptr; top != nullptr && top != owner)
    {
        // The window paints its top-level component at whole device pixels; the owner's origin
        // carries whatever fraction the transforms between them give it.
        const auto zero = top->getLocalPoint (owner, juce::Point<float>());
        const auto unit = top->getLocalPoint (owner, juce::Point<float> (1.0f, 0.0f));
        const auto ownerScale = zero.getDistanceFrom (unit);
        if (ownerScale > 0.0f)
            d.origin = fraction (zero * (d.scale / ownerScale));
    }

    return d;
}

juce::Rectangle<int> DevicePixels::cover (juce::Rectangle<float> local) const
{
    return (local * scale + origin).getSmallestIntegerContainer();
}

juce::AffineTransform DevicePixels::toImage (juce::Point<int> corner) const
{
    return juce::AffineTransform::scale (scale).translated (origin - corner.toFloat());
}

void DevicePixels::draw (juce::Graphics& g, const juce::Image& image, juce::Point<int> corner) const
{
    // The transform is a whole-pixel move by construction; float rounding must not make JUCE
    // resample it, which it does below an eighth of a pixel off unless told to take the nearest.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    drawPicture (g, image, juce::AffineTransform::translation (corner.toFloat() - origin).scaled (1.0f / scale));
}

juce::Point<float> DevicePixels::snap (juce::Point<float> p) const
{
    const auto device = p * scale + origin;
    return (juce::Point<float> (std::round (device.x), std::round (device.y)) - origin) / scale;
}

juce::String DevicePixels::key() const
{
    const auto phase = [] (float v)
    { return juce::String (juce::roundToInt (v / samePhase)); };
    return PictureCache::scaleKey (scale) + "+" + phase (origin.x) + "," + phase (origin.y);
}
} // namespace tarrow
