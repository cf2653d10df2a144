#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Turns JUCE's mouse-wheel deltas into whole notches, carrying fractions (smooth scrolling,
    high-resolution wheels) between events; a turn the other way drops the carried fraction.
    JUCE's delta for one notch differs by platform, so one notch is one step on each.

    Thread safety: message thread.
*/
class WheelNotches
{
public:
    /** JUCE's wheel delta for one notch of a mouse wheel on this platform. */
    static constexpr float notchDelta()
    {
#if JUCE_WINDOWS
        return 0.5f * 120.0f / 256.0f;
#elif JUCE_MAC
        return 10.0f / 256.0f;
#else
        return 50.0f / 256.0f;
#endif
    }

    /** The signed whole notches this event completes, the wheel's reversal applied. */
    int take (const juce::MouseWheelDetails& wheel) noexcept;

    /** The value after the notches this event completes: step (value, +1 or -1) once per notch. */
    template <typename Step>
    float turn (const juce::MouseWheelDetails& wheel, float value, Step&& step)
    {
        const auto notches = take (wheel);
        const auto direction = notches > 0 ? 1 : -1;

        for (int i = 0; i < std::abs (notches); ++i)
            value = step (value, direction);

        return value;
    }

private:
    float remainder = 0.0f;
};
} // namespace tarrow
