/*
 * Keeps the traces drawn in a canvas at device pixels and tells the caller which screen areas to
 * repaint. update() fetches the backdrop, returns early if the canvas is current, and otherwise
 * turns the history into points, has the canvas redraw the region and maps the changed pixels back
 * to screen units. The early return rests on tracesCurrent, which historyMoved() clears, and on
 * the backdrop's render count.
 */
#include "vise/ui/ScreenFrame.h"

#include "vise/ui/ScreenDrawing.h"

namespace vise
{
namespace
{
    constexpr int changedRectWidth = 16; // screen units: few rectangles, little over-painting

    /** From the screen's units to the pixels of a frame made for it. */
    juce::AffineTransform toFrame (const ScreenGeometry& geo, const juce::Image& frame)
    {
        return juce::AffineTransform::scale ((float) frame.getWidth() / geo.w, (float) frame.getHeight() / geo.h);
    }
} // namespace

/** The traces' brushes at one size of the frame's pixels. */
struct ScreenFrame::Brushes
{
    explicit Brushes (float framePixel)
        : pixel (framePixel),
          input ({ { 1.0f * pixel, screendraw::pearl.withAlpha (0.28f) } }),
          output ({ { 1.3f * pixel, screendraw::pearl.withAlpha (0.75f) } }),
          reduction (screendraw::glowingLine (2.0f, pixel))
    {
    }

    // Must stay declared before the brushes: members are initialised in this order, and the
    // brushes' initialisers read it.
    const float pixel;
    const TraceCanvas::Brush input, output, reduction;
};

// Defined here, where Brushes is complete, because the unique_ptr member needs the full type to
// delete it.
ScreenFrame::ScreenFrame() = default;
ScreenFrame::~ScreenFrame() = default;

juce::RectangleList<int> ScreenFrame::update (const ScreenHistory& history, const ScreenGeometry& geo, float scale, juce::Rectangle<int> region)
{
    const juce::Rectangle<int> whole (juce::roundToInt (geo.w), juce::roundToInt (geo.h));

    if (scale > 0.0f)
        lastScale = scale;

    if (lastScale <= 0.0f || whole.isEmpty())
        return whole;

    const auto& backdrop = background.get (whole.getWidth(), whole.getHeight(), lastScale, geo.rangeDb);
    const auto& plain = backdrop.plain;
    // The count starts at -1, so the first update always takes this as a new backdrop.
    const auto newBackdrop = background.getRenders() != tracesBackdropRenders || ! canvas.holds (plain.getBounds());

    if (tracesCurrent && ! newBackdrop)
        return {};

    const auto pixels = toFrame (geo, plain);
    // Rounded outwards with a pixel to spare, so traces at the region's edge are redrawn in full.
    const auto frameRegion = region.toFloat().transformedBy (pixels).getSmallestIntegerContainer().expanded (1);
    buildTraces (history, geo, pixels);
    canvas.update (plain.getBounds(), frameRegion, [&]
                   { drawTraces (geo, pixels, backdrop); });

    // Only a frame drawn whole stands for the history: a part leaves the rest as it was.
    tracesCurrent = frameRegion.contains (plain.getBounds());
    tracesBackdropRenders = background.getRenders();

    if (newBackdrop)
        return whole;

    const auto toScreen = pixels.inverted();
    juce::RectangleList<int> changed;
    // Rounding outwards and adding a unit keeps partly covered screen units in: at 1.5 pixels per
    // unit, a left edge at pixel 151 is 100.67, which becomes 100 and then 99.
    for (const auto& r : canvas.changedArea (juce::roundToInt (changedRectWidth * pixels.mat00)))
        changed.addWithoutMerging (r.toFloat().transformedBy (toScreen).getSmallestIntegerContainer().expanded (1).getIntersection (whole));
    return changed;
}

// Makes 721 points per trace, oldest first, placed by their distance from the playhead. The plot
// is 719 spacings wide, so the extra points fill it at any fraction of the lag. With a lag of 2.4,
// the newest point would lie 0.4 spacings past the right edge and the oldest 719.6 back from it;
// both are held at the plot's edges.
void ScreenFrame::buildTraces (const ScreenHistory& history, const ScreenGeometry& geo, const juce::AffineTransform& pixels)
{
    const auto lag = history.lag();
    const auto m = (int) std::floor (lag);
    const auto s = geo.spacing();
    const auto right = geo.plotRight(), left = ScreenGeometry::plotLeft;

    for (auto* points : { &inputPoints, &outputPoints, &reductionPoints })
        points->clear();

    for (int i = 0; i <= ScreenHistory::historyPoints; ++i)
    {
        const auto o = m + ScreenHistory::historyPoints - i;
        const auto& r = history.recordBack (o);
        const auto x = juce::jlimit (left, right, right - (float) ((double) o - lag) * s);
        inputPoints.add (juce::Point<float> (x, geo.levelY (r.inputDb)).transformedBy (pixels));
        outputPoints.add (juce::Point<float> (x, geo.levelY (r.outputDb)).transformedBy (pixels));
        reductionPoints.add (juce::Point<float> (x, geo.reductionY (r.gainReductionDb)).transformedBy (pixels));
    }
}

void ScreenFrame::drawTraces (const ScreenGeometry& geo, const juce::AffineTransform& pixels, const TraceCanvas::Backdrop& backdrop)
{
    // The two axes can differ slightly through the rounding of the image size, so this takes their
    // geometric mean.
    const auto pixel = std::sqrt (std::abs (pixels.getDeterminant())); // frame pixels per unit

    if (brushes == nullptr || brushes->pixel != pixel)
        brushes = std::make_unique<Brushes> (pixel);

    // The areas go down before the strokes, which would otherwise be covered; the reduction trace
    // is stroked last and lies over the other two.
    canvas.lay (inputPoints.get(), geo.h * pixels.mat11, reductionPoints.get(), ScreenGeometry::laneTop * pixels.mat11, backdrop);
    canvas.stroke (inputPoints.get(), brushes->input);
    canvas.stroke (outputPoints.get(), brushes->output);
    canvas.stroke (reductionPoints.get(), brushes->reduction);
}
} // namespace vise
