#pragma once

#include "tarrow/ui/DevicePixels.h"

namespace tarrow
{
/** A drawing kept as an image at device pixels and copied from it again while its key and the
    device's pixels stay the same: text, shapes and gradients that change a few times a second, or
    never, cost one copy per frame and are never resampled.

    The key must name everything the drawing depends on. Thread safety: none (message thread).
*/
class CachedDrawing
{
public:
    /** Draws area (in g's units, the owner's coordinates) with paint, or copies the kept image if
        the key and the device's pixels match. */
    template <typename Paint>
    void draw (juce::Graphics& g, const juce::Component* owner, juce::Rectangle<float> area, const juce::String& key, Paint&& paint)
    {
        const auto device = DevicePixels::of (g, owner);
        const auto pixels = device.cover (area);

        if (pixels.isEmpty())
            return;

        if (key != drawnKey || ! device.matches (drawnDevice) || area != drawnArea || ! image.isValid())
        {
            image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics ig (image);
            ig.addTransform (device.toImage (pixels.getPosition()));
            paint (ig);
            drawnKey = key;
            drawnDevice = device;
            drawnArea = area;
            ++renders;
        }

        device.draw (g, image, pixels.getPosition());
    }

    /** How many times the drawing was painted rather than copied. */
    int getRenders() const noexcept { return renders; }

    /** The next draw paints again. */
    void forget() { image = {}; }

private:
    juce::Image image;
    juce::String drawnKey;
    DevicePixels drawnDevice;
    juce::Rectangle<float> drawnArea;
    int renders = 0;
};
} // namespace tarrow
