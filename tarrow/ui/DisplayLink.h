#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarrow
{
/** Stands in for the display's refresh signal where it stalls.

    JUCE holds a window's repaints until the next display frame and drives animations from the
    same signal. Where that signal never comes (Wine has no DXGI WaitForVBlank; remote sessions,
    some virtual machines and sleeping displays stall it too), nothing would be drawn again after
    the first picture. While a watched window is on screen and no display frame has arrived for
    `stallMs`, frames come from a timer instead: every listener gets one, then every window's
    pending repaints are painted. The first real display frame ends it.

    Thread safety: message thread only.
*/
class DisplayLink
{
public:
    /** A display link that is silent this long counts as stalled. */
    static constexpr double stallMs = 200.0;
    /** Frames a second while standing in. */
    static constexpr int standInHz = 60;
    /** Checks a second while the link works. */
    static constexpr int watchHz = 5;

    /** Receives the stand-in frames while the link stalls. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void standInFrame() = 0;
    };

    /** Watches the display link of a window while it lives (one per editor). */
    class Watch
    {
    public:
        explicit Watch (juce::Component& window);
        ~Watch();

    private:
        juce::Component& component;
        juce::VBlankAttachment attachment;

        friend class DisplayLink;
        JUCE_DECLARE_NON_COPYABLE (Watch)
    };

    /** A display frame arrived (any vblank callback of ours reports it). */
    static void frameArrived();
    static void frameArrived (double nowMs);

    static void addListener (Listener&);
    static void removeListener (Listener&);

    static bool isStalled() noexcept;

    /** One check as the timer makes it, at the given time (tests drive it step by step). */
    static void check (double nowMs);

private:
    DisplayLink() = delete;
    static void checkAt (double nowMs);
};
} // namespace tarrow
