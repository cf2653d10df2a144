#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace host
{
/** CPU time of the whole process or of the calling thread, in seconds (0 where the platform
    offers no such clock). */
double processCpuSeconds();
double threadCpuSeconds();

/** Runs the message loop for the given time the way a DAW's loop does, asleep until the next event
    (JUCE's runDispatchLoopUntil polls with 1 ms sleeps instead, which costs a measurable share
    of a core on its own). */
void pumpBlocking (int milliseconds);

/** What a user pays for an open editor over a stretch of wall time: the process's CPU, the audio
    thread's part of it and the message thread's, each as a percentage of one core. */
struct CpuShare
{
    double seconds = 0.0;
    double process = 0.0, audio = 0.0, message = 0.0;

    double editor() const noexcept { return process - audio; }
    juce::String describe() const;
};

/** Runs pump (the message loop, for at most the given milliseconds) for `seconds` of wall time on
    the message thread and reports the CPU spent meanwhile; audioCpu reads the audio thread's own
    CPU clock as it last published it. */
CpuShare measureCpu (double seconds, const std::function<void (int)>& pump, const std::atomic<double>& audioCpu);

/** The message thread's CPU for each step of a window drag, in milliseconds: `resize` sets the
    step's size, then pump runs the message loop for one step's time. */
struct ResizeSweep
{
    juce::Array<double> stepMs;
    juce::String describe() const;
    juce::String steps() const;
};

/** The same measurement with an empty window of the host's own instead of the plug-in's editor:
    what any open JUCE window costs on this system, painted or not. */
CpuShare measureBlankWindow (int width, int height, double seconds, int warmUpMs, const std::atomic<double>& audioCpu);

ResizeSweep sweepResize (int fromWidth, int fromHeight, double fromScale, double toScale, int steps, const std::function<void (int, int)>& resize, const std::function<void (int)>& pump);
} // namespace host
