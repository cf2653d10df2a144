#pragma once

#include "vise/ui/ScreenBackground.h"
#include "vise/ui/ScreenGeometry.h"
#include "vise/ui/ScreenHistory.h"
#include "vise/ui/TraceCanvas.h"
#include "vise/ui/TracePoints.h"

#include <memory>

namespace vise
{
/** The history screen's picture under its threshold line and readouts: the background, the
    traces' points and the canvas they are drawn on, at device pixels. The frame callback and
    paint both bring it up to date the same way and then let the window copy it.

    Thread safety: message thread only.
*/
class ScreenFrame
{
public:
    ScreenFrame();
    ~ScreenFrame();

    /** The history moved: the next update draws the traces again. */
    void historyMoved() noexcept { tracesCurrent = false; }

    /** Brings the frame within region (screen units) up to date for the history and the screen's
        geometry at the device scale (device pixels per unit; 0 = the scale last updated at), and
        returns the screen areas whose pixels changed. Before the first scale is known, or when
        the background is made anew, that is the whole screen. */
    juce::RectangleList<int> update (const ScreenHistory& history, const ScreenGeometry& geo, float scale, juce::Rectangle<int> region);

    /** Draws the frame over the screen (0, 0, w, h) in g's units. */
    void draw (juce::Graphics& g, const ScreenGeometry& geo) const { canvas.drawFrame (g, geo.w, geo.h); }

    /** How many times the background was rendered. */
    int getBackgroundRenders() const noexcept { return background.getRenders(); }

private:
    void buildTraces (const ScreenHistory& history, const ScreenGeometry& geo, const juce::AffineTransform& toFrame);
    void drawTraces (const ScreenGeometry& geo, const juce::AffineTransform& toFrame, const TraceCanvas::Backdrop& backdrop);

    ScreenBackground background;
    TracePoints inputPoints, outputPoints, reductionPoints; // in frame pixels
    TraceCanvas canvas;
    struct Brushes;
    std::unique_ptr<Brushes> brushes;
    float lastScale = 0.0f;
    int tracesBackdropRenders = -1; // the backdrop the canvas's traces were laid on
    bool tracesCurrent = false; // the canvas holds the whole frame for the history as it is now
};
} // namespace vise
