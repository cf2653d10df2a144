#pragma once

#include "tarrow/presets/ProductRules.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarrow
{
/** Parameter snapshots: the "SNAPSHOT" trees behind preset files, the Default preset and the
    A/B slots, plus the helpers that set parameters the way a user edit does (inside a change
    gesture, host notified).

    Every reader treats a "value" that is not a finite number as absent, so a damaged file or
    chunk can never put a NaN into a parameter.

    Thread safety: message thread only (parameters are set with host notification).
*/
namespace snapshot
{
    /** Normalised positions closer than this count as equal and are not set again. */
    constexpr float unchangedTolerance = 0.0000001f;

    /** The ranged parameter with that id, or null. */
    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

    /** Reads a number from a property that may be text; false for anything that is not a finite number. */
    bool readFiniteNumber (const juce::var& value, double& result);

    /** The parameter's normalised position for a real value (clamped to its range). */
    float normalisedFor (const juce::RangedAudioParameter& param, double realValue);

    /** The parameter's current real value as the state tree stores it. */
    float realValueOf (const juce::RangedAudioParameter& param);

    /** Sets a normalised value inside a change gesture; does nothing when already there. */
    bool setWithGesture (juce::RangedAudioParameter& param, float normalised);

    /** A "SNAPSHOT" tree of every ranged parameter except `bypass`, normalised by the product's rules. */
    juce::ValueTree capture (juce::AudioProcessor& processor, const ProductRules& rules);

    /** Sets the parameters a snapshot names (never `bypass`), then the product's rules adjust them. */
    void apply (juce::AudioProcessor& processor, const juce::ValueTree& tree, const ProductRules& rules);

    /** Every ranged parameter except `bypass` back to its default, each inside a change gesture. */
    void resetToDefaults (juce::AudioProcessor& processor);
} // namespace snapshot
} // namespace tarrow
