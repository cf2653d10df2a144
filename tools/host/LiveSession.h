#pragma once

#include "HostedPlugin.h"

namespace host
{
struct LiveOptions
{
    juce::File stopFile; // the session ends once this file exists
    juce::File picture; // where the window's picture goes at the end (optional)
    juce::File readyFile; // receives the window's place once it is on screen (optional)
    double timeoutSeconds = 120.0;
};

/** Plays the demo signal through the plug-in in real time on an audio thread of its own while
    the plug-in's editor is open in a window, as a DAW does, so that a person or a test can use
    the editor with real input events. Prints the window's place, then "ready"; at the end the
    picture of the window and every parameter's value text. Returns the process exit status. */
int runLiveSession (HostedPlugin& hosted, const LiveOptions& options);
} // namespace host
