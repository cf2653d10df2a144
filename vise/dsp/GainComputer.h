#pragma once

#include "vise/dsp/EngineBlock.h"
#include "vise/dsp/EngineSettings.h"
#include "vise/dsp/StyleTraits.h"

#include <algorithm>

namespace vise
{
/** The static curve (threshold, ratio, knee, range) and stereo linking, built once per block from
    the settings and the style. The audio path turns levels into target reductions with it; auto
    makeup asks it for the steady-state output level. */
struct GainComputer
{
    /** A feedback detector hears the output: a reduction of s dB per dB of output overshoot is a
        ratio of 1 + s, so this acts as 41:1 at most. */
    static constexpr float maxFeedbackSlope = 40.0f;
    /** Halvings of the feedback solution's interval (range + 1 dB wide): exact far below 0.001 dB. */
    static constexpr int feedbackBisections = 40;

    bool feedback = false;
    float slope = 0.0f, knee = 0.0f, twoKnee = 1.0f, threshold = 0.0f, range = 0.0f, linkAmount = 0.0f;

    static GainComputer fromSettings (const EngineSettings& s, const StyleTraits& traits) noexcept
    {
        GainComputer g;
        g.feedback = traits.feedback && ! s.externalSc;
        const auto ratio = std::max (1.0f, s.ratio);
        g.slope = g.feedback ? std::min (maxFeedbackSlope, ratio - 1.0f) : 1.0f - 1.0f / ratio;
        g.knee = std::max (traits.minKnee, s.knee);
        g.twoKnee = g.knee > 0.0f ? 2.0f * g.knee : 1.0f;
        g.threshold = s.threshold;
        g.range = s.range;
        g.linkAmount = s.link / 100.0f;
        return g;
    }

    /** The gain in dB (<= 0) for a level `over` dB above the threshold, limited to -range.
        Without branches, so loops over it vectorise. */
    float gain (float over) const noexcept
    {
        const auto halfKnee = 0.5f * knee;
        const auto d = over + halfKnee;
        const auto curved = -slope * d * d / twoKnee;
        const auto straight = -slope * over;
        const bool inKnee = (knee > 0.0f) & (over <= halfKnee) & (over >= -halfKnee);
        const auto g = inKnee ? curved : (over > 0.0f ? straight : 0.0f);
        return g > -range ? g : -range;
    }

    /** The target reduction in dB (>= 0) of a channel at levelDb when the louder one is at maxLevelDb. */
    float target (float levelDb, float maxLevelDb) const noexcept
    {
        const auto linked = (1.0f - linkAmount) * levelDb + linkAmount * maxLevelDb;
        return -gain (linked - threshold);
    }

    /** target over `count` samples of n channels. */
    template <int n>
    VISE_FORCE_INLINE void targetSpan (const float (*levelDb)[engineChunk], float (*T)[engineChunk], int count) const noexcept
    {
        if constexpr (n > 1)
        {
            for (int k = 0; k < count; ++k)
            {
                const auto maxLevelDb = std::max (levelDb[0][k], levelDb[1][k]);
                T[0][k] = target (levelDb[0][k], maxLevelDb);
                T[1][k] = target (levelDb[1][k], maxLevelDb);
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
                T[0][k] = target (levelDb[0][k], levelDb[0][k]);
        }
    }

    /** The steady-state output level in dB for a steady input level in dB (no ballistics, no makeup). */
    float staticCurve (float x) const noexcept
    {
        if (! feedback)
            return x + gain (x - threshold);

        // The detector hears the output: solve y = x + gain (y - threshold) for y.
        auto lo = x - range - 1.0f;
        auto hi = x;
        for (int i = 0; i < feedbackBisections; ++i)
        {
            const auto mid = 0.5f * (lo + hi);
            const auto needed = mid - gain (mid - threshold);
            if (needed > x)
                hi = mid;
            else
                lo = mid;
        }
        return 0.5f * (lo + hi);
    }
};
} // namespace vise
