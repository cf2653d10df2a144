#pragma once

#include <algorithm>
#include <cmath>

namespace vise
{
/** The lookahead in samples: rounded in single precision, at most the delay line's length - 1. */
inline int lookaheadSamples (float lookaheadMs, float sampleRate, int delayLength) noexcept
{
    const auto l = static_cast<long> (std::lrint (lookaheadMs * 0.001f * sampleRate));
    return static_cast<int> (std::clamp (l, 0L, static_cast<long> (delayLength - 1)));
}

/** The latency the engine reports: the lookahead plus the colour stage's, whether or not colour is in use. */
inline int engineLatency (float lookaheadMs, float sampleRate, int delayLength, int colourLatency) noexcept
{
    return lookaheadSamples (lookaheadMs, sampleRate, delayLength) + colourLatency;
}
} // namespace vise
