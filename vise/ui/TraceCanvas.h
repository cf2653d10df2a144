#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vise
{
/** An opaque frame at device pixels, laid from RGB backdrop images, that takes the history
    traces drawn straight into its pixels: strokes with round joints and ends, and areas between a
    trace and a horizontal edge (laid from the backdrop's shaded images), anti-aliased per pixel.

    The traces run left to right (x never decreases), so everything is drawn column by column: a
    stroke keeps each pixel's distance to the nearest segment and blends once per pixel, so joints
    never blend twice, and an area is analysed per column.

    Consecutive frames share most of their pixels, so the frame is kept: each column remembers the
    rows drawn over since its backdrop was laid, and the next frame lays again only those and the
    rows whose shading changed. A column drawn in part (a region shorter than the frame) or under a
    new backdrop is laid whole.

    Coordinates are the frame's pixels. Thread safety: none (message thread).
*/
class TraceCanvas
{
public:
    using Line = std::vector<juce::Point<float>>;

    struct Pen
    {
        float width;
        juce::Colour colour;
    };

    /** One or more pens drawn over each other, as the colour a pixel takes at each distance from
        the line (made once, used for many strokes). */
    struct Brush
    {
        static constexpr size_t steps = 1024;

        explicit Brush (std::initializer_list<Pen> pens);

        float reach = 0.0f, stepsPerSquaredPixel = 0.0f;
        std::array<juce::PixelARGB, steps> colours; // by squared distance
    };

    /** Renders the region (frame pixels) of a frame of the given size and draws it into g over
        (0, 0, w, h) in g's units. The frame is made strip by strip: draw() runs once per strip,
        its passes limited to the strip, and must first lay the strip's pixels (lay) and then
        draw the same passes in the same order every frame. */
    template <typename Draw>
    void render (juce::Graphics& g, float w, float h, juce::Rectangle<int> frameBounds, juce::Rectangle<int> region, Draw&& draw)
    {
        update (frameBounds, region, std::forward<Draw> (draw));
        drawFrame (g, w, h);
    }

    /** Renders the region into the kept frame as render does, without drawing it anywhere. */
    template <typename Draw>
    void update (juce::Rectangle<int> frameBounds, juce::Rectangle<int> region, Draw&& draw)
    {
        for (auto strip = startFrame (frameBounds, region); ! strip.isEmpty(); strip = nextStrip (strip))
        {
            window = strip;
            draw();
        }

        window = {};
    }

    /** Whether the kept frame has these bounds. */
    bool holds (juce::Rectangle<int> frameBounds) const noexcept { return frame.isValid() && bounds == frameBounds; }

    /** Draws the kept frame into g over (0, 0, w, h) in g's units. */
    void drawFrame (juce::Graphics& g, float w, float h) const;

    /** The frame pixels the last update may have changed, in rectangles `columnsPerRect` wide
        (each the height of what changed in its columns). */
    juce::RectangleList<int> changedArea (int columnsPerRect) const;

    /** What lies under the traces, as RGB images: the frame outside both areas and under the input
        area, and the same over a band of rows (the lane) under the reduction area. */
    struct Backdrop
    {
        juce::Image plain, shaded; // the frame's size
        juce::Image lane, laneShaded; // the frame's width, rows from laneTop on
        int laneTop = 0;
    };

    /** Lays the strip's pixels from the backdrop: the input area lies between its line and the row
        y = inputEdge, the reduction area between its line and y = reductionEdge within the lane;
        both are blended at their edges. Pixels that still hold what this would lay are left alone. */
    void lay (const Line& input, float inputEdge, const Line& reduction, float reductionEdge, const Backdrop& backdrop);

    void stroke (const Line& line, const Brush& brush);

    static constexpr int stripWidth = 256;

private:
    struct ColumnExtent;
    using Extents = std::array<ColumnExtent, stripWidth>;

    /** What a frame column holds over its backdrop: the rows drawn over since the backdrop was
        laid, and the rows laid as inside each area. */
    struct Column
    {
        static constexpr size_t maxDrawn = 8;
        std::array<juce::Range<int>, maxDrawn> drawn {};
        size_t count = 0;
        juce::Range<int> input, reduction;
        bool known = false; // false: lay the whole column

        void record (juce::Range<int> rows);
    };

    juce::Rectangle<int> startFrame (juce::Rectangle<int> frameBounds, juce::Rectangle<int> region);
    juce::Rectangle<int> nextStrip (juce::Rectangle<int> strip) const;
    void touch (int x, juce::Range<int> rows) const;
    bool fits (const Backdrop& backdrop) const;
    void hold (const Backdrop& backdrop);
    void measureArea (const Line& line, float edge, juce::Range<int> rows, Extents& extents) const;
    template <typename Paint>
    void paintEdges (const Extents& extents, Paint&& paint) const;
    template <typename Painter>
    void layRows (juce::Range<int> run, const Extents& input, const Extents& reduction, const Painter& painter) const;
    template <typename Painter>
    void layAgain (int x, const Column& column, const ColumnExtent& input, const ColumnExtent& reduction, const Painter& painter) const;
    void remember (int x, const ColumnExtent& input, const ColumnExtent& reduction, bool known);
    juce::Range<int> reachSegment (float px, juce::Point<float> a, juce::Point<float> b, float reach, juce::Range<int> reached);
    void forgetColumns (juce::Range<int> run);

    juce::Image frame;
    juce::Rectangle<int> bounds, area, window; // the whole frame, the part drawn, and the strip being drawn
    std::vector<Column> columns;
    mutable std::vector<juce::Range<int>> changed; // per column, the rows written since the update began
    Backdrop held; // the backdrop last laid, held so that a new one is always seen as new
    std::vector<float> nearest; // squared distance to the stroke, per row of the column being drawn
};
} // namespace vise
