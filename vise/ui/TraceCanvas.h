#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace vise
{
/** An opaque frame at device pixels, started from an RGB background, that takes the history
    traces drawn straight into its pixels: strokes with round joints and ends, and areas between a trace
    and a horizontal edge, anti-aliased per pixel.

    The traces run left to right (x never decreases), so everything is drawn column by column: a
    stroke keeps each pixel's distance to the nearest segment and blends once per pixel, so joints
    never blend twice, and an area is analysed per column.

    Consecutive frames share most of their pixels, so the frame is kept: each column remembers the
    rows drawn over since its background was laid, and the next frame lays again only those and the
    rows whose shading changed. A column drawn in part (a region shorter than the frame) or under a
    new background is laid whole.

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
        its passes limited to the strip, and must first lay the strip's pixels (layShaded) and then
        draw the same passes in the same order every frame. */
    template <typename Draw>
    void render (juce::Graphics& g, float w, float h, juce::Rectangle<int> frameBounds, juce::Rectangle<int> region, Draw&& draw)
    {
        for (auto strip = startFrame (frameBounds, region); ! strip.isEmpty(); strip = nextStrip (strip))
        {
            window = strip;
            draw();
        }

        window = {};
        drawFrame (g, w, h);
    }

    void stroke (const Line& line, const Brush& brush);

    /** Fills the area between the line and the row y = edge, coloured by a vertical gradient. */
    void fillToEdge (const Line& line, float edge, const juce::ColourGradient& vertical);

    /** Lays the strip's pixels from two RGB images of the frame's size: the plain one, and inside
        the area between the line and the row y = edge the shaded one (blended at the area's edge).
        Pixels that still hold what this would lay are left alone. */
    void layShaded (const Line& line, float edge, const juce::Image& plain, const juce::Image& shaded);

    static constexpr int stripWidth = 256;

private:
    struct ColumnExtent;
    using Extents = std::array<ColumnExtent, stripWidth>;

    /** What a frame column holds over its background: the rows drawn over since the background
        was laid, and the rows laid from the shaded image. */
    struct Column
    {
        static constexpr size_t maxDrawn = 6;
        std::array<juce::Range<int>, maxDrawn> drawn {};
        size_t count = 0;
        juce::Range<int> shade;
        bool known = false; // false: lay the whole column

        void record (juce::Range<int> rows);
    };

    juce::Rectangle<int> startFrame (juce::Rectangle<int> frameBounds, juce::Rectangle<int> region);
    juce::Rectangle<int> nextStrip (juce::Rectangle<int> strip) const;
    void drawFrame (juce::Graphics& g, float w, float h) const;
    void measureArea (const Line& line, float edge, Extents& extents) const;
    template <typename Painter>
    void paintEdges (const Extents& extents, Painter& painter) const;
    template <typename Painter>
    void layRows (juce::Range<int> run, const Extents& extents, Painter& painter) const;
    template <typename Painter>
    void layAgain (int x, const Column& column, const ColumnExtent& extent, Painter& painter) const;
    juce::Range<int> reachSegment (float px, juce::Point<float> a, juce::Point<float> b, float reach, juce::Range<int> reached);
    void forgetColumns (juce::Range<int> run);

    juce::Image frame;
    juce::Rectangle<int> bounds, area, window; // the whole frame, the part drawn, and the strip being drawn
    std::vector<Column> columns;
    juce::Image plainSource, shadedSource; // the background last laid, held so that a new one is always seen as new
    std::vector<juce::PixelARGB> rowColours; // the last gradient filled, per frame row
    juce::ColourGradient rowGradient;
    std::vector<float> nearest; // squared distance to the stroke, per row of the column being drawn
};
} // namespace vise
