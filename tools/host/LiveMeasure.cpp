/*
 * Measures how much CPU time the process, the message thread and the audio thread use, over a
 * stretch of wall time or for each step of a window resize. Each figure is the difference of two
 * readings of a running clock, with the message loop pumped in between. The thread clock belongs
 * to the calling thread, so the measuring functions must run on the message thread, and the audio
 * thread's time comes in through an atomic it publishes itself.
 */
#include "LiveMeasure.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <ctime>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace juce
{
// JUCE's own dispatch of one event, which sleeps in poll() until there is one.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace host
{
namespace
{
    // sweepResize() uses this constant; inside ResizeSweep's own methods the member array of the
    // same name hides it.
    constexpr int stepMs = 16; // one mouse-motion report of a drag at 60 Hz
    constexpr double smoothFrameMs = 16.0;

#if JUCE_LINUX || JUCE_MAC
    double clockSeconds (clockid_t clock)
    {
        timespec t {};
        return clock_gettime (clock, &t) == 0 ? (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9 : 0.0;
    }
#elif JUCE_WINDOWS
    // Kernel plus user time, counted in 100 ns steps.
    double busySeconds (const FILETIME& kernel, const FILETIME& user)
    {
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. 10,000,000 ticks make one second.
        const auto ticks = [] (const FILETIME& t)
        { return ((juce::uint64) t.dwHighDateTime << 32) | (juce::uint64) t.dwLowDateTime; };
        return (double) (ticks (kernel) + ticks (user)) * 1.0e-7;
    }
#endif

    juce::String percent (double v)
    {
        return juce::String (v, 2) + " %";
    }
} // namespace

#if JUCE_LINUX || JUCE_MAC
double processCpuSeconds()
{
    return clockSeconds (CLOCK_PROCESS_CPUTIME_ID);
}
double threadCpuSeconds() { return clockSeconds (CLOCK_THREAD_CPUTIME_ID); }
#elif JUCE_WINDOWS
double processCpuSeconds()
{
    FILETIME created, ended, kernel, user;
    return GetProcessTimes (GetCurrentProcess(), &created, &ended, &kernel, &user) ? busySeconds (kernel, user) : 0.0;
}
double threadCpuSeconds()
{
    FILETIME created, ended, kernel, user;
    return GetThreadTimes (GetCurrentThread(), &created, &ended, &kernel, &user) ? busySeconds (kernel, user) : 0.0;
}
#else
double processCpuSeconds()
{
    return 0.0;
}
double threadCpuSeconds() { return 0.0; }
#endif

void pumpBlocking (int milliseconds)
{
    // Ends with the timer's own message: a loop that waited for a clock time instead could sleep
    // on with no event left to wake it.
    auto woken = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (juce::jmax (1, milliseconds), [woken]
                                 { *woken = true; });

    // The flag is looked at between events, so a slow handler delays the return beyond the
    // requested time.
    while (! *woken)
        juce::dispatchNextMessageOnSystemQueue (false);
}

juce::String CpuShare::describe() const
{
    return "cpu over " + juce::String (seconds, 1) + " s (% of one core): process " + percent (process) + ", audio thread "
           + percent (audio) + ", process minus audio " + percent (editor()) + ", message thread " + percent (message);
}

CpuShare measureCpu (double seconds, const std::function<void (int)>& pump, const std::atomic<double>& audioCpu)
{
    const auto wall0 = juce::Time::getMillisecondCounterHiRes();
    const auto process0 = processCpuSeconds(), message0 = threadCpuSeconds(), audio0 = audioCpu.load();

    pump (juce::roundToInt (seconds * 1000.0));

    CpuShare share;
    // Divides by the time that really passed, as pump may overrun: 0.5 s of CPU over 2 s is 25 %.
    // Several busy threads can take the process above 100 %.
    share.seconds = (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
    const auto toPercent = [&] (double cpu)
    { return share.seconds > 0.0 ? 100.0 * cpu / share.seconds : 0.0; };
    share.process = toPercent (processCpuSeconds() - process0);
    share.audio = toPercent (audioCpu.load() - audio0);
    share.message = toPercent (threadCpuSeconds() - message0);
    return share;
}

CpuShare measureBlankWindow (int width, int height, double seconds, int warmUpMs, const std::atomic<double>& audioCpu)
{
    struct Blank : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } window;

    window.setOpaque (true);
    window.setSize (width, height);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    // Lets the cost of creating and first painting the window pass before the clocks are read.
    pumpBlocking (warmUpMs);
    return measureCpu (seconds, pumpBlocking, audioCpu);
}

juce::String ResizeSweep::steps() const
{
    juce::StringArray texts;
    for (auto ms : stepMs)
        texts.add (juce::String (ms, 1));
    return texts.joinIntoString (" ");
}

juce::String ResizeSweep::describe() const
{
    // A copy is sorted, so that steps() still lists the times in the order of the drag. With 40
    // steps the median is sorted[20], the upper of the two middle values.
    auto sorted = stepMs;
    sorted.sort();
    const auto over = std::count_if (stepMs.begin(), stepMs.end(), [] (double ms)
                                     { return ms >= smoothFrameMs; });
    return "resize sweep: " + juce::String (stepMs.size()) + " steps, message thread per step: median "
           + juce::String (sorted.isEmpty() ? 0.0 : sorted[sorted.size() / 2], 2) + " ms, max "
           + juce::String (sorted.isEmpty() ? 0.0 : sorted.getLast(), 2) + " ms, steps at or over "
           + juce::String (smoothFrameMs, 0) + " ms: " + juce::String ((int) over) + "\nsteps (ms): " + steps();
}

ResizeSweep sweepResize (int fromWidth, int fromHeight, double fromScale, double toScale, int steps, const std::function<void (int, int)>& resize, const std::function<void (int)>& pump)
{
    ResizeSweep sweep;

    for (int i = 1; i <= steps; ++i)
    {
        // Counting from 1 makes the last step land on toScale. From 1.0 to 2.0 in 40 steps, step 2
        // has scale 1.05 and turns a width of 820 into 861.
        const auto scale = fromScale + (toScale - fromScale) * i / steps;
        const auto started = threadCpuSeconds();
        resize (juce::roundToInt (fromWidth * scale), juce::roundToInt (fromHeight * scale));
        // The repaints that resize causes run in here, so they count towards the step; time spent
        // asleep does not, as the thread clock stands still.
        pump (stepMs);
        sweep.stepMs.add ((threadCpuSeconds() - started) * 1000.0);
    }

    return sweep;
}
} // namespace host
