// The trace canvas against a plain rendering of the same traces: every pixel worked out on its
// own (its distance to every segment, each column's area at its sample points), with none of the
// canvas's shortcuts (strips, kept frames, runs of columns, rows limited to a segment's reach).

#include "vise/ui/TraceCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using vise::TraceCanvas;

namespace trace_reference // the test programs compile several files to a unit
{
using Line = TraceCanvas::Line;
using Point = juce::Point<float>;
constexpr int subSamples = 4; // per pixel column, as the canvas samples an area's line

juce::PixelRGB& at (const juce::Image::BitmapData& data, int x, int y) { return *reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y)); }

juce::Image noise (int w, int h, juce::Random& random)
{
    juce::Image image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at (data, x, y).set (juce::PixelARGB (255, (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256)));
    return image;
}

/** The line's height at x on the segment that holds it, NaN outside the line. */
float heightAt (const Line& line, float x)
{
    if (line.empty() || x < line.front().x || x > line.back().x)
        return std::numeric_limits<float>::quiet_NaN();

    size_t i = 0;
    while (i + 2 < line.size() && line[i + 1].x < x)
        ++i;

    const auto a = line[i], b = line[std::min (i + 1, line.size() - 1)];
    return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
}

/** An area's extent in one column: the part of each sample's span [lo, hi] in row y. */
struct Column
{
    std::vector<std::pair<float, float>> spans;

    Column (const Line& line, float edge, int x)
    {
        for (int j = 0; j < subSamples; ++j)
            if (const auto y = heightAt (line, (float) x + ((float) j + 0.5f) / (float) subSamples); std::isfinite (y))
                spans.emplace_back (std::min (y, edge), std::max (y, edge));
    }

    bool full (int y) const
    {
        if (spans.size() != (size_t) subSamples)
            return false;
        for (const auto& [lo, hi] : spans)
            if (! (lo <= (float) y && hi >= (float) y + 1.0f))
                return false;
        return true;
    }

    juce::uint32 coverage (int y) const
    {
        auto covered = 0.0f;
        for (const auto& [lo, hi] : spans)
            covered += juce::jlimit (0.0f, 1.0f, std::min ((float) y + 1.0f, hi) - std::max ((float) y, lo));
        return (juce::uint32) (juce::jlimit (0.0f, 1.0f, covered / (float) subSamples) * 256.0f + 0.5f);
    }
};

float squaredDistance (Point p, Point a, Point b)
{
    const auto d = b - a;
    const auto length2 = d.x * d.x + d.y * d.y;
    const auto t = length2 > 0.0f ? juce::jlimit (0.0f, 1.0f, ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2) : 0.0f;
    const auto q = p - (a + d * t);
    return q.x * q.x + q.y * q.y;
}

bool showable (Point p) { return std::abs (p.x) <= 1.0e6f && std::abs (p.y) <= 1.0e6f; }

void strokeReference (const juce::Image::BitmapData& out, const Line& line, const TraceCanvas::Brush& brush)
{
    std::vector<std::pair<Point, Point>> near;

    for (int x = 0; x < out.width; ++x)
    {
        // The segments within reach of the column's centre, by their bounds, and the rows they
        // may reach.
        near.clear();
        auto top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
        for (size_t i = 0; i + 1 < std::max<size_t> (2, line.size()); ++i)
        {
            const auto a = line[i], b = line[std::min (i + 1, line.size() - 1)];
            if (showable (a) && showable (b) && std::min (a.x, b.x) - brush.reach <= (float) x + 0.5f && std::max (a.x, b.x) + brush.reach >= (float) x + 0.5f)
            {
                near.emplace_back (a, b);
                top = std::min ({ top, a.y, b.y });
                bottom = std::max ({ bottom, a.y, b.y });
            }
        }

        if (near.empty())
            continue;

        const auto firstRow = std::max (0, (int) std::floor (top - brush.reach) - 1), endRow = std::min (out.height, (int) std::ceil (bottom + brush.reach) + 1);
        for (int y = firstRow; y < endRow; ++y)
        {
            auto nearest = std::numeric_limits<float>::max();
            for (const auto& [a, b] : near)
                nearest = std::min (nearest, squaredDistance ({ (float) x + 0.5f, (float) y + 0.5f }, a, b));

            if (nearest < brush.reach * brush.reach)
                at (out, x, y).blend (brush.colours[(size_t) (nearest * brush.stepsPerSquaredPixel + 0.5f)]);
        }
    }
}

/** Lays the backdrop under the areas: each pixel from the image of the areas that cover it
    whole, then each area's edge tweened towards its image by the part it covers. */
void layReference (const juce::Image::BitmapData& out, const TraceCanvas::Backdrop& backdrop, const Line& input, float inputEdge, const Line& reduction, float reductionEdge)
{
    using Mode = juce::Image::BitmapData::ReadWriteMode;
    const juce::Image::BitmapData plain (backdrop.plain, Mode::readOnly), shaded (backdrop.shaded, Mode::readOnly);
    const juce::Image::BitmapData lane (backdrop.lane, Mode::readOnly), laneShaded (backdrop.laneShaded, Mode::readOnly);
    const juce::Range<int> laneRows (backdrop.laneTop, backdrop.laneTop + backdrop.lane.getHeight());
    const auto source = [&] (int x, int y, bool inInput, bool inReduction) -> juce::PixelRGB
    {
        if (inReduction)
            return at (inInput ? laneShaded : lane, x, y - backdrop.laneTop);
        return at (inInput ? shaded : plain, x, y);
    };

    for (int x = 0; x < out.width; ++x)
    {
        const Column inArea (input, inputEdge, x), reArea (reduction, reductionEdge, x);
        for (int y = 0; y < out.height; ++y)
        {
            const auto onLane = laneRows.contains (y);
            const auto inFull = inArea.full (y), reFull = onLane && reArea.full (y);
            auto& pixel = at (out, x, y);
            pixel = source (x, y, inFull, reFull);

            if (const auto amount = inArea.coverage (y); ! inFull && amount > 0)
                pixel.tween (source (x, y, true, reFull), amount);
            if (const auto amount = reArea.coverage (y); onLane && ! reFull && amount > 0)
                pixel.tween (source (x, y, inFull, true), amount);
        }
    }
}

/** The traces of one frame, in the frame's pixels. */
struct Traces
{
    Line input, output, reduction;
};

/** A trace of n points across the width, its height given for each point's x. */
Line across (float w, int n, const std::function<float (float)>& height)
{
    Line line;
    for (int i = 0; i < n; ++i)
    {
        const auto x = w * (float) i / (float) (n - 1);
        line.push_back ({ x, height (x) });
    }
    return line;
}

struct Case
{
    const char* name;
    float scale;
    std::function<Traces (float w, float h, float shift)> traces; // in units of the scale, moving with shift
};

std::vector<Case> cases()
{
    // A screen-like layout at scale 1: a 300 x 120 frame with the lane over rows 10 to 50.
    const auto flat = [] (float w, float h, float shift)
    {
        return Traces { across (w, 200, [=] (float x)
                                { return 0.6f * h + 0.001f * std::sin (x + shift); }),
                        across (w, 200, [=] (float)
                                { return 0.7f * h + shift; }),
                        across (w, 200, [=] (float)
                                { return 0.2f * h + shift; }) };
    };
    const auto steep = [] (float w, float h, float shift)
    {
        // Hits: a rise over most of the height within a pixel, then a slow fall.
        const auto hit = [=] (float x, float top, float bottom)
        { return top + (bottom - top) * std::min (1.0f, std::fmod (x + 37.0f * shift, 40.0f) / 30.0f); };
        return Traces { across (w, 400, [=] (float x)
                                { return hit (x, 0.15f * h, 0.95f * h); }),
                        across (w, 400, [=] (float x)
                                { return hit (x + 3.0f, 0.3f * h, 0.9f * h); }),
                        across (w, 400, [=] (float x)
                                { return hit (x + 5.0f, 0.4f * h, 0.1f * h); }) };
    };
    const auto clipped = [] (float w, float h, float shift)
    {
        // Beyond the frame's top and bottom, and past its left and right edges.
        const auto wave = [=] (float x, float phase)
        { return 0.5f * h + 0.9f * h * std::sin (0.05f * x + phase + shift); };
        auto input = across (w + 20.0f, 300, [=] (float x)
                             { return wave (x, 0.0f); });
        for (auto& p : input)
            p.x -= 10.0f;
        return Traces { input, across (w, 300, [=] (float x)
                                       { return wave (x, 1.0f); }),
                        across (w, 300, [=] (float x)
                                { return 0.1f * h + 0.5f * h * std::sin (0.03f * x + shift); }) };
    };
    const auto offLane = [] (float w, float h, float shift)
    {
        // The reduction line under the lane, above it, and in it; the input line in the lane.
        return Traces { across (w, 250, [=] (float x)
                                { return 0.25f * h + 6.0f * std::sin (0.2f * x + shift); }),
                        across (w, 250, [=] (float x)
                                { return 0.35f * h + 8.0f * std::sin (0.1f * x); }),
                        across (w, 250, [=] (float x)
                                { return x < w / 3 ? 0.8f * h + shift : (x < 2 * w / 3 ? -5.0f : 0.2f * h); }) };
    };

    std::vector<Case> result;
    for (const auto scale : { 1.0f, 1.25f, 2.0f })
        for (const auto& [name, traces] : { std::pair<const char*, std::function<Traces (float, float, float)>> { "flat", flat }, { "steep", steep }, { "clipped", clipped }, { "off-lane", offLane } })
            result.push_back ({ name, scale, traces });
    return result;
}
} // namespace trace_reference

using namespace trace_reference;

// Frame after frame (the kept frame drawn again as the traces move), the canvas draws what the
// plain rendering does, but where a distance rounds to the next of the brush's steps: up to two
// levels where its 2 px core fades, in a pixel or two of a thousand.
TEST (TraceCanvasReference, KeptFramesMatchAPlainRendering)
{
    for (const auto& c : cases())
    {
        const auto w = juce::roundToInt (300.0f * c.scale), h = juce::roundToInt (120.0f * c.scale);
        const juce::Range<int> lane (juce::roundToInt (10.0f * c.scale), juce::roundToInt (50.0f * c.scale));
        juce::Random random (11);
        const TraceCanvas::Backdrop backdrop { noise (w, h, random), noise (w, h, random), noise (w, lane.getLength(), random), noise (w, lane.getLength(), random), lane.getStart() };
        const TraceCanvas::Brush thin ({ { 1.0f * c.scale, juce::Colours::white.withAlpha (0.28f) } }), solid ({ { 1.3f * c.scale, juce::Colours::white.withAlpha (0.75f) } });
        const TraceCanvas::Brush glow ({ { 4.4f * c.scale, juce::Colours::white.withAlpha (0.04f) }, { 3.2f * c.scale, juce::Colours::white.withAlpha (0.08f) }, { 2.0f * c.scale, juce::Colours::white } });
        const auto inputEdge = (float) h, reductionEdge = (float) lane.getStart();
        TraceCanvas canvas;

        for (const auto shift : { 0.0f, 0.3f, 0.65f, 1.4f })
        {
            auto traces = c.traces ((float) w / c.scale, (float) h / c.scale, shift);
            for (auto* line : { &traces.input, &traces.output, &traces.reduction })
                for (auto& p : *line)
                    p *= c.scale;

            juce::Image target (juce::Image::RGB, w, h, false);
            {
                juce::Graphics g (target);
                canvas.render (g, (float) w, (float) h, target.getBounds(), target.getBounds(), [&]
                               {
                    canvas.lay (traces.input, inputEdge, traces.reduction, reductionEdge, backdrop);
                    canvas.stroke (traces.input, thin);
                    canvas.stroke (traces.output, solid);
                    canvas.stroke (traces.reduction, glow); });
            }

            juce::Image expected (juce::Image::RGB, w, h, false);
            {
                const juce::Image::BitmapData out (expected, juce::Image::BitmapData::readWrite);
                layReference (out, backdrop, traces.input, inputEdge, traces.reduction, reductionEdge);
                strokeReference (out, traces.input, thin);
                strokeReference (out, traces.output, solid);
                strokeReference (out, traces.reduction, glow);
            }

            auto worst = 0, differing = 0;
            const juce::Image::BitmapData drawn (target, juce::Image::BitmapData::readOnly), plain (expected, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const auto a = at (drawn, x, y), b = at (plain, x, y);
                    const auto most = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
                    worst = std::max (worst, most);
                    differing += most > 0 ? 1 : 0;
                }

            EXPECT_LE (worst, 2) << c.name << " at " << c.scale << ", shift " << shift;
            EXPECT_LE (differing, w * h / 1000) << c.name << " at " << c.scale << ", shift " << shift;
        }
    }
}
