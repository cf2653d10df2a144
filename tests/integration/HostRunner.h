#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testing_host
{
struct HostResult
{
    int exitCode = -1;
    juce::String output;
    bool timedOut = false;
    double seconds = 0.0;
};

/** Runs the built host program with the given arguments and collects stdout and stderr. A run
    that outlasts the timeout is killed and reported as timed out, so a hang fails a test. */
HostResult runHost (const juce::StringArray& args, int timeoutMs = 120000);

juce::File bundlePath();

/** A fresh folder under the system temp folder, removed when the object goes. */
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File folder;
};

/** Writes a 32-bit float WAV of the given channels. */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);
} // namespace testing_host
