#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <vector>

namespace tarrow
{
/** A number the product keeps in the state tree and the values it may take (both ends included). */
struct NumericStateProperty
{
    juce::Identifier name;
    double minimum = std::numeric_limits<double>::lowest();
    double maximum = std::numeric_limits<double>::max();
};

/** What a product's settings must obey beyond each parameter's own range: values it derives from
    others, and the numbers it keeps in the state tree. The product hands one to the framework,
    which applies it wherever settings are written, read back or applied (saved state,
    snapshots, presets, A/B), so the framework itself needs to know none of the product's ids.
    Trees here hold "PARAM" children with "id" and "value" (real units).

    The base class has no rules. Thread safety: stateless; `normaliseForSaving` may run on any
    thread that saves the state (it only reads parameters), the rest on the message thread.
*/
class ProductRules
{
public:
    virtual ~ProductRules() = default;

    /** A tree about to be written (the saved state, a snapshot): values the product derives
        from other parameters are written from those parameters. */
    virtual void normaliseForSaving (juce::ValueTree& tree, juce::AudioProcessor& processor) const
    {
        juce::ignoreUnused (tree, processor);
    }

    /** A tree read back before it reaches the parameters (a saved state with a child for every
        parameter, the values a preset was loaded with): values brought in line with each other
        as applying them would. */
    virtual void normaliseLoaded (juce::ValueTree& tree, juce::AudioProcessor& processor) const
    {
        juce::ignoreUnused (tree, processor);
    }

    /** After a snapshot or preset has set the parameters: what follows from them, set the same
        way (inside a change gesture, host notified). */
    virtual void adjustAfterApplying (juce::AudioProcessor& processor) const { juce::ignoreUnused (processor); }

    /** The product's numeric state-tree properties: a loaded value that is not a finite number
        within its range is dropped, so readers take their default. */
    virtual std::vector<NumericStateProperty> numericStateProperties() const { return {}; }
};
} // namespace tarrow
