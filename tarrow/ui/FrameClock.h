#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Display-frame ticks for an animating widget with the time since the last frame, clamped to
    0..0.1 s (1/60 s for the first frame). The vblank attachment exists only while animating, so
    a settled widget costs nothing per frame.

    Thread safety: message thread only.
*/
class FrameClock
{
public:
    FrameClock (juce::Component& owner, std::function<bool (float)> onFrame)
        : component (owner), callback (std::move (onFrame)) {}

    /** Starts ticking (if not already); the callback returns false once everything settled. */
    void start()
    {
        if (! attachment.isEmpty())
            return;

        lastMs = 0.0;
        attachment = juce::VBlankAttachment (&component, [this]
                                             { tick(); });
    }

    void stop() { attachment = juce::VBlankAttachment(); }
    bool isRunning() { return ! attachment.isEmpty(); }

    /** One frame with an explicit time step (tests and hosts without a display link). */
    void tick (float dtSeconds)
    {
        if (! callback (dtSeconds))
            stop();
    }

private:
    void tick()
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto dt = lastMs <= 0.0 ? 1.0f / 60.0f : (float) juce::jlimit (0.0, 0.1, (now - lastMs) * 0.001);
        lastMs = now;
        tick (dt);
    }

    juce::Component& component;
    std::function<bool (float)> callback;
    juce::VBlankAttachment attachment;
    double lastMs = 0.0;
};
} // namespace tarrow
