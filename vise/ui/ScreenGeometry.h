#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vise
{
/** Where the history screen puts things, all derived from its size and gain-reduction range. */
struct ScreenGeometry
{
    static constexpr float plotLeft = 44.0f;
    static constexpr float rightInset = 4.0f;
    static constexpr float zeroDbY = 130.0f; // level 0 dB
    static constexpr float levelSpanDb = 40.0f; // 0 .. -40 dB spans h - 262 pixels
    static constexpr float levelRoom = 262.0f;
    static constexpr float laneTop = 10.0f, laneHeight = 100.0f;

    float w = 0.0f, h = 0.0f, rangeDb = 12.0f;

    float plotRight() const noexcept { return w - rightInset; }
    float spacing() const noexcept { return (w - 48.0f) / 719.0f; }
    float pixelsPerDb() const noexcept { return (h - levelRoom) / levelSpanDb; }

    float levelY (float db) const noexcept { return std::min (h, zeroDbY - db * pixelsPerDb()); }
    float reductionY (float gainDb) const noexcept { return std::min (rangeDb, -gainDb) / rangeDb * laneHeight + laneTop; }
    float thresholdY (float thresholdDb) const noexcept { return zeroDbY - thresholdDb * pixelsPerDb(); }
    juce::Point<float> beadCentre (float thresholdDb) const noexcept { return { w - 16.0f, thresholdY (thresholdDb) }; }

    /** The threshold's hit zone: the bead, or a band around the line. */
    bool hitsThreshold (juce::Point<float> p, float thresholdDb) const noexcept
    {
        constexpr float beadRadius = 11.0f, lineHalfHeight = 6.0f;
        const auto y = thresholdY (thresholdDb);
        return p.getDistanceFrom (beadCentre (thresholdDb)) < beadRadius
               || (p.x > 40.0f && p.x < plotRight() && std::abs (p.y - y) < lineHalfHeight);
    }
};

/** The pieces of r that none of the areas cover. */
inline std::vector<juce::Rectangle<int>> uncoveredPieces (juce::Rectangle<int> r, const std::vector<juce::Rectangle<int>>& areas)
{
    juce::RectangleList<int> pieces;

    if (! r.isEmpty())
        pieces.add (r);

    for (const auto& a : areas)
        pieces.subtract (a);

    return { pieces.begin(), pieces.end() };
}
} // namespace vise
