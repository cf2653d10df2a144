#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vise
{
/** The history screen's static layer (panel, grid, scales and labels) rendered once into an image
    at the device pixel scale, and rendered again only when the size, the scale or the
    gain-reduction range changes. A second image holds the same layer under the input area's
    shading, so filling the input area each frame is a copy rather than a gradient blend.

    Thread safety: message thread only.
*/
class ScreenBackground
{
public:
    /** Draws the cached layer over (0, 0, w, h), rendering it first if it is out of date. */
    void draw (juce::Graphics& g, int w, int h, float rangeDb);

    /** Fills the area with the layer as it looks under the input shading (after draw). */
    void fillShaded (juce::Graphics& g, const juce::Path& area) const;

    /** Renders the layer for a screen of w x h at the pixel scale. */
    static juce::Image render (int w, int h, float scale, float rangeDb);

    /** The input area's shading: a grey fading from 0.3 at 0 dB to 0.06 at the bottom. */
    static juce::ColourGradient inputShade (float h);

    /** How many times the layer was rendered. */
    int getRenders() const noexcept { return renders; }

private:
    static void paintLayer (juce::Graphics& g, float w, float h, float rangeDb);

    juce::Image image, shaded;
    int width = 0, height = 0, scaleHundredths = 0;
    float range = 0.0f;
    int renders = 0;
};
} // namespace vise
