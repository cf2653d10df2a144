/*
 * Measures wheel movement in notches, hands out the whole ones and keeps the signed fraction for
 * the next event.
 */
#include "tarrow/ui/WheelNotches.h"

namespace tarrow
{
int WheelNotches::take (const juce::MouseWheelDetails& wheel) noexcept
{
    auto d = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;

    if (wheel.isReversed)
        d = -d;

    if (d == 0.0f)
        return 0;

    if (remainder * d < 0.0f)
        remainder = 0.0f;

    // A delta of one and a half notches returns 1 and keeps 0.5; the cast truncates towards zero,
    // so the remainder has the turn's sign.
    const auto n = d / notchDelta() + remainder;
    const auto notches = static_cast<int> (n);
    remainder = n - static_cast<float> (notches);
    return notches;
}
} // namespace tarrow
