#pragma once

#include "tarrow/ui/DevicePixels.h"
#include "tarrow/ui/PictureCache.h"

namespace tarrow
{
/** A drawing kept in the picture cache at device pixels and copied from it again while its key
    and the device's pixels stay the same: text, shapes and gradients that change a few times a
    second, or never, cost one copy per frame and are never resampled. It holds one picture at a
    time: a new key lets the last one go.

    The key must name everything the drawing depends on (its area and the device are added).
    Thread safety: none (message thread).
*/
class CachedDrawing
{
public:
    ~CachedDrawing() { PictureCache::forget (drawnName); }

    /** Draws area (in g's units, the owner's coordinates) with paint, or copies the kept picture
        if the key and the device's pixels match. */
    template <typename Paint>
    void draw (juce::Graphics& g, const juce::Component* owner, juce::Rectangle<float> area, const juce::String& key, Paint&& paint)
    {
        const auto device = DevicePixels::of (g, owner);
        const auto pixels = device.cover (area);

        if (pixels.isEmpty())
            return;

        // The picture's name is made again only when what it is made of changes: most frames
        // copy the same pictures, and formatting the name would cost more than the look-up.
        if (key != drawnKey || area != drawnArea || device.scale != drawnDevice.scale || device.origin != drawnDevice.origin || drawnName.isEmpty())
        {
            const auto name = key + " in " + area.toString() + " " + device.key();
            if (name != drawnName)
                PictureCache::forget (drawnName);
            drawnName = name;
            drawnKey = key;
            drawnArea = area;
            drawnDevice = device;
        }

        const auto& name = drawnName;

        const auto image = PictureCache::getInstance().get (name, [&]
                                                            {
                                          juce::Image made (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
                                          juce::Graphics ig (made);
                                          ig.addTransform (device.toImage (pixels.getPosition()));
                                          paint (ig);
                                          ++renders;
                                          return made; });

        device.draw (g, image, pixels.getPosition());
    }

    /** How many times the drawing was painted rather than copied. */
    int getRenders() const noexcept { return renders; }

private:
    juce::String drawnName, drawnKey;
    juce::Rectangle<float> drawnArea;
    DevicePixels drawnDevice;
    int renders = 0;
};
} // namespace tarrow
