#pragma once

#include "vise/dsp/EngineSettings.h"

namespace vise
{
/** The soft-knee gain computer: the gain in dB (<= 0) for a level `over` dB above the threshold,
    limited to -range. */
inline float kneeGain (float over, float slope, float knee, float range) noexcept
{
    float g = 0.0f;
    const auto halfKnee = 0.5f * knee;

    if (knee > 0.0f && (over <= halfKnee && over >= -halfKnee))
    {
        const auto d = over + halfKnee;
        g = -slope * d * d / (2.0f * knee);
    }
    else if (over > 0.0f)
    {
        g = -slope * over;
    }

    return g > -range ? g : -range;
}

/** Steady-state output level in dB for a steady input level in dB (no ballistics, no makeup). */
float staticCurve (const EngineSettings& settings, float inputDb) noexcept;
} // namespace vise
