#include "vise/ui/TraceCanvas.h"

#include <gtest/gtest.h>

#include <limits>

using vise::TraceCanvas;

namespace
{
const auto white = juce::Colours::white;

juce::Image solid (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** Renders a black frame of w x h, one to one, with the drawing added to every strip; the
    target starts mid grey so that pixels the canvas never drew show. */
template <typename Draw>
juce::Image render (TraceCanvas& canvas, int w, int h, Draw&& draw, juce::Rectangle<int> region = {})
{
    const auto black = solid (w, h, juce::Colours::black);
    juce::Image target (juce::Image::ARGB, w, h, false);
    target.clear (target.getBounds(), juce::Colour::greyLevel (0.5f));
    juce::Graphics g (target);
    g.reduceClipRegion (region.isEmpty() ? target.getBounds() : region);
    canvas.render (g, (float) w, (float) h, black.getBounds(), region.isEmpty() ? target.getBounds() : region, [&]
                   {
        canvas.layShaded ({}, 0.0f, black, black);
        draw(); });
    return target;
}

int level (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getRed(); }
} // namespace

// Coverage falls from 1 to 0 over the pixel around the pen's edge: a line through pixel centres
// fills its row for a 1 px pen, half of each neighbour more for 2 px, all of them for 3 px.
TEST (TraceCanvas, StrokeCoverageFollowsTheDistanceFromTheLine)
{
    struct Case
    {
        float width;
        int centre, neighbour, beyond;
    };
    for (const auto c : { Case { 1.0f, 255, 0, 0 }, Case { 2.0f, 255, 128, 0 }, Case { 3.0f, 255, 255, 0 } })
    {
        TraceCanvas canvas;
        const TraceCanvas::Brush brush ({ { c.width, white } });
        const auto image = render (canvas, 80, 40, [&]
                                   { canvas.stroke ({ { 10.0f, 20.5f }, { 70.0f, 20.5f } }, brush); });

        EXPECT_NEAR (level (image, 40, 20), c.centre, 1) << c.width;
        EXPECT_NEAR (level (image, 40, 19), c.neighbour, 1) << c.width;
        EXPECT_NEAR (level (image, 40, 21), c.neighbour, 1) << c.width;
        EXPECT_NEAR (level (image, 40, 18), c.beyond, 1) << c.width;
        EXPECT_NEAR (level (image, 40, 22), c.beyond, 1) << c.width;
    }
}

// A vertical line on a pixel boundary shares its 1 px between the two columns.
TEST (TraceCanvas, SteepLinesAreSmoothedAcrossColumns)
{
    TraceCanvas canvas;
    const TraceCanvas::Brush brush ({ { 1.0f, white } });
    const auto image = render (canvas, 60, 60, [&]
                               { canvas.stroke ({ { 30.0f, 5.0f }, { 30.0f, 55.0f } }, brush); });

    EXPECT_NEAR (level (image, 29, 30), 128, 1);
    EXPECT_NEAR (level (image, 30, 30), 128, 1);
    EXPECT_EQ (level (image, 28, 30), 0);
    EXPECT_EQ (level (image, 31, 30), 0);
}

// Many short segments along one straight line look like one: no joint blends a pixel twice.
TEST (TraceCanvas, JointsBlendEachPixelOnce)
{
    TraceCanvas::Line dense;
    for (int i = 0; i <= 60; ++i)
        dense.push_back ({ 10.0f + (float) i, 20.5f + 0.001f * (float) (i % 2) });

    TraceCanvas canvas;
    const TraceCanvas::Brush brush ({ { 3.0f, white.withAlpha (0.5f) } });
    const auto image = render (canvas, 80, 40, [&]
                               { canvas.stroke (dense, brush); });

    for (const auto x : { 20, 33, 47, 60 })
        for (const auto y : { 19, 20, 21 })
            EXPECT_NEAR (level (image, x, y), 128, 2) << x << ", " << y;
}

// A brush lays its pens over each other: a narrow black core over a wide half-white halo.
TEST (TraceCanvas, BrushPensLieOverEachOther)
{
    TraceCanvas canvas;
    const TraceCanvas::Brush brush ({ { 8.0f, white.withAlpha (0.5f) }, { 1.0f, juce::Colours::black } });
    const auto image = render (canvas, 80, 40, [&]
                               { canvas.stroke ({ { 10.0f, 20.5f }, { 70.0f, 20.5f } }, brush); });

    EXPECT_EQ (level (image, 40, 20), 0) << "the core covers the halo";
    EXPECT_NEAR (level (image, 40, 17), 128, 1) << "the halo alone";
    EXPECT_NEAR (level (image, 40, 24), 64, 1) << "the halo's soft edge: distance 4, fading out at 4.5";
    EXPECT_EQ (level (image, 40, 25), 0);
}

// The area between a line and an edge, its edge row covered in part, limited to the line's x range.
TEST (TraceCanvas, AreasFillBetweenTheLineAndTheEdge)
{
    struct Case
    {
        float lineY, edge;
        int firstFull, lastFull, partialRow;
    };
    for (const auto c : { Case { 10.5f, 30.0f, 11, 29, 10 }, Case { 30.5f, 5.0f, 5, 29, 30 } })
    {
        TraceCanvas canvas;
        const auto image = render (canvas, 80, 40, [&]
                                   { canvas.fillToEdge ({ { 10.0f, c.lineY }, { 60.0f, c.lineY } }, c.edge, juce::ColourGradient::vertical (white, 0.0f, white, 40.0f)); });

        EXPECT_EQ (level (image, 30, c.firstFull), 255) << c.lineY;
        EXPECT_EQ (level (image, 30, c.lastFull), 255) << c.lineY;
        EXPECT_NEAR (level (image, 30, c.partialRow), 128, 1) << c.lineY;
        EXPECT_EQ (level (image, 30, c.firstFull - (c.partialRow < c.firstFull ? 2 : 1)), 0) << c.lineY;
        EXPECT_EQ (level (image, 30, c.lastFull + (c.partialRow > c.lastFull ? 2 : 1)), 0) << c.lineY;
        EXPECT_EQ (level (image, 10, 20), 255) << "the line starts on a pixel boundary";
        EXPECT_EQ (level (image, 9, 20), 0);
        EXPECT_EQ (level (image, 60, 20), 0);
    }
}

// The base lays every pixel: the plain image outside the area, the shaded one inside, blended on
// the edge row; a steep rise inside one column is covered in part across the rows it crosses.
TEST (TraceCanvas, ShadedAreaLaysEveryPixel)
{
    const auto plain = solid (80, 40, juce::Colours::black), shaded = solid (80, 40, white);
    TraceCanvas canvas;
    juce::Image target (juce::Image::ARGB, 80, 40, true);
    juce::Graphics g (target);
    canvas.render (g, 80.0f, 40.0f, plain.getBounds(), target.getBounds(), [&]
                   { canvas.layShaded ({ { 10.0f, 20.5f }, { 40.0f, 20.5f }, { 40.5f, 30.5f }, { 70.0f, 30.5f } }, 40.0f, plain, shaded); });

    EXPECT_EQ (target.getPixelAt (30, 19).getRed(), 0);
    EXPECT_NEAR (target.getPixelAt (30, 20).getRed(), 128, 1);
    EXPECT_EQ (target.getPixelAt (30, 21).getRed(), 255);
    EXPECT_EQ (target.getPixelAt (30, 39).getRed(), 255);
    EXPECT_EQ (target.getPixelAt (5, 39).getRed(), 0) << "outside the line's x range";
    EXPECT_EQ (target.getPixelAt (5, 39).getAlpha(), 255) << "laid, not left empty";
    EXPECT_NEAR (target.getPixelAt (40, 25).getRed(), 64, 2) << "a quarter of the column lies under the rise there";
}

// Frames wider than a strip join without a seam, and nothing outside the region is drawn.
TEST (TraceCanvas, StripsJoinAndTheRegionLimitsDrawing)
{
    const auto w = TraceCanvas::stripWidth * 2 + 40;
    TraceCanvas canvas;
    const TraceCanvas::Brush brush ({ { 2.0f, white } });
    const auto line = TraceCanvas::Line { { 0.0f, 10.0f }, { (float) w, 30.0f } };
    const auto draw = [&]
    { canvas.stroke (line, brush); };
    const auto whole = render (canvas, w, 40, draw);

    // A 2 px pen puts 2 px of ink into every column of a nearly level line.
    for (const auto x : { TraceCanvas::stripWidth - 1, TraceCanvas::stripWidth, 2 * TraceCanvas::stripWidth - 1, 2 * TraceCanvas::stripWidth })
    {
        auto ink = 0;
        for (int y = 0; y < 40; ++y)
            ink += level (whole, x, y);
        EXPECT_NEAR (ink, 2 * 255, 25) << "column " << x;
    }

    const juce::Rectangle<int> region (100, 0, 50, 40);
    const auto part = render (canvas, w, 40, draw, region);
    EXPECT_EQ (part.getPixelAt (120, 15), whole.getPixelAt (120, 15));
    EXPECT_EQ (part.getPixelAt (90, 13), juce::Colour::greyLevel (0.5f)) << "outside the region";
}

// Points no display can show (infinite, not a number, or far off the frame) leave the rest of the
// trace drawn and touch nothing else.
TEST (TraceCanvas, UnshowablePointsAreSkipped)
{
    const auto inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const TraceCanvas::Line line { { 5.0f, 20.5f }, { 20.0f, 20.5f }, { 25.0f, -inf }, { 30.0f, nan }, { 35.0f, 1.0e30f }, { 40.0f, 20.5f }, { 70.0f, 20.5f } };
    TraceCanvas canvas;
    const TraceCanvas::Brush brush ({ { 1.0f, white } });
    const auto image = render (canvas, 80, 40, [&]
                               {
        canvas.fillToEdge (line, 40.0f, juce::ColourGradient::vertical (white.withAlpha (0.5f), 0.0f, white.withAlpha (0.5f), 40.0f));
        canvas.stroke (line, brush); });

    EXPECT_EQ (level (image, 10, 20), 255);
    EXPECT_EQ (level (image, 60, 20), 255);
    EXPECT_NEAR (level (image, 60, 30), 127, 2) << "the area under the finite part";
    EXPECT_EQ (image.getPixelAt (2, 30).getAlpha(), 255);
}
