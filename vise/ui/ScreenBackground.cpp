/*
 * Paints the history screen's unmoving layer into images at pixel size and keeps them until an
 * input changes. get() compares its arguments with those of the last render and calls render() on
 * a mismatch. render() paints the plain layer in screen units, then shadedRows() derives the
 * shaded images from it, the input-shaded one before the lane's copy of it.
 */
#include "vise/ui/ScreenBackground.h"

#include "tarrow/ui/HugePageImage.h"

#include "vise/ui/ScreenDrawing.h"
#include "vise/ui/ScreenGeometry.h"
#include "vise/ui/ScreenText.h"

namespace vise
{
using namespace screendraw;

const TraceCanvas::Backdrop& ScreenBackground::get (int w, int h, float scale, float rangeDb)
{
    // Compared in hundredths, so scales of 1.5 and 1.504 count as the same and cause no new
    // render.
    const auto hundredths = juce::roundToInt (juce::jmax (scale, 0.01f) * 100.0f);

    // An empty size falls through and returns the backdrop as it stands, which has no valid image
    // before the first render.
    if (w > 0 && h > 0 && (w != width || h != height || hundredths != scaleHundredths || rangeDb != range || ! backdrop.plain.isValid()))
    {
        backdrop = render (w, h, juce::jmax (scale, 0.01f), rangeDb);
        width = w;
        height = h;
        scaleHundredths = hundredths;
        range = rangeDb;
        ++renders;
    }

    return backdrop;
}

TraceCanvas::Backdrop ScreenBackground::render (int w, int h, float scale, float rangeDb)
{
    TraceCanvas::Backdrop result;
    result.plain = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) w * scale)), juce::jmax (1, juce::roundToInt ((float) h * scale)), false, tarrow::HugePageImageType());
    // Taken from the rounded image size rather than from scale, so the layer reaches the last row
    // and column: 333 units at 1.5 become 500 pixels, a factor of 500/333.
    const auto toPixels = juce::AffineTransform::scale ((float) result.plain.getWidth() / (float) w, (float) result.plain.getHeight() / (float) h);

    {
        juce::Graphics g (result.plain);
        g.addTransform (toPixels);
        paintLayer (g, (float) w, (float) h, rangeDb);
    }

    // The lane's rows, with a row to spare below for the reduction line's anti-aliased end.
    const auto rows = result.plain.getHeight();
    const auto laneTop = juce::jlimit (0, rows - 1, (int) std::floor (ScreenGeometry::laneTop * toPixels.mat11));
    // At 1.5 pixels per unit the range is 15 up to 110 * 1.5 + 1 = 166; the limits leave at least
    // one row in a very short image.
    const juce::Range<int> lane (laneTop, juce::jlimit (laneTop + 1, rows, (int) std::ceil ((ScreenGeometry::laneTop + ScreenGeometry::laneHeight) * toPixels.mat11) + 1));

    result.shaded = shadedRows (result.plain, { 0, rows }, inputShade ((float) h), toPixels);
    result.lane = shadedRows (result.plain, lane, reductionShade(), toPixels);
    result.laneShaded = shadedRows (result.shaded, lane, reductionShade(), toPixels);
    result.laneTop = laneTop;
    return result;
}

juce::Image ScreenBackground::shadedRows (const juce::Image& layer, juce::Range<int> rows, const juce::ColourGradient& shade, juce::AffineTransform toPixels)
{
    // The copy starts uncleared, so the layer must cover it pixel for pixel before the transform
    // is added.
    juce::Image copy (juce::Image::RGB, layer.getWidth(), rows.getLength(), false, tarrow::HugePageImageType());
    juce::Graphics g (copy);
    g.drawImageAt (layer, 0, -rows.getStart());
    // The shift comes after the scaling and is in pixels, so the gradient keeps its place on the
    // screen: with rows starting at 15 and a scale of 1.5, y = 10 lands on row 0.
    g.addTransform (toPixels.translated (0.0f, (float) -rows.getStart()));
    g.setGradientFill (shade);
    g.fillAll();
    return copy;
}

juce::ColourGradient ScreenBackground::inputShade (float h)
{
    const juce::Colour grey (160, 160, 170);
    return juce::ColourGradient::vertical (grey.withAlpha (0.3f), ScreenGeometry::zeroDbY, grey.withAlpha (0.06f), h);
}

juce::ColourGradient ScreenBackground::reductionShade()
{
    constexpr float fadedY = 77.0f;
    const juce::Colour pale (240, 240, 244);
    return juce::ColourGradient::vertical (pale.withAlpha (0.2f), ScreenGeometry::laneTop, pale.withAlpha (0.05f), fadedY);
}

void ScreenBackground::paintLayer (juce::Graphics& g, float w, float h, float rangeDb)
{
    const ScreenGeometry geo { w, h, rangeDb };
    drawScreenPanel (g, w, h);

    for (int db = -6; db >= -42; db -= 6)
        if (const auto y = geo.levelY ((float) db); y < h - 8.0f)
        {
            // The half unit centres the line in a row: y = 190.2 gives 190.5, which covers 190 to
            // 191.
            const auto row = std::round (y) + 0.5f;
            drawDottedLine (g, { 40.0f, row, w - 14.0f, row }, 0.08f);
        }

    for (int i = 1; i <= 5; ++i)
    {
        const auto x = std::round ((float) i * (w - 4.0f) / 6.0f) + 0.5f;
        drawDottedLine (g, { x, ScreenGeometry::laneTop, x, h - 30.0f }, 0.07f);
    }

    for (int db = 0; db >= -36; db -= 6)
        if (const auto y = geo.levelY ((float) db); y < h - 8.0f)
            drawScreenText (g, screentext::wholeDecibels (db), { 6.0f, y - 9.0f, 34.0f, 18.0f }, 0.55f, 14.0f, 2);

    drawScreenText (g, "dB", { 8.0f, 95.0f, 30.0f, 16.0f }, 0.45f, 12.0f, 2);

    g.setColour (pearl.withAlpha (0.3f));
    g.fillRect (ScreenGeometry::plotLeft, ScreenGeometry::laneTop, w - 48.0f, 1.0f);
    g.setColour (edgeColour.withAlpha (0.06f));
    g.fillRect (43.0f, 0.0f, 1.0f, h);

    for (const auto fraction : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        // With a 12 dB range the marks for 3, 6, 9 and 12 dB fall at y = 35, 60, 85 and 110.
        const auto y = geo.reductionY (-fraction * rangeDb);
        g.setColour (pearl.withAlpha (0.45f));
        g.fillRect (w - 12.0f, y, 6.0f, 1.0f);
        drawScreenText (g, screentext::scaleMark (fraction * rangeDb), { w - 60.0f, y - 7.0f, 44.0f, 16.0f }, 0.45f, 12.0f, 2, juce::Justification::centredRight);
    }

    drawEdgeLine (g, w, h);
    drawScreenText (g, "GR", { 8.0f, 15.0f, 30.0f, 18.0f }, 0.6f, 13.0f, 3);
}
} // namespace vise
