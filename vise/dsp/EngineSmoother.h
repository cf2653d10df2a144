/*
 * Glides a value to its target sample by sample: reset fixes the ramp length and start, setTarget
 * derives a step from the current value, and next applies it.
 */
#pragma once

#include <cmath>

namespace vise
{
/** A ramp to a target over a fixed number of samples, linear or multiplicative (for gains and
    times, which must stay positive). */
struct EngineSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    int remaining = 0;
    float step = 0.0f;
    int rampLength = 0;
    bool multiplicative = false;

    void reset (int newRampLength, float value) noexcept
    {
        rampLength = newRampLength;
        current = target = value;
        remaining = 0;
    }

    void setTarget (float newTarget) noexcept
    {
        // Setting the same target again must not restart a running ramp.
        if (newTarget == target)
            return;

        target = newTarget;

        // The logarithms below need both ends positive; otherwise the value jumps.
        if (rampLength <= 0 || (multiplicative && (current <= 0.0f || newTarget <= 0.0f)))
        {
            current = newTarget;
            remaining = 0;
            return;
        }

        remaining = rampLength;
        // From 1 to 4 over 2 samples, the factor is 2 and the linear step 1.5.
        step = multiplicative ? std::exp ((std::log (newTarget) - std::log (current)) / static_cast<float> (rampLength))
                              : (newTarget - current) / static_cast<float> (rampLength);
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    bool isRamping() const noexcept { return remaining > 0; }

    float next() noexcept
    {
        if (remaining <= 0)
            return target;

        // The last step lands exactly on the target, dropping accumulated rounding.
        if (--remaining > 0)
            current = multiplicative ? current * step : current + step;
        else
            current = target;

        return current;
    }
};
} // namespace vise
