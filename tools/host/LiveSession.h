#pragma once

#include "HostedPlugin.h"

namespace host
{
/** What the audio thread plays: nothing at all, the demo signal at -120 dB, the demo signal, or a
    1 kHz tone alternating between -6 and -30 dBFS every second. */
enum class LiveSignal
{
    none,
    silence,
    demo,
    tone
};

struct LiveOptions
{
    juce::File stopFile; // the session ends once this file exists (optional with a measurement)
    juce::File picture; // where the window's picture goes at the end (optional)
    juce::File readyFile; // receives the window's place once it is on screen (optional)
    juce::File valuesFile; // rewritten with the values report whenever it changes (optional)
    double timeoutSeconds = 120.0;
    LiveSignal signal = LiveSignal::demo;
    double scale = 1.0; // interface size the window is dragged to before anything else
    juce::StringArray settings; // NAME=TEXT, applied before the editor opens
    double measureSeconds = 0.0; // > 0: report the CPU over this long, then end
    bool resizeSweep = false; // drag the window from 100 % to 200 % and report each step's cost
    bool blankWindow = false; // measure an empty window of the host's own instead of the editor
};

/** Plays the demo signal through the plug-in in real time on an audio thread of its own while
    the plug-in's editor is open in a window, as a DAW does, so that a person or a test can use
    the editor with real input events. Prints the window's place, then "ready"; at the end the
    picture of the window and the values report: every parameter's value text and the editor's
    saved properties. Returns the process exit status. */
int runLiveSession (HostedPlugin& hosted, const LiveOptions& options);
} // namespace host
