#pragma once

#include <algorithm>
#include <cmath>

namespace vise
{
/** A delay per channel of any length up to maxDelay samples, so that a fixed time can be heard
    late at any rate: Lagrange interpolation over `taps` samples, placed so the delay falls
    between the middle two where the past allows (half-way between samples, eight taps lose
    0.05 dB of a 10 kHz tone at 48 kHz, four lost 0.53 dB). A whole number of samples passes
    exactly: one weight is 1, the others 0. */
class FractionalDelay
{
public:
    static constexpr int ringSize = 64, taps = 8;
    static_assert (taps == 8, "push adds eight products");
    static constexpr double maxDelay = ringSize - taps + 1;

    /** Works out the weights (not for the audio thread's every sample). */
    void setDelay (double samples) noexcept
    {
        const auto d = std::clamp (samples, 0.0, maxDelay);
        first = std::max (0, static_cast<int> (std::floor (d)) - (taps / 2 - 1));
        const auto t = d - first;
        for (int k = 0; k < taps; ++k)
        {
            double w = 1.0;
            for (int m = 0; m < taps; ++m)
                if (m != k)
                    w *= (t - m) / (double) (k - m);
            reversed[taps - 1 - k] = static_cast<float> (w);
        }
    }

    void clear() noexcept
    {
        index = 0;
        std::fill (&ring[0][0], &ring[0][0] + 2 * 2 * ringSize, 0.0f);
    }

    /** Writes channel j's sample and returns the signal as it was the delay ago. */
    float push (int j, float x) noexcept
    {
        // Each sample is written twice, a ring apart, so the taps always lie side by side.
        auto* r = ring[j];
        r[index] = r[index + ringSize] = x;
        const auto* tap = r + index + ringSize - first - (taps - 1);
        float p[taps];
        for (int k = 0; k < taps; ++k)
            p[k] = reversed[k] * tap[k];
        return ((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]));
    }
    void advance() noexcept { index = (index + 1) & (ringSize - 1); }

    /** Every sample still to come out is within `limit` of zero. */
    bool isSettled (float limit) const noexcept
    {
        return std::all_of (&ring[0][0], &ring[0][0] + 2 * 2 * ringSize, [limit] (float x)
                            { return std::abs (x) <= limit; });
    }

private:
    int first = 0, index = 0;
    // The weights from the oldest tap to the newest.
    float reversed[taps] {};
    float ring[2][2 * ringSize] {};
};
} // namespace vise
