#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarrow::params
{
/** Version hint that every framework parameter id carries. */
inline constexpr int parameterVersion = 1;

/** A range whose normalised position is logarithmic in the value: v = lo (hi / lo)^x.
    Snapping only clamps to [lo, hi]. Both ends must be positive.

    Thread safety: the returned range is a value; its functions are pure.
*/
juce::NormalisableRange<float> logRange (float lo, float hi);

/** Parameter makers: each fixes a range mapping and a text format for one kind of quantity and
    returns an owned JUCE float parameter with the given id (version 1) and name.

    Thread safety: call on the thread that builds the parameter layout.
*/
std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue, float interval = 0.0f);
std::unique_ptr<juce::AudioParameterFloat> decibelAmount (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> timeMs (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> ratio (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> frequency (const juce::String& id, const juce::String& name, float lo, float hi, float defaultValue);
} // namespace tarrow::params
