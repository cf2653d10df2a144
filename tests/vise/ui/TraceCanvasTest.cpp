#include "vise/ui/TraceCanvas.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using vise::TraceCanvas;

namespace
{
const auto white = juce::Colours::white;
const auto black = juce::Colours::black;

juce::Image solid (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** A backdrop of one colour per image, its lane over the given rows. */
TraceCanvas::Backdrop solidBackdrop (int w, int h, std::array<juce::Colour, 4> colours, juce::Range<int> lane)
{
    return { solid (w, h, colours[0]), solid (w, h, colours[1]), solid (w, lane.getLength(), colours[2]), solid (w, lane.getLength(), colours[3]), lane.getStart() };
}

/** Renders a frame of the backdrop's size, one to one, with the drawing (which lays the strip
    first) added to every strip; the target starts mid grey so that pixels never drawn show. */
template <typename Draw>
juce::Image renderLaid (TraceCanvas& canvas, const TraceCanvas::Backdrop& backdrop, Draw&& draw, juce::Rectangle<int> region = {})
{
    juce::Image target (juce::Image::ARGB, backdrop.plain.getWidth(), backdrop.plain.getHeight(), false);
    target.clear (target.getBounds(), juce::Colour::greyLevel (0.5f));
    juce::Graphics g (target);
    g.reduceClipRegion (region.isEmpty() ? target.getBounds() : region);
    canvas.render (g, (float) target.getWidth(), (float) target.getHeight(), target.getBounds(), region.isEmpty() ? target.getBounds() : region, draw);
    return target;
}

/** Renders a black frame of w x h with the drawing over it. */
template <typename Draw>
juce::Image render (TraceCanvas& canvas, int w, int h, Draw&& draw, juce::Rectangle<int> region = {})
{
    const auto backdrop = solidBackdrop (w, h, { black, black, black, black }, { 0, h });
    return renderLaid (
        canvas, backdrop, [&]
        {
            canvas.lay ({}, 0.0f, {}, 0.0f, backdrop);
            draw(); },
        region);
}

/** Renders the areas alone. */
juce::Image renderAreas (TraceCanvas& canvas, const TraceCanvas::Backdrop& backdrop, const TraceCanvas::Line& input, float inputEdge, const TraceCanvas::Line& reduction, float reductionEdge)
{
    return renderLaid (canvas, backdrop, [&]
                       { canvas.lay (input, inputEdge, reduction, reductionEdge, backdrop); });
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

// Each area lays its image between its line and its edge, the edge row covered in part, limited
// to the line's x range.
TEST (TraceCanvas, AreasLayTheirImageBetweenTheLineAndTheEdge)
{
    struct Case
    {
        bool input;
        float lineY, edge;
        int firstFull, lastFull, partialRow;
    };
    const auto backdrop = solidBackdrop (80, 40, { black, white, white, white }, { 0, 40 });

    for (const auto c : { Case { false, 10.5f, 30.0f, 11, 29, 10 }, Case { true, 30.5f, 5.0f, 5, 29, 30 } })
    {
        const TraceCanvas::Line line { { 10.0f, c.lineY }, { 60.0f, c.lineY } };
        TraceCanvas canvas;
        const auto image = c.input ? renderAreas (canvas, backdrop, line, c.edge, {}, 0.0f) : renderAreas (canvas, backdrop, {}, 0.0f, line, c.edge);
        const auto name = c.input ? "input" : "reduction";

        EXPECT_EQ (level (image, 30, c.firstFull), 255) << name;
        EXPECT_EQ (level (image, 30, c.lastFull), 255) << name;
        EXPECT_NEAR (level (image, 30, c.partialRow), 128, 1) << name;
        EXPECT_EQ (level (image, 30, c.firstFull - (c.partialRow < c.firstFull ? 2 : 1)), 0) << name;
        EXPECT_EQ (level (image, 30, c.lastFull + (c.partialRow > c.lastFull ? 2 : 1)), 0) << name;
        EXPECT_EQ (level (image, 10, 20), 255) << name << ": the line starts on a pixel boundary";
        EXPECT_EQ (level (image, 9, 20), 0) << name;
        EXPECT_EQ (level (image, 60, 20), 0) << name;
        EXPECT_EQ (image.getPixelAt (5, 39).getAlpha(), 255) << name << ": laid, not left empty";
    }
}

// A steep rise inside one column is covered in part across the rows it crosses.
TEST (TraceCanvas, SteepAreaEdgesAreCoveredInPart)
{
    const auto backdrop = solidBackdrop (80, 40, { black, white, black, white }, { 0, 10 });
    TraceCanvas canvas;
    const auto image = renderAreas (canvas, backdrop, { { 10.0f, 20.5f }, { 40.0f, 20.5f }, { 40.5f, 30.5f }, { 70.0f, 30.5f } }, 40.0f, {}, 0.0f);

    EXPECT_NEAR (level (image, 40, 25), 64, 2) << "a quarter of the column lies under the rise there";
}

// Where the areas overlap the image under both lies; the reduction area stays inside the lane.
TEST (TraceCanvas, OverlappingAreasTakeTheImageUnderBoth)
{
    const auto grey = [] (int v)
    { return juce::Colour::greyLevel ((float) v / 255.0f); };
    const auto backdrop = solidBackdrop (80, 40, { grey (0), grey (60), grey (120), grey (180) }, { 0, 20 });
    TraceCanvas canvas;
    const auto image = renderAreas (canvas, backdrop, { { 0.0f, 10.5f }, { 80.0f, 10.5f } }, 40.0f, { { 0.0f, 30.5f }, { 80.0f, 30.5f } }, 0.0f);

    EXPECT_EQ (level (image, 30, 5), 120) << "the reduction area alone";
    EXPECT_NEAR (level (image, 30, 10), 150, 1) << "the input area's edge over the reduction area";
    EXPECT_EQ (level (image, 30, 15), 180) << "both";
    EXPECT_EQ (level (image, 30, 25), 60) << "below the lane: the input area alone";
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
    const auto backdrop = solidBackdrop (80, 40, { black, juce::Colour::greyLevel (0.5f), black, black }, { 0, 10 });
    const auto image = renderLaid (canvas, backdrop, [&]
                                   {
        canvas.lay (line, 40.0f, {}, 0.0f, backdrop);
        canvas.stroke (line, brush); });

    EXPECT_EQ (level (image, 10, 20), 255);
    EXPECT_EQ (level (image, 60, 20), 255);
    EXPECT_EQ (level (image, 60, 30), 128) << "the area under the finite part";
    EXPECT_EQ (image.getPixelAt (2, 30).getAlpha(), 255);
}

namespace
{
/** An RGB image of noise, so that a pixel laid from the wrong place shows. */
juce::Image noise (int w, int h, juce::Random& random)
{
    auto image = solid (w, h, black);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

TraceCanvas::Backdrop noiseBackdrop (int w, int h, juce::Range<int> lane, juce::Random& random)
{
    return { noise (w, h, random), noise (w, h, random), noise (w, lane.getLength(), random), noise (w, lane.getLength(), random), lane.getStart() };
}

/** A wandering line across the width, kept within [low, high] but for the odd point beyond. */
TraceCanvas::Line wander (int w, float low, float high, juce::Random& random)
{
    TraceCanvas::Line line;
    auto y = 0.5f * (low + high);
    for (auto x = random.nextFloat() * 3.0f; x < (float) w; x += 2.0f + random.nextFloat() * 4.0f)
    {
        y = juce::jlimit (low, high, y + (random.nextFloat() - 0.5f) * 12.0f);
        line.push_back ({ x, random.nextInt (40) == 0 ? high + 15.0f : y });
    }
    return line;
}
} // namespace

// A kept frame, drawn over by frames of other traces, in part or in whole, and under a new
// backdrop, shows exactly what a new canvas draws.
TEST (TraceCanvas, KeptFrameMatchesAFreshOne)
{
    constexpr int w = TraceCanvas::stripWidth * 2 + 100, h = 120;
    const juce::Range<int> lane (10, 62);
    juce::Random random (7);
    const TraceCanvas::Brush thin ({ { 1.0f, white.withAlpha (0.3f) } }), glow ({ { 6.0f, white.withAlpha (0.2f) }, { 2.0f, white } });
    auto backdrop = noiseBackdrop (w, h, lane, random);
    TraceCanvas kept;
    const juce::Rectangle<int> whole (0, 0, w, h), someColumns (100, 0, 300, h), someRows (0, 30, w, 50);
    const std::array<juce::Rectangle<int>, 10> regions { whole, whole, someColumns, whole, someRows, whole, whole, someColumns, whole, whole };

    for (size_t frame = 0; frame < regions.size(); ++frame)
    {
        if (frame == 7)
            backdrop = noiseBackdrop (w, h, lane, random);

        const auto input = wander (w, 5.0f, (float) h - 5.0f, random), output = wander (w, 20.0f, (float) h, random);
        const auto reduction = wander (w, (float) lane.getStart() + 2.0f, (float) lane.getEnd() - 4.0f, random);
        const auto draw = [&] (TraceCanvas& canvas)
        {
            return [&]
            {
                canvas.lay (input, (float) h, reduction, 12.5f, backdrop);
                canvas.stroke (input, thin);
                canvas.stroke (output, thin);
                canvas.stroke (reduction, glow);
            };
        };
        const auto keptImage = renderLaid (kept, backdrop, draw (kept), regions[frame]);

        if (regions[frame] == whole)
        {
            TraceCanvas fresh;
            EXPECT_EQ (testing_support::differingPixels (keptImage, renderLaid (fresh, backdrop, draw (fresh))), 0) << "frame " << frame;
        }
    }
}
