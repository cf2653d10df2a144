#include "vise/ui/ScreenBackground.h"

#include "vise/ui/ScreenDrawing.h"
#include "vise/ui/ScreenGeometry.h"
#include "vise/ui/ScreenText.h"

namespace vise
{
using namespace screendraw;

const juce::Image& ScreenBackground::get (int w, int h, float scale, float rangeDb)
{
    const auto hundredths = juce::roundToInt (juce::jmax (scale, 0.01f) * 100.0f);

    if (w > 0 && h > 0 && (w != width || h != height || hundredths != scaleHundredths || rangeDb != range || ! image.isValid()))
    {
        image = render (w, h, juce::jmax (scale, 0.01f), rangeDb);
        shaded = shadedCopy (image, inputShade ((float) h), w, h);
        width = w;
        height = h;
        scaleHundredths = hundredths;
        range = rangeDb;
        ++renders;
    }

    return image;
}

juce::Image ScreenBackground::shadedCopy (const juce::Image& layer, const juce::ColourGradient& shade, int w, int h)
{
    auto copy = layer.createCopy();
    juce::Graphics g (copy);
    g.addTransform (juce::AffineTransform::scale ((float) copy.getWidth() / (float) w, (float) copy.getHeight() / (float) h));
    g.setGradientFill (shade);
    g.fillAll();
    return copy;
}

juce::ColourGradient ScreenBackground::inputShade (float h)
{
    const juce::Colour grey (160, 160, 170);
    return juce::ColourGradient::vertical (grey.withAlpha (0.3f), ScreenGeometry::zeroDbY, grey.withAlpha (0.06f), h);
}

juce::Image ScreenBackground::render (int w, int h, float scale, float rangeDb)
{
    juce::Image result (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) w * scale)), juce::jmax (1, juce::roundToInt ((float) h * scale)), false, juce::SoftwareImageType());
    juce::Graphics g (result);
    g.addTransform (juce::AffineTransform::scale ((float) result.getWidth() / (float) w,
                                                  (float) result.getHeight() / (float) h));
    paintLayer (g, (float) w, (float) h, rangeDb);
    return result;
}

void ScreenBackground::paintLayer (juce::Graphics& g, float w, float h, float rangeDb)
{
    const ScreenGeometry geo { w, h, rangeDb };
    drawScreenPanel (g, w, h);

    for (int db = -6; db >= -42; db -= 6)
        if (const auto y = geo.levelY ((float) db); y < h - 8.0f)
        {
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
        const auto y = geo.reductionY (-fraction * rangeDb);
        g.setColour (pearl.withAlpha (0.45f));
        g.fillRect (w - 12.0f, y, 6.0f, 1.0f);
        drawScreenText (g, screentext::scaleMark (fraction * rangeDb), { w - 60.0f, y - 7.0f, 44.0f, 16.0f }, 0.45f, 12.0f, 2, juce::Justification::centredRight);
    }

    drawEdgeLine (g, w, h);
    drawScreenText (g, "GR", { 8.0f, 15.0f, 30.0f, 18.0f }, 0.6f, 13.0f, 3);
}
} // namespace vise
