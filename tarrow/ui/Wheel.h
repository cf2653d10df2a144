#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Mouse-wheel step functions. Each takes a real value, a direction (+1 or -1) and the fine flag
    and returns the next real value on its grid in that direction (not clamped to any range).

    Thread safety: the returned functions are pure; build them on the message thread.
*/
namespace tarrow::wheel
{
using StepFunction = std::function<float (float value, int direction, bool fine)>;

/** The next multiple of step (a fifth of it when fine). */
StepFunction linear (float step);

/** The next entry of an ascending list; past either end it stays on that end. */
StepFunction list (std::vector<float> values);

/** A grid that widens with the value (0.01 below 0.1 up to 500 from 5000), for milliseconds. */
StepFunction time();

/** The function that suits the parameter's kind and unit text, or none. */
StepFunction defaultFor (const juce::RangedAudioParameter& parameter);
} // namespace tarrow::wheel
