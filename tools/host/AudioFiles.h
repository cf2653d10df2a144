#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace host
{
struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

/** Reads a whole audio file (WAV or AIFF); false with `error` set when it cannot. */
bool readAudioFile (const juce::File& file, AudioFile& result, juce::String& error);

/** Writes 32-bit float WAV, replacing any file already there. */
bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

struct Levels
{
    float peakDb = -200.0f;
    float rmsDb = -200.0f;
};

/** Peak and RMS over all channels, in dBFS. */
Levels measureLevels (const juce::AudioBuffer<float>& audio);
} // namespace host
