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

    The traces run left to right (x never decreases). The frame is made in vertical strips, each
    strip taking every pass while its pixels are in cache. A stroke keeps each pixel's distance to
    the nearest segment and blends once per pixel, so joints never blend twice; an area is analysed
    per column and its inside filled row by row. Redrawing three 721-point traces and two areas
    each display frame then costs a fraction of general path filling.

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
        its passes limited to the strip, and must first lay the strip's pixels (layShaded). */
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

    /** Lays every pixel of the strip from two RGB images of the frame's size: the plain one, and
        inside the area between the line and the row y = edge the shaded one (blended at the
        area's edge). */
    void layShaded (const Line& line, float edge, const juce::Image& plain, const juce::Image& shaded);

    static constexpr int stripWidth = 256;

private:
    struct Span
    {
        int y = 0, start = 0, end = 0;
    };

    juce::Rectangle<int> startFrame (juce::Rectangle<int> frameBounds, juce::Rectangle<int> region);
    juce::Rectangle<int> nextStrip (juce::Rectangle<int> strip) const;
    void drawFrame (juce::Graphics& g, float w, float h) const;
    template <typename Painter>
    void fillArea (const Line& line, float edge, Painter& painter);
    template <typename Painter>
    void layRows (juce::Range<int> columns, Painter& painter);
    void markSegment (juce::Point<float> a, juce::Point<float> b, float reach);
    void extendSpan (int y, int start, int end);
    void closeSpan (int y);
    float& nearestAt (int x, int y) { return nearest[(size_t) (y * stripWidth + x - window.getX())]; }

    juce::Image frame;
    juce::Rectangle<int> bounds, area, window; // the whole frame, the part drawn, and the strip being drawn
    std::vector<juce::PixelARGB> rowColours; // the last gradient filled, per frame row
    juce::ColourGradient rowGradient;
    std::vector<float> nearest; // squared distance to the stroke, per pixel of a strip; cleared as used
    std::vector<Span> openSpans, spans; // the runs of pixels a stroke reached: open per row, and closed
    std::vector<int> fullTop, fullBottom; // per column, the rows an area covers completely
};
} // namespace vise
