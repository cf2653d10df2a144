#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vise
{
/** A trace's points in drawing order, with straight runs merged as the points arrive: a point
    on the line the current segment started along (within a hundredth of a pixel, further along
    it) extends that segment instead of adding a joint. The drawn line stays within two
    hundredths of a pixel of every point, and flat stretches (silence, steady reduction) cost the
    rasteriser one segment instead of hundreds of joints.

    Thread safety: none (message thread).
*/
class TracePoints
{
public:
    static constexpr float tolerance = 0.01f; // px

    TracePoints() { points.reserve (1024); }

    void clear() noexcept { points.clear(); }

    void add (juce::Point<float> p)
    {
        if (points.size() >= 2)
        {
            const auto fromStart = p - points[points.size() - 2];
            const auto along = fromStart.x * direction.x + fromStart.y * direction.y;
            const auto across = std::abs (fromStart.x * direction.y - fromStart.y * direction.x);

            if (across <= tolerance && along >= runLength)
            {
                points.back() = p;
                runLength = along;
                return;
            }
        }

        if (! points.empty())
        {
            const auto step = p - points.back();
            runLength = step.getDistanceFromOrigin();
            direction = runLength > 0.0f ? step / runLength : juce::Point<float> (1.0f, 0.0f);
        }

        points.push_back (p);
    }

    const std::vector<juce::Point<float>>& get() const noexcept { return points; }

private:
    std::vector<juce::Point<float>> points;
    juce::Point<float> direction { 1.0f, 0.0f };
    float runLength = 0.0f;
};
} // namespace vise
