#include "vise/ui/TraceCanvas.h"

#include "tarrow/ui/DevicePixels.h"

#include "tarrow/ui/HugePageImage.h"
#include "tarrow/ui/OpaqueCopy.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vise
{
namespace
{
    constexpr int subSamples = 4; // per pixel column, where an area meets its line
    constexpr float far = std::numeric_limits<float>::max();

    using Pixel = juce::PixelRGB;
    using Point = juce::Point<float>;

    /** An RGB image's pixels, addressed by frame rows: the image's first row is frame row top. */
    struct Pixels
    {
        Pixels (const juce::Image& image, juce::Image::BitmapData::ReadWriteMode mode, int firstRow = 0)
            : data (image, mode), top (firstRow) {}

        Pixel* at (int x, int y) const { return reinterpret_cast<Pixel*> (data.getPixelPointer (x, y - top)); }

        const juce::Image::BitmapData data;
        const int top;
    };

    // Pixel indices from coordinates, limited far beyond any frame first so that no value overflows.
    constexpr float coordinateLimit = 1.0e6f;
    int floorToInt (float v) { return (int) std::floor (juce::jlimit (-coordinateLimit, coordinateLimit, v)); }
    int ceilToInt (float v) { return (int) std::ceil (juce::jlimit (-coordinateLimit, coordinateLimit, v)); }

    /** False for points no frame can show: not finite, or beyond the coordinate limit. */
    bool showable (Point p) { return std::abs (p.x) <= coordinateLimit && std::abs (p.y) <= coordinateLimit; }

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

    /** Lays pixels from the backdrop image that lies at each place: inside the input area or not,
        inside the reduction area or not. */
    struct BackdropPainter
    {
        const Pixels& pixels;
        std::array<const Pixels*, 4> sources; // plain, under the input, under the reduction, under both

        const Pixels& source (bool input, bool reduction) const { return *sources[(size_t) input + 2 * (size_t) reduction]; }

        void run (int y, int start, int end, bool input, bool reduction) const
        {
            std::memcpy (pixels.at (start, y), source (input, reduction).at (start, y), (size_t) (end - start) * sizeof (Pixel));
        }

        void column (int x, juce::Range<int> rows, juce::Range<int> input, juce::Range<int> reduction) const
        {
            // Piece by piece between the areas' bounds, each piece from one image.
            for (auto y = rows.getStart(); y < rows.getEnd();)
            {
                auto end = rows.getEnd();
                for (const auto bound : { input.getStart(), input.getEnd(), reduction.getStart(), reduction.getEnd() })
                    end = bound > y ? std::min (end, bound) : end;

                const auto& from = source (input.contains (y), reduction.contains (y));
                auto* to = pixels.at (x, y);
                const auto* in = from.at (x, y);

                for (; y < end; ++y)
                {
                    *to = *in;
                    to = juce::addBytesToPointer (to, pixels.data.lineStride);
                    in = juce::addBytesToPointer (in, from.data.lineStride);
                }
            }
        }

        /** Moves a pixel towards the image inside an area by the part of it the area covers. */
        void edge (int x, int y, juce::uint32 amount, bool input, bool reduction) const
        {
            pixels.at (x, y)->tween (*source (input, reduction).at (x, y), amount);
        }
    };

    /** The rows that every column of a run covers, and a span holding all the rows any covers. */
    struct RunCover
    {
        template <typename Full>
        RunCover (juce::Range<int> run, juce::Range<int> rows, Full&& full) : some (juce::Range<int>::emptyRange (rows.getStart())), all (rows)
        {
            for (auto x = run.getStart(); x < run.getEnd(); ++x)
            {
                if (const auto covered = full (x); ! covered.isEmpty())
                    some = some.isEmpty() ? covered : some.getUnionWith (covered);

                all = all.getIntersectionWith (full (x));
            }
        }

        /** True if every column of the run has row y alike. */
        bool even (int y) const { return ! some.contains (y) || all.contains (y); }

        juce::Range<int> some, all;
    };

    /** Ranges of rows, joined where they overlap or meet. */
    template <size_t capacity>
    struct RowRuns
    {
        std::array<juce::Range<int>, capacity> runs;
        size_t count = 0;

        void add (juce::Range<int> rows)
        {
            if (! rows.isEmpty() && count < capacity)
                runs[count++] = rows;
        }

        void join()
        {
            std::sort (runs.begin(), runs.begin() + count, [] (juce::Range<int> a, juce::Range<int> b)
                       { return a.getStart() < b.getStart(); });
            size_t joined = 0;
            for (size_t i = 0; i < count; ++i)
            {
                if (joined > 0 && runs[i].getStart() <= runs[joined - 1].getEnd())
                    runs[joined - 1] = runs[joined - 1].getUnionWith (runs[i]);
                else
                    runs[joined++] = runs[i];
            }
            count = joined;
        }
    };

    /** The rows that change between two ranges of covered rows. */
    std::array<juce::Range<int>, 2> changedRows (juce::Range<int> before, juce::Range<int> now)
    {
        if (before.isEmpty() || now.isEmpty())
            return { { before, now } };

        return { { { std::min (before.getStart(), now.getStart()), std::max (before.getStart(), now.getStart()) },
                   { std::min (before.getEnd(), now.getEnd()), std::max (before.getEnd(), now.getEnd()) } } };
    }
} // namespace

/** The vertical extent of an area at a few points across one pixel column, and the rows it
    covers completely and in part. */
struct TraceCanvas::ColumnExtent
{
    std::array<float, subSamples> lo {}, hi {};
    int count = 0;
    juce::Range<int> full, rows; // rows covered completely, and all rows the area reaches

    void add (float y, float edge)
    {
        lo[(size_t) count] = std::min (y, edge);
        hi[(size_t) count++] = std::max (y, edge);
    }

    float minLo() const { return *std::min_element (lo.begin(), lo.begin() + count); }
    float maxLo() const { return *std::max_element (lo.begin(), lo.begin() + count); }
    float minHi() const { return *std::min_element (hi.begin(), hi.begin() + count); }
    float maxHi() const { return *std::max_element (hi.begin(), hi.begin() + count); }

    /** The rows the area covers in part: above and below the full ones. */
    std::array<juce::Range<int>, 2> partial() const
    {
        if (full.isEmpty())
            return { { rows, {} } };

        return { { { rows.getStart(), full.getStart() }, { full.getEnd(), rows.getEnd() } } };
    }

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

void TraceCanvas::Column::record (juce::Range<int> rows)
{
    if (rows.isEmpty())
        return;

    if (count > 0 && (count == maxDrawn || (drawn[count - 1].getEnd() >= rows.getStart() && rows.getEnd() >= drawn[count - 1].getStart())))
        drawn[count - 1] = drawn[count - 1].getUnionWith (rows);
    else
        drawn[count++] = rows;
}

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
        frame = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false, tarrow::HugePageImageType());
        columns.assign ((size_t) bounds.getWidth(), {});
        changed.assign ((size_t) bounds.getWidth(), {});
        nearest.assign ((size_t) bounds.getHeight(), far);
    }

    area = region.getIntersection (bounds);
    for (auto x = area.getX(); x < area.getRight(); ++x)
        changed[(size_t) x] = {};
    return area.withWidth (std::min (stripWidth, area.getWidth()));
}

juce::Rectangle<int> TraceCanvas::nextStrip (juce::Rectangle<int> strip) const
{
    const auto x = strip.getRight();
    return x < area.getRight() ? area.withLeft (x).withWidth (std::min (stripWidth, area.getRight() - x)) : juce::Rectangle<int>();
}

void TraceCanvas::drawFrame (juce::Graphics& g, float w, float h) const
{
    if (! frame.isValid())
        return;

    const auto toArea = juce::AffineTransform::scale (w / (float) bounds.getWidth(), h / (float) bounds.getHeight());
    tarrow::drawOpaqueImage (g, frame, toArea);
}

void TraceCanvas::touch (int x, juce::Range<int> rows) const
{
    if (rows.isEmpty())
        return;

    auto& c = changed[(size_t) x];
    c = c.isEmpty() ? rows : c.getUnionWith (rows);
}

juce::RectangleList<int> TraceCanvas::changedArea (int columnsPerRect) const
{
    // Neighbouring bands join while that paints little more than they hold: every rectangle
    // costs each later drawing of the paint a pass of JUCE's clipping.
    constexpr juce::int64 joinedAreaLimit = 5, bandsAreaShare = 4; // at most 5/4 of the two
    const auto areaOf = [] (juce::Rectangle<int> r)
    { return (juce::int64) r.getWidth() * r.getHeight(); };

    juce::RectangleList<int> result;
    juce::Rectangle<int> pending;
    const auto step = std::max (1, columnsPerRect);

    for (auto x = area.getX(); x < area.getRight(); x += step)
    {
        const auto width = std::min (step, area.getRight() - x);
        auto rows = juce::Range<int>();
        for (auto c = x; c < x + width; ++c)
            if (const auto r = changed[(size_t) c]; ! r.isEmpty())
                rows = rows.isEmpty() ? r : rows.getUnionWith (r);

        if (rows.isEmpty())
            continue;

        const juce::Rectangle<int> band { x, rows.getStart(), width, rows.getLength() };
        const auto joined = pending.isEmpty() ? band : pending.getUnion (band);

        if (pending.isEmpty() || areaOf (joined) * bandsAreaShare <= (areaOf (pending) + areaOf (band)) * joinedAreaLimit)
        {
            pending = joined;
            continue;
        }

        result.addWithoutMerging (pending);
        pending = band;
    }

    if (! pending.isEmpty())
        result.addWithoutMerging (pending);

    return result;
}

void TraceCanvas::forgetColumns (juce::Range<int> run)
{
    for (auto x = run.getStart(); x < run.getEnd(); ++x)
        columns[(size_t) x] = {};
}

void TraceCanvas::stroke (const Line& line, const Brush& brush)
{
    if (line.empty() || window.isEmpty())
        return;

    const Pixels pixels (frame, juce::Image::BitmapData::readWrite);
    const auto reach = brush.reach, reach2 = reach * reach;
    const auto segments = std::max<size_t> (1, line.size() - 1); // a lone point is a segment of no length
    auto first = std::min (segments - 1, segmentAt (line, (float) window.getX() + 0.5f - reach));

    for (int x = window.getX(); x < window.getRight(); ++x)
    {
        const auto px = (float) x + 0.5f;

        // Segments that end before the reach (or where no x is known) are behind every later column.
        while (first + 1 < segments && ! (line[first + 1].x >= px - reach))
            ++first;

        auto reached = juce::Range<int>::emptyRange (window.getY());

        for (auto i = first; i < segments && ! (line[i].x > px + reach); ++i)
            reached = reachSegment (px, line[i], line[std::min (i + 1, line.size() - 1)], reach, reached);

        // Only the rows a pen covers change; a transparent step leaves its pixel as it is.
        auto drawn = juce::Range<int>::emptyRange (reached.getStart());
        auto* pixel = reached.isEmpty() ? nullptr : pixels.at (x, reached.getStart());
        for (auto y = reached.getStart(); y < reached.getEnd(); ++y, pixel = juce::addBytesToPointer (pixel, pixels.data.lineStride))
            if (const auto d2 = nearest[(size_t) y]; d2 < reach2)
                if (const auto& colour = brush.colours[(size_t) (d2 * brush.stepsPerSquaredPixel + 0.5f)]; colour.getNativeARGB() != 0)
                {
                    pixel->blend (colour);
                    drawn = drawn.isEmpty() ? juce::Range<int> (y, y + 1) : drawn.withEnd (y + 1);
                }

        columns[(size_t) x].record (drawn);
        touch (x, drawn);
    }
}

juce::Range<int> TraceCanvas::reachSegment (float px, Point a, Point b, float reach, juce::Range<int> reached)
{
    if (! showable (a) || ! showable (b))
        return reached;

    // The heights the segment takes within reach of the column, then the rows that may lie within
    // reach of them.
    const auto left = std::min (a, b, [] (Point p, Point q)
                                { return p.x < q.x; }),
               right = a.x <= b.x ? b : a;
    const auto from = std::max (left.x, px - reach), to = std::min (right.x, px + reach);

    if (from > to)
        return reached;

    const auto slope = right.x > left.x ? (right.y - left.y) / (right.x - left.x) : 0.0f;
    const auto low = std::min (left.y, right.y), high = std::max (left.y, right.y);
    const auto y0 = right.x > left.x ? juce::jlimit (low, high, left.y + slope * (from - left.x)) : low;
    const auto y1 = right.x > left.x ? juce::jlimit (low, high, left.y + slope * (to - left.x)) : high;
    // A row's centre must lie nearer than the reach: the rows beyond, which would take at most
    // the brush's last, empty step, are left out.
    const auto rows = window.getVerticalRange().getIntersectionWith ({ floorToInt (std::min (y0, y1) - reach - 0.5f) + 1,
                                                                       ceilToInt (std::max (y0, y1) + reach - 0.5f) });

    if (rows.isEmpty())
        return reached;

    // Rows new to this column start out of reach.
    const auto joined = reached.isEmpty() ? rows : reached.getUnionWith (rows);
    std::fill (nearest.begin() + joined.getStart(), nearest.begin() + (reached.isEmpty() ? joined.getEnd() : reached.getStart()), far);
    if (! reached.isEmpty())
        std::fill (nearest.begin() + reached.getEnd(), nearest.begin() + joined.getEnd(), far);

    const auto d = b - a;
    const auto length2 = d.x * d.x + d.y * d.y;
    const auto inverseLength2 = length2 > 0.0f ? 1.0f / length2 : 0.0f;
    const auto qx0 = px - a.x, along0 = qx0 * d.x;
    auto* distances = nearest.data() + rows.getStart();
    const auto firstY = (float) rows.getStart() + 0.5f - a.y;

    for (int i = 0; i < rows.getLength(); ++i)
    {
        const auto py = firstY + (float) i;
        const auto t = std::min (1.0f, std::max (0.0f, (along0 + py * d.y) * inverseLength2));
        const auto qx = qx0 - d.x * t, qy = py - d.y * t;
        distances[i] = std::min (distances[i], qx * qx + qy * qy);
    }

    return joined;
}

void TraceCanvas::measureArea (const Line& line, float edge, juce::Range<int> rows, Extents& extents) const
{
    LineWalker walker (line, (float) window.getX());

    for (int x = window.getX(); x < window.getRight(); ++x)
    {
        auto& extent = extents[(size_t) (x - window.getX())];
        extent = {};

        for (int j = 0; j < subSamples; ++j)
            if (const auto y = walker.yAt ((float) x + ((float) j + 0.5f) / (float) subSamples); std::isfinite (y))
                extent.add (y, edge);

        if (extent.count == 0)
            continue;

        const auto rowTop = rows.clipValue (floorToInt (extent.minLo()));
        extent.rows = { rowTop, juce::jlimit (rowTop, rows.getEnd(), ceilToInt (extent.maxHi())) };

        if (extent.count == subSamples)
        {
            const auto top = rows.clipValue (ceilToInt (extent.maxLo()));
            extent.full = { top, juce::jlimit (top, rows.getEnd(), floorToInt (extent.minHi())) };
        }
    }
}

template <typename Paint>
void TraceCanvas::paintEdges (const Extents& extents, Paint&& paint) const
{
    for (int x = window.getX(); x < window.getRight(); ++x)
        for (const auto part : extents[(size_t) (x - window.getX())].partial())
            for (auto y = part.getStart(); y < part.getEnd(); ++y)
                if (const auto amount = extents[(size_t) (x - window.getX())].coverage (y); amount > 0)
                    paint (x, y, amount);
}

template <typename Painter>
void TraceCanvas::layRows (juce::Range<int> run, const Extents& input, const Extents& reduction, const Painter& painter) const
{
    // Rows alike across the run are one copy; only the others take a scan of the columns.
    const auto inputFull = [&] (int x)
    { return input[(size_t) (x - window.getX())].full; };
    const auto reductionFull = [&] (int x)
    { return reduction[(size_t) (x - window.getX())].full; };
    const RunCover inputCover (run, window.getVerticalRange(), inputFull), reductionCover (run, window.getVerticalRange(), reductionFull);

    for (auto y = window.getY(); y < window.getBottom(); ++y)
    {
        if (inputCover.even (y) && reductionCover.even (y))
        {
            painter.run (y, run.getStart(), run.getEnd(), inputCover.all.contains (y), reductionCover.all.contains (y));
            continue;
        }

        for (auto x = run.getStart(); x < run.getEnd();)
        {
            const auto start = x;
            const auto inInput = inputFull (x).contains (y), inReduction = reductionFull (x).contains (y);

            while (x < run.getEnd() && inputFull (x).contains (y) == inInput && reductionFull (x).contains (y) == inReduction)
                ++x;

            painter.run (y, start, x, inInput, inReduction);
        }
    }
}

template <typename Painter>
void TraceCanvas::layAgain (int x, const Column& column, const ColumnExtent& input, const ColumnExtent& reduction, const Painter& painter) const
{
    // Each row once, however many of the reasons below hold for it.
    RowRuns<Column::maxDrawn + 8> runs;

    for (size_t i = 0; i < column.count; ++i)
        runs.add (column.drawn[i]);

    // An area's edge starts from what lies under it; rows between its old and new extent change.
    for (const auto* extent : { &input, &reduction })
        for (const auto part : extent->partial())
            runs.add (part);

    for (const auto rows : changedRows (column.input, input.full))
        runs.add (rows);

    for (const auto rows : changedRows (column.reduction, reduction.full))
        runs.add (rows);

    runs.join();
    for (size_t i = 0; i < runs.count; ++i)
    {
        const auto within = runs.runs[i].getIntersectionWith (window.getVerticalRange());
        painter.column (x, within, input.full, reduction.full);
        touch (x, within);
    }
}

void TraceCanvas::remember (int x, const ColumnExtent& input, const ColumnExtent& reduction, bool known)
{
    auto& column = columns[(size_t) x];
    column = {};
    column.input = input.full;
    column.reduction = reduction.full;
    column.known = known;

    for (const auto* extent : { &input, &reduction })
        for (const auto part : extent->partial())
            column.record (part);
}

bool TraceCanvas::fits (const Backdrop& backdrop) const
{
    const auto isRgb = [] (const juce::Image& image)
    { return image.isValid() && image.getFormat() == juce::Image::RGB; };
    const auto& lane = backdrop.lane;

    return isRgb (backdrop.plain) && isRgb (backdrop.shaded) && isRgb (lane) && isRgb (backdrop.laneShaded)
           && backdrop.plain.getBounds() == bounds && backdrop.shaded.getBounds() == bounds
           && lane.getWidth() == bounds.getWidth() && backdrop.laneShaded.getBounds() == lane.getBounds()
           && backdrop.laneTop >= 0 && backdrop.laneTop <= bounds.getHeight() - lane.getHeight();
}

void TraceCanvas::hold (const Backdrop& backdrop)
{
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    { return a.getPixelData() == b.getPixelData(); };

    if (same (backdrop.plain, held.plain) && same (backdrop.shaded, held.shaded) && same (backdrop.lane, held.lane)
        && same (backdrop.laneShaded, held.laneShaded) && backdrop.laneTop == held.laneTop)
        return;

    forgetColumns ({ 0, bounds.getWidth() });
    held = backdrop;
}

void TraceCanvas::lay (const Line& input, float inputEdge, const Line& reduction, float reductionEdge, const Backdrop& backdrop)
{
    if (window.isEmpty())
        return;

    if (! fits (backdrop))
    {
        jassertfalse;
        forgetColumns (window.getHorizontalRange());
        return;
    }

    hold (backdrop);
    using Mode = juce::Image::BitmapData::ReadWriteMode;
    const Pixels pixels (frame, Mode::readWrite), plain (backdrop.plain, Mode::readOnly), shaded (backdrop.shaded, Mode::readOnly);
    const Pixels lane (backdrop.lane, Mode::readOnly, backdrop.laneTop), laneShaded (backdrop.laneShaded, Mode::readOnly, backdrop.laneTop);
    const BackdropPainter painter { pixels, { &plain, &shaded, &lane, &laneShaded } };
    const juce::Range<int> laneRows (backdrop.laneTop, backdrop.laneTop + backdrop.lane.getHeight());
    Extents inputExtents, reductionExtents;
    measureArea (input, inputEdge, window.getVerticalRange(), inputExtents);
    measureArea (reduction, reductionEdge, window.getVerticalRange().getIntersectionWith (laneRows), reductionExtents);
    const auto at = [&] (const Extents& extents, int x) -> const ColumnExtent&
    { return extents[(size_t) (x - window.getX())]; };

    // Columns drawn whole before are laid again where they changed; the others are laid whole,
    // row by row over each run of them.
    const auto wholeColumns = window.getVerticalRange() == bounds.getVerticalRange();
    auto run = juce::Range<int>::emptyRange (window.getX());

    for (int x = window.getX(); x <= window.getRight(); ++x)
    {
        if (x < window.getRight() && ! (wholeColumns && columns[(size_t) x].known))
        {
            run = run.withEnd (x + 1);
            remember (x, at (inputExtents, x), at (reductionExtents, x), wholeColumns);
            continue;
        }

        if (! run.isEmpty())
        {
            layRows (run, inputExtents, reductionExtents, painter);
            for (auto c = run.getStart(); c < run.getEnd(); ++c)
                touch (c, window.getVerticalRange());
        }

        run = juce::Range<int>::emptyRange (x + 1);

        if (x < window.getRight())
        {
            layAgain (x, columns[(size_t) x], at (inputExtents, x), at (reductionExtents, x), painter);
            remember (x, at (inputExtents, x), at (reductionExtents, x), wholeColumns);
        }
    }

    paintEdges (inputExtents, [&] (int x, int y, juce::uint32 amount)
                { painter.edge (x, y, amount, true, at (reductionExtents, x).full.contains (y)); });
    paintEdges (reductionExtents, [&] (int x, int y, juce::uint32 amount)
                { painter.edge (x, y, amount, at (inputExtents, x).full.contains (y), true); });
}
} // namespace vise
