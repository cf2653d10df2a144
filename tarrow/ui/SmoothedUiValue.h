#pragma once

#include <cmath>

namespace tarrow
{
/** An animated UI value: each display frame moves it toward the target by
    (1 - exp(-dt_ms / tau)), snapping once within 0.0001.

    Thread safety: message thread only.
*/
struct SmoothedUiValue
{
    explicit SmoothedUiValue (float tauMs) noexcept : tau (tauMs) {}

    /** Advances by dt seconds; returns true when the value moved. */
    bool advance (float dtSeconds) noexcept
    {
        if (value == target)
            return false;

        value += (1.0f - std::exp (-dtSeconds * 1000.0f / tau)) * (target - value);

        if (std::abs (target - value) < 0.0001f)
            value = target;

        return true;
    }

    void setImmediately (float v) noexcept { value = target = v; }
    bool isSettled() const noexcept { return value == target; }

    float tau;
    float value = 0.0f;
    float target = 0.0f;
};
} // namespace tarrow
