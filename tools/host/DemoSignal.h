#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace host
{
/** A short stereo test programme: drum-like bursts over a sustained tone. Deterministic. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds);
} // namespace host
