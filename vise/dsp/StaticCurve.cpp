#include "vise/dsp/StaticCurve.h"

#include "vise/dsp/StyleTraits.h"

#include <algorithm>

namespace vise
{
float staticCurve (const EngineSettings& settings, float x) noexcept
{
    const auto traits = styleTraits (settings.style);
    const auto knee = std::max (traits.minKnee, settings.knee);
    const auto range = settings.range;
    const auto ratio = std::max (1.0f, settings.ratio);

    if (! traits.feedback || settings.externalSc)
        return x + kneeGain (x - settings.threshold, 1.0f - 1.0f / ratio, knee, range);

    // The feedback detector hears the output: solve y = x + g (y - threshold) for y.
    const auto s = std::min (40.0f, ratio - 1.0f);
    auto lo = x - range - 1.0f;
    auto hi = x;

    for (int i = 0; i < 40; ++i)
    {
        const auto mid = 0.5f * (lo + hi);
        const auto needed = mid - kneeGain (mid - settings.threshold, s, knee, range);
        if (needed > x)
            hi = mid;
        else
            lo = mid;
    }

    return 0.5f * (lo + hi);
}
} // namespace vise
