#pragma once

#include "tarrow/ui/DisplayLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Display-frame ticks for an animating widget with the time since the last frame, clamped to
    0..0.1 s (1/60 s for the first frame). The vblank attachment exists only while animating, so
    a settled widget costs nothing per frame.

    A widget fed from outside (a meter, a history) gives a wake check: once its frame callback
    reports that everything settled, the clock sleeps, and a slow poll shared by every sleeping
    clock asks the check a few times a second whether there is something to show again.

    Thread safety: message thread only.
*/
class FrameClock : private DisplayLink::Listener
{
public:
    FrameClock (juce::Component& owner, std::function<bool (float)> onFrame, std::function<bool()> wakeCheck = {});

    /** Meters and scrolling displays: every frame of a 60 Hz display, every other one of faster
        display links (JUCE drives Linux windows at 100 Hz where the display states no rate). */
    static constexpr float meterFrameInterval = 1.0f / 75.0f;

    /** On a display link faster than this (seconds between frames; 0 = none), calls back only once
        this much time has gathered, with the time of the frames skipped added to the next one's
        step. A slower link's frames all call back, however unevenly they come. */
    void setMinimumInterval (float seconds) noexcept { minimumInterval = seconds; }
    ~FrameClock() override;

    /** Starts ticking (if not already); the callback returns false once everything settled. */
    void start();

    /** Stops ticking; a clock with a wake check goes on polling it. */
    void stop();
    bool isRunning() const noexcept { return running; }
    bool isSleeping() const noexcept { return sleeping; }

    /** One display frame with an explicit time step (tests and hosts without a display link);
        with a minimum interval, frames that come sooner only add their step to the next. */
    void tick (float dtSeconds);

    /** Runs every sleeping clock's wake check now, as the shared poll does (tests). */
    static void pollSleepers();

    /** Holds the display frames of every clock inside `area` (itself or a child), or lets them
        go again: while a live resize shows a picture of the area, nothing in it is seen move. */
    static void pauseWithin (const juce::Component& area, bool paused);
    bool isPaused() const;

private:
    void tick();
    void standInFrame() override;
    void setSleeping (bool);

    juce::Component& component;
    std::function<bool (float)> callback;
    std::function<bool()> wake;
    juce::VBlankAttachment attachment;
    double lastMs = 0.0;
    float minimumInterval = 0.0f, skipped = 0.0f, averageStep = 0.0f;
    bool sleeping = false, running = false;

    JUCE_DECLARE_NON_COPYABLE (FrameClock)
};
} // namespace tarrow
