#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vise
{
/** The history screen's static layer (panel, grid, scales and labels) rendered once into an image
    at the device pixel scale, and rendered again only when the size, the scale or the
    gain-reduction range changes. A second image holds the same layer under the input area's
    shading, so most of the input area is a copy rather than a blend each frame.

    Thread safety: message thread only.
*/
class ScreenBackground
{
public:
    /** The layer for a screen of w x h at the pixel scale, rendered first if it is out of date. */
    const juce::Image& get (int w, int h, float scale, float rangeDb);

    /** The layer, and the layer under the input shading, as last rendered by get(). */
    const juce::Image& getPlain() const noexcept { return image; }
    const juce::Image& getShaded() const noexcept { return shaded; }

    /** Renders the layer for a screen of w x h at the pixel scale. */
    static juce::Image render (int w, int h, float scale, float rangeDb);

    /** The input area's shading: a grey fading from 0.3 at 0 dB to 0.06 at the bottom. */
    static juce::ColourGradient inputShade (float h);

    /** How many times the layer was rendered. */
    int getRenders() const noexcept { return renders; }

private:
    static void paintLayer (juce::Graphics& g, float w, float h, float rangeDb);
    static juce::Image shadedCopy (const juce::Image& layer, const juce::ColourGradient& shade, int w, int h);

    juce::Image image, shaded;
    int width = 0, height = 0, scaleHundredths = 0;
    float range = 0.0f;
    int renders = 0;
};
} // namespace vise
