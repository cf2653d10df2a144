#include "vise/ui/TraceCanvas.h"

#include <array>
#include <cstring>
#include <limits>

namespace vise
{
namespace
{
    constexpr int subSamples = 4; // per pixel column, where an area meets its line
    constexpr float far = std::numeric_limits<float>::max();
    constexpr float nearlyLevel = 1.0f / 64.0f; // below this |dy| / length, a segment's rows span its whole box

    using Pixel = juce::PixelRGB;
    using Point = juce::Point<float>;

    /** An RGB image's pixels. */
    struct Pixels
    {
        Pixels (const juce::Image& image, juce::Image::BitmapData::ReadWriteMode mode) : data (image, mode) {}

        Pixel* at (int x, int y) const { return reinterpret_cast<Pixel*> (data.getPixelPointer (x, y)); }

        const juce::Image::BitmapData data;
    };

    // Pixel indices from coordinates, limited far beyond any frame first so that no value overflows.
    constexpr float coordinateLimit = 1.0e6f;
    int floorToInt (float v) { return (int) std::floor (juce::jlimit (-coordinateLimit, coordinateLimit, v)); }
    int ceilToInt (float v) { return (int) std::ceil (juce::jlimit (-coordinateLimit, coordinateLimit, v)); }

    /** A coverage in [0, 1] as the blend's extra alpha (256 = opaque). */
    juce::uint32 extraAlpha (float coverage) { return (juce::uint32) (juce::jlimit (0.0f, 1.0f, coverage) * 256.0f + 0.5f); }

    /** The index of the segment that holds x (the first segment if x lies before the line). */
    size_t segmentAt (const TraceCanvas::Line& line, float x)
    {
        const auto after = std::lower_bound (line.begin(), line.end(), x, [] (Point p, float v)
                                             { return p.x < v; });
        return (size_t) std::max<std::ptrdiff_t> (0, std::distance (line.begin(), after) - 1);
    }

    /** Reads a line's height at x values that never decrease, walking its segments once. */
    class LineWalker
    {
    public:
        /** Starts at the segment that holds x = start. */
        LineWalker (const TraceCanvas::Line& l, float start) : line (l), segment (segmentAt (l, start)) {}

        /** The line's y at x, NaN outside its x range. */
        float yAt (float x)
        {
            if (line.empty() || x < line.front().x || x > line.back().x)
                return std::numeric_limits<float>::quiet_NaN();

            while (segment + 2 < line.size() && line[segment + 1].x < x)
                ++segment;

            const auto a = line[segment], b = line[std::min (segment + 1, line.size() - 1)];
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }

    private:
        const TraceCanvas::Line& line;
        size_t segment;
    };

    /** The vertical extent of an area at a few points across one pixel column. */
    struct ColumnExtent
    {
        std::array<float, subSamples> lo {}, hi {};
        int count = 0;

        void add (float y, float edge)
        {
            lo[(size_t) count] = std::min (y, edge);
            hi[(size_t) count++] = std::max (y, edge);
        }

        float minLo() const { return *std::min_element (lo.begin(), lo.begin() + count); }
        float maxLo() const { return *std::max_element (lo.begin(), lo.begin() + count); }
        float minHi() const { return *std::min_element (hi.begin(), hi.begin() + count); }
        float maxHi() const { return *std::max_element (hi.begin(), hi.begin() + count); }

        /** How much of the pixel in row y the area covers, as an extra alpha. */
        juce::uint32 coverage (int y) const
        {
            const auto top = (float) y, bottom = top + 1.0f;
            auto covered = 0.0f;

            for (size_t j = 0; j < (size_t) count; ++j)
                covered += juce::jlimit (0.0f, 1.0f, std::min (bottom, hi[j]) - std::max (top, lo[j]));

            return extraAlpha (covered / (float) subSamples);
        }
    };

    /** Blends a colour per row over the area; its inside column by column. */
    struct GradientPainter
    {
        static constexpr bool laysEveryPixel = false;
        const Pixels& pixels;
        const std::vector<juce::PixelARGB>& colours;

        void pixel (int x, int y, juce::uint32 amount) { pixels.at (x, y)->blend (colours[(size_t) y], amount); }

        void column (int x, int top, int bottom)
        {
            for (auto y = top; y < bottom; ++y)
                pixels.at (x, y)->blend (colours[(size_t) y]);
        }
    };

    /** Lays every pixel from the plain or the shaded image, row by row in memory copies. */
    struct ShadePainter
    {
        static constexpr bool laysEveryPixel = true;
        const Pixels &pixels, &outsidePixels, &insidePixels;

        static void copy (const Pixels& to, const Pixels& from, int y, int start, int end)
        {
            std::memcpy (to.at (start, y), from.at (start, y), (size_t) (end - start) * sizeof (Pixel));
        }

        void pixel (int x, int y, juce::uint32 amount) { pixels.at (x, y)->tween (*insidePixels.at (x, y), amount); }
        void run (int y, int start, int end) { copy (pixels, insidePixels, y, start, end); }
        void outside (int y, int start, int end) { copy (pixels, outsidePixels, y, start, end); }
    };
} // namespace

TraceCanvas::Brush::Brush (std::initializer_list<Pen> pens)
{
    for (const auto& pen : pens)
        reach = std::max (reach, 0.5f * pen.width + 0.5f);

    stepsPerSquaredPixel = (float) (steps - 1) / (reach * reach);

    for (size_t k = 0; k < steps; ++k)
    {
        // Coverage falls from 1 to 0 over the pixel around each pen's edge; the pens are laid
        // over each other into one premultiplied colour.
        const auto d = std::sqrt ((float) k / stepsPerSquaredPixel);
        float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;

        for (const auto& pen : pens)
        {
            const auto a = pen.colour.getFloatAlpha() * juce::jlimit (0.0f, 1.0f, 0.5f * pen.width + 0.5f - d);
            red = pen.colour.getFloatRed() * a + (1.0f - a) * red;
            green = pen.colour.getFloatGreen() * a + (1.0f - a) * green;
            blue = pen.colour.getFloatBlue() * a + (1.0f - a) * blue;
            alpha = a + (1.0f - a) * alpha;
        }

        const auto byte = [] (float v)
        { return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, v) * 255.0f); };
        colours[k] = juce::PixelARGB (byte (alpha), byte (red), byte (green), byte (blue));
    }
}

juce::Rectangle<int> TraceCanvas::startFrame (juce::Rectangle<int> frameBounds, juce::Rectangle<int> region)
{
    window = area = {};

    if (frameBounds.isEmpty())
        return {};

    if (bounds != frameBounds)
    {
        bounds = frameBounds;
        frame = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false, juce::SoftwareImageType());
        const auto h = (size_t) bounds.getHeight();
        nearest.assign ((size_t) stripWidth * h, far);
        openSpans.assign (h, {});
        spans.reserve (1 << 12);
        fullTop.assign ((size_t) bounds.getWidth(), 0);
        fullBottom.assign ((size_t) bounds.getWidth(), 0);
        rowColours.clear();
    }

    area = region.getIntersection (bounds);
    return area.withWidth (std::min (stripWidth, area.getWidth()));
}

juce::Rectangle<int> TraceCanvas::nextStrip (juce::Rectangle<int> strip) const
{
    const auto x = strip.getRight();
    return x < area.getRight() ? area.withLeft (x).withWidth (std::min (stripWidth, area.getRight() - x)) : juce::Rectangle<int>();
}

void TraceCanvas::drawFrame (juce::Graphics& g, float w, float h) const
{
    if (! area.isEmpty())
        g.drawImageTransformed (frame, juce::AffineTransform::scale (w / (float) bounds.getWidth(), h / (float) bounds.getHeight()));
}

void TraceCanvas::stroke (const Line& line, const Brush& brush)
{
    if (line.empty() || window.isEmpty())
        return;

    const auto reach = brush.reach;

    for (auto i = segmentAt (line, (float) window.getX() - reach); i + 1 < line.size() && line[i].x <= (float) window.getRight() + reach; ++i)
        markSegment (line[i], line[i + 1], reach);

    if (line.size() == 1)
        markSegment (line.front(), line.front(), reach);

    for (int y = window.getY(); y < window.getBottom(); ++y)
        closeSpan (y);

    const Pixels pixels (frame, juce::Image::BitmapData::readWrite);
    const auto reach2 = reach * reach;

    for (const auto& span : spans)
    {
        auto* row = pixels.at (span.start, span.y);

        for (auto x = span.start; x < span.end; ++x, ++row)
            if (const auto d2 = std::exchange (nearestAt (x, span.y), far); d2 < reach2)
                row->blend (brush.colours[(size_t) (d2 * brush.stepsPerSquaredPixel + 0.5f)]);
    }

    spans.clear();
}

void TraceCanvas::markSegment (Point a, Point b, float reach)
{
    if (! std::isfinite (a.x + a.y + b.x + b.y))
        return;

    const auto d = b - a;
    const auto length2 = d.x * d.x + d.y * d.y;
    const auto inverseLength2 = length2 > 0.0f ? 1.0f / length2 : 0.0f;
    const auto slanted = d.y * d.y > nearlyLevel * nearlyLevel * length2;
    const auto xPerRow = slanted ? d.x / d.y : 0.0f;
    const auto halfSpan = slanted ? reach * std::sqrt (length2) / std::abs (d.y) : 0.0f;
    const auto boxLeft = std::min (a.x, b.x) - reach, boxRight = std::max (a.x, b.x) + reach;
    const auto firstRow = std::max (window.getY(), floorToInt (std::min (a.y, b.y) - reach));
    const auto lastRow = std::min (window.getBottom() - 1, floorToInt (std::max (a.y, b.y) + reach));

    for (int y = firstRow; y <= lastRow; ++y)
    {
        const auto py = (float) y + 0.5f - a.y;
        auto left = boxLeft, right = boxRight;

        if (slanted)
        {
            const auto onLine = a.x + py * xPerRow;
            left = std::max (left, onLine - halfSpan);
            right = std::min (right, onLine + halfSpan);
        }

        const auto first = std::max (window.getX(), ceilToInt (left - 0.5f));
        const auto end = std::min (window.getRight(), floorToInt (right - 0.5f) + 1);
        if (first >= end)
            continue;

        auto* distances = &nearestAt (first, y);
        const auto firstX = (float) first + 0.5f - a.x, alongY = py * d.y;

        for (int i = 0; i < end - first; ++i)
        {
            const auto px = firstX + (float) i;
            const auto t = std::min (1.0f, std::max (0.0f, (px * d.x + alongY) * inverseLength2));
            const auto qx = px - d.x * t, qy = py - d.y * t;
            distances[i] = std::min (distances[i], qx * qx + qy * qy);
        }

        extendSpan (y, first, end);
    }
}

void TraceCanvas::extendSpan (int y, int start, int end)
{
    auto& open = openSpans[(size_t) y];

    if (open.start < open.end && start <= open.end && end >= open.start)
    {
        open.start = std::min (open.start, start);
        open.end = std::max (open.end, end);
        return;
    }

    closeSpan (y);
    open = { y, start, end };
}

void TraceCanvas::closeSpan (int y)
{
    auto& open = openSpans[(size_t) y];

    if (open.start < open.end)
        spans.push_back (open);

    open = {};
}

template <typename Painter>
void TraceCanvas::fillArea (const Line& line, float edge, Painter& painter)
{
    if (window.isEmpty())
        return;

    // The area's extent in each column, then the rows it covers completely (or not at all) row
    // by row, then the pixels it covers in part column by column.
    std::array<ColumnExtent, stripWidth> extents;
    LineWalker walker (line, (float) window.getX());
    const auto rows = window.getVerticalRange();
    auto firstFull = window.getRight(), lastFull = window.getX() - 1;

    for (int x = window.getX(); x < window.getRight(); ++x)
    {
        auto& extent = extents[(size_t) (x - window.getX())];

        for (int j = 0; j < subSamples; ++j)
            if (const auto y = walker.yAt ((float) x + ((float) j + 0.5f) / (float) subSamples); std::isfinite (y))
                extent.add (y, edge);

        auto top = 0, bottom = 0;

        if (extent.count == subSamples)
        {
            top = rows.clipValue (ceilToInt (extent.maxLo()));
            bottom = juce::jlimit (top, rows.getEnd(), floorToInt (extent.minHi()));
        }

        fullTop[(size_t) x] = top;
        fullBottom[(size_t) x] = bottom;

        if (top < bottom)
        {
            firstFull = std::min (firstFull, x);
            lastFull = x;
        }
    }

    if constexpr (Painter::laysEveryPixel)
    {
        layRows (juce::Range<int> (firstFull, std::max (firstFull, lastFull + 1)), painter);
    }
    else
    {
        for (auto x = firstFull; x <= lastFull; ++x)
            painter.column (x, fullTop[(size_t) x], fullBottom[(size_t) x]);
    }

    for (int x = window.getX(); x < window.getRight(); ++x)
    {
        const auto& extent = extents[(size_t) (x - window.getX())];

        if (extent.count == 0)
            continue;

        const auto top = fullTop[(size_t) x], bottom = fullBottom[(size_t) x];
        const auto rowTop = rows.clipValue (floorToInt (extent.minLo()));
        const auto rowEnd = juce::jlimit (rowTop, rows.getEnd(), ceilToInt (extent.maxHi()));
        const auto partial = top < bottom ? std::array<juce::Range<int>, 2> { { { rowTop, top }, { bottom, rowEnd } } }
                                          : std::array<juce::Range<int>, 2> { { { rowTop, rowEnd }, {} } };

        for (const auto part : partial)
            for (auto y = part.getStart(); y < part.getEnd(); ++y)
                if (const auto amount = extent.coverage (y); amount > 0)
                    painter.pixel (x, y, amount);
    }
}

template <typename Painter>
void TraceCanvas::layRows (juce::Range<int> columns, Painter& painter)
{
    // Rows that every column between the first and last covered ones covers, and the rows any
    // of them covers: only the rows between take a scan of the columns.
    auto someCovered = juce::Range<int>::emptyRange (window.getY());
    auto allCovered = window.getVerticalRange();

    for (auto x = columns.getStart(); x < columns.getEnd(); ++x)
    {
        const juce::Range<int> covered (fullTop[(size_t) x], fullBottom[(size_t) x]);
        someCovered = someCovered.isEmpty() ? covered : someCovered.getUnionWith (covered);
        allCovered = allCovered.getIntersectionWith (covered);
    }

    const auto covers = [this] (int x, int y)
    { return fullTop[(size_t) x] <= y && y < fullBottom[(size_t) x]; };
    const auto lay = [&painter] (bool covered, int y, int start, int end)
    {
        if (start < end)
            covered ? painter.run (y, start, end) : painter.outside (y, start, end);
    };

    for (auto y = window.getY(); y < window.getBottom(); ++y)
    {
        if (! someCovered.contains (y))
        {
            lay (false, y, window.getX(), window.getRight());
            continue;
        }

        lay (false, y, window.getX(), columns.getStart());
        lay (false, y, columns.getEnd(), window.getRight());

        if (allCovered.contains (y))
        {
            lay (true, y, columns.getStart(), columns.getEnd());
            continue;
        }

        for (auto x = columns.getStart(); x < columns.getEnd();)
        {
            const auto start = x;
            const auto covered = covers (x, y);

            while (x < columns.getEnd() && covers (x, y) == covered)
                ++x;

            lay (covered, y, start, x);
        }
    }
}

void TraceCanvas::fillToEdge (const Line& line, float edge, const juce::ColourGradient& vertical)
{
    if (rowColours.size() != (size_t) bounds.getHeight() || vertical != rowGradient)
    {
        // Made once per gradient and frame size, not per strip.
        rowGradient = vertical;
        rowColours.resize ((size_t) bounds.getHeight());
        const auto gradientTop = vertical.point1.y, gradientSpan = vertical.point2.y - vertical.point1.y;

        for (size_t y = 0; y < rowColours.size(); ++y)
        {
            const auto position = gradientSpan != 0.0f ? ((float) y + 0.5f - gradientTop) / gradientSpan : 0.0f;
            rowColours[y] = vertical.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) position)).getPixelARGB();
        }
    }

    const Pixels pixels (frame, juce::Image::BitmapData::readWrite);

    GradientPainter painter { pixels, rowColours };

    fillArea (line, edge, painter);
}

void TraceCanvas::layShaded (const Line& line, float edge, const juce::Image& plain, const juce::Image& shaded)
{
    if (plain.getBounds() != bounds || shaded.getBounds() != bounds || plain.getFormat() != juce::Image::RGB || shaded.getFormat() != juce::Image::RGB)
    {
        jassertfalse;
        return;
    }

    const Pixels pixels (frame, juce::Image::BitmapData::readWrite);
    const Pixels outside (plain, juce::Image::BitmapData::readOnly);
    const Pixels inside (shaded, juce::Image::BitmapData::readOnly);

    ShadePainter painter { pixels, outside, inside };

    fillArea (line, edge, painter);
}
} // namespace vise
