#pragma once

#include "vise/ui/TraceCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vise
{
/** The history screen's static layer (panel, grid, scales and labels) rendered once at the device
    pixel scale, and rendered again only when the size, the scale or the gain-reduction range
    changes. It is held as the traces' backdrop: the layer, the layer under the input area's
    shading, and the reduction lane's rows of both under the reduction area's shading, so that most
    of each area is a copy rather than a blend each frame.

    Thread safety: message thread only.
*/
class ScreenBackground
{
public:
    /** The backdrop for a screen of w x h at the pixel scale, rendered first if it is out of date. */
    const TraceCanvas::Backdrop& get (int w, int h, float scale, float rangeDb);

    /** Renders the backdrop for a screen of w x h at the pixel scale. */
    static TraceCanvas::Backdrop render (int w, int h, float scale, float rangeDb);

    /** The input area's shading: a grey fading from 0.3 at 0 dB to 0.06 at the bottom. */
    static juce::ColourGradient inputShade (float h);

    /** The reduction area's shading: a pale grey fading from 0.2 at the lane's top to 0.05. */
    static juce::ColourGradient reductionShade();

    /** How many times the backdrop was rendered. */
    int getRenders() const noexcept { return renders; }

private:
    static void paintLayer (juce::Graphics& g, float w, float h, float rangeDb);
    static juce::Image shadedRows (const juce::Image& layer, juce::Range<int> rows, const juce::ColourGradient& shade, juce::AffineTransform toPixels);

    TraceCanvas::Backdrop backdrop;
    int width = 0, height = 0, scaleHundredths = 0;
    float range = 0.0f;
    int renders = 0;
};
} // namespace vise
