#pragma once

#include <algorithm>

namespace vise
{
/** A short delay per channel (at most ringSize - 1 samples) that keeps one path in time with
    another that runs through an oversampler: the clean path with the colour residual, the grit
    residual with the colour's. */
class AlignmentRing
{
public:
    static constexpr int ringSize = 16;

    void setDelay (int samples) noexcept { delay = std::clamp (samples, 0, ringSize - 1); }
    int getDelay() const noexcept { return delay; }

    void clear() noexcept
    {
        index = 0;
        std::fill (&ring[0][0], &ring[0][0] + 2 * ringSize, 0.0f);
    }

    /** Takes over another ring's contents and write position (not its delay). */
    void copyFrom (const AlignmentRing& other) noexcept
    {
        std::copy (&other.ring[0][0], &other.ring[0][0] + 2 * ringSize, &ring[0][0]);
        index = other.index;
    }

    /** Writes channel j's sample and returns the one written `delay` samples ago. */
    float push (int j, float x) noexcept
    {
        ring[j][index] = x;
        return ring[j][(index - delay) & mask];
    }
    void advance() noexcept { index = (index + 1) & mask; }

    /** push over `count` consecutive samples of channel j, from `in` to `out` (which must not
        overlap); advance (count) follows once all channels are done. */
    void pushRun (int j, const float* in, float* out, int count) noexcept
    {
        auto* r = ring[j];
        if (count < ringSize)
        {
            auto at = index;
            for (int i = 0; i < count; ++i)
            {
                r[at] = in[i];
                out[i] = r[(at - delay) & mask];
                at = (at + 1) & mask;
            }
            return;
        }

        // A longer run is a plain shift: the first `delay` samples come from the ring, the rest
        // from the run itself, and the ring keeps the run's last samples.
        for (int i = 0; i < delay; ++i)
            out[i] = r[(index - delay + i) & mask];
        std::copy (in, in + count - delay, out + delay);
        for (int i = count - ringSize; i < count; ++i)
            r[(index + i) & mask] = in[i];
    }
    void advance (int count) noexcept { index = (index + count) & mask; }

private:
    static constexpr int mask = ringSize - 1;
    int delay = 0;
    int index = 0;
    float ring[2][ringSize] {};
};
} // namespace vise
