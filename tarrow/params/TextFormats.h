#pragma once

#include <juce_core/juce_core.h>

namespace tarrow::params
{
/** Value-to-text and text-to-value conversions for the framework's kinds of parameter.

    Formatters print a real value with its unit; parsers take what a host or a text box hands in
    and return a real value (not yet clamped to any range). Unparseable text gives 0. A value a few
    parts in a million under a unit switch (1000 ms, 100 Hz) prints as the switch value does, so a
    typed value survives a host's round trip through the normalised float.

    Thread safety: pure functions; callable from any thread (they allocate, so not from the
    audio thread).
*/
juce::String formatSignedDecibels (float value);
juce::String formatDecibelAmount (float value);
juce::String formatPercent (float value);
juce::String formatTime (float milliseconds);
juce::String formatRatio (float ratio);
juce::String formatFrequency (float hertz);

/** The leading number of a text after any white space, '.' as the decimal point whatever the
    locale (0 if none; an exponent out of range gives an infinity or 0). JUCE's own reader
    overflows a signed int on an exponent of ten digits or more, so text from outside is read
    here. */
double readNumber (const juce::String& text);

/** Keeps only digits, '.', ',', '-', '+', 'e', 'E', reads ',' as '.', and returns the leading
    number (0 if none). Every numeric parser ends with this step. */
float parseNumber (const juce::String& text);

float parseDecibels (const juce::String& text);
float parsePercent (const juce::String& text);
float parseTime (const juce::String& text);
float parseFrequency (const juce::String& text);
float parseRatio (const juce::String& text);
} // namespace tarrow::params
