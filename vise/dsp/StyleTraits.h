#pragma once

namespace vise
{
/** The per-style constants of the compressor. */
struct StyleTraits
{
    bool feedback = false; // the detector hears the engine's own output
    float rmsWindowMs = 0.0f; // mean-square window; 0 measures peaks
    float programDependence = 0.0f; // how far long compression stretches the release
    float minKnee = 0.0f; // dB
    float grit = 0.0f; // residual reduction of the grit stage; 0 disables it
    float attackScale = 1.0f;
    float releaseScale = 1.0f; // also scales the auto-release time constants
    float baseColour = 0.0f; // colour amount present even at colour 0
    bool peakHold = false; // the peak detector holds for 10 ms
    bool punch = false; // hold-then-clamp attack
    bool optoRelease = false; // held two-stage release
};

inline bool operator== (const StyleTraits& a, const StyleTraits& b) noexcept
{
    return a.feedback == b.feedback && a.rmsWindowMs == b.rmsWindowMs && a.programDependence == b.programDependence
           && a.minKnee == b.minKnee && a.grit == b.grit && a.attackScale == b.attackScale && a.releaseScale == b.releaseScale
           && a.baseColour == b.baseColour && a.peakHold == b.peakHold && a.punch == b.punch && a.optoRelease == b.optoRelease;
}
inline bool operator!= (const StyleTraits& a, const StyleTraits& b) noexcept { return ! (a == b); }

/** The styles, in the order of the style parameter's choices. */
enum class Style
{
    clean,
    punch,
    glue,
    opto,
    vintage
};

inline constexpr int numStyles = 5;

/** The style parameter's index of a style. */
constexpr int styleIndex (Style style) noexcept
{
    return static_cast<int> (style);
}

/** The row of the style table. */
StyleTraits styleTraits (Style style) noexcept;
/** The row for a style parameter index; an unknown index gives Clean without its peak hold. */
StyleTraits styleTraits (int style) noexcept;
} // namespace vise
