#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vise
{
/** A drawing kept as an image at device pixels and drawn from it again while its key and the
    device's pixel scale stay the same: text and shapes that change a few times a second cost a
    copy on the frames between.

    The key must name everything the drawing depends on. Thread safety: none (message thread).
*/
class CachedDrawing
{
public:
    /** Draws area (in g's units) with paint, or with the kept image if key and scale match. */
    template <typename Paint>
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& key, Paint&& paint)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto pixels = area.transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();

        if (pixels.isEmpty())
            return;

        if (key != drawnKey || scale != drawnScale || pixels != drawnPixels || ! image.isValid())
        {
            image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
            paint (ig);
            drawnKey = key;
            drawnScale = scale;
            drawnPixels = pixels;
            ++renders;
        }

        g.drawImageTransformed (image, juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY()).scaled (1.0f / scale));
    }

    /** How many times the drawing was painted rather than copied. */
    int getRenders() const noexcept { return renders; }

private:
    juce::Image image;
    juce::String drawnKey;
    float drawnScale = 0.0f;
    juce::Rectangle<int> drawnPixels;
    int renders = 0;
};
} // namespace vise
