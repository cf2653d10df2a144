#pragma once

namespace vise
{
/** The per-style constants of the compressor. */
struct StyleTraits
{
    bool feedback = false;
    float rmsWindowMs = 0.0f;
    float programDependence = 0.0f;
    float minKnee = 0.0f;
    float grit = 0.0f;
    float attackScale = 1.0f;
    float releaseScale = 1.0f;
    float baseColour = 0.0f;
    bool peakHold = false;
    bool punch = false;
    bool optoRelease = false;
};

enum Style
{
    clean = 0,
    punch,
    glue,
    opto,
    vintage,
    numStyles
};

/** The row of the style table; an unknown index gives Clean without its peak hold. */
StyleTraits styleTraits (int style) noexcept;
} // namespace vise
