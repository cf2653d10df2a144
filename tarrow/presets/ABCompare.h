#pragma once

#include "tarrow/presets/ProductRules.h"
#include "tarrow/presets/UndoGrouping.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarrow
{
/** Two slots of parameter settings, A and B; the live parameters belong to the active one.
    Switching stores the live settings in the slot being left and applies the other (one undo
    step); copying puts the live settings into the other slot.

    Thread safety: `switchTo`, `copyToOther` and `getActiveSlot` on the message thread;
    `writeState` and `readState` from any thread (the host's state calls). The slots and the
    active index are only touched under the lock; snapshots are applied outside it.
*/
class ABCompare : public juce::ChangeBroadcaster
{
public:
    /** Switches become one undo step through the grouping when one is given. The rules must
        outlive the comparison. */
    ABCompare (juce::AudioProcessorValueTreeState& parameters, const ProductRules& rules, UndoGrouping* undoGrouping = nullptr);
    ~ABCompare() override;

    void switchTo (int slot);
    void copyToOther();
    int getActiveSlot() const;

    /** The "AB_COMPARE" tree: the active index and a copy of the other slot when it holds settings. */
    juce::ValueTree writeState() const;
    /** Restores from an "AB_COMPARE" tree; anything else leaves A active with both slots empty. */
    void readState (const juce::ValueTree& tree);

    /** A copy of a slot's snapshot (invalid when empty). */
    juce::ValueTree getSlot (int slot) const;

private:
    juce::AudioProcessorValueTreeState& parameters;
    const ProductRules& rules;
    UndoGrouping* const undoGrouping;
    juce::ValueTree slots[2];
    int active = 0;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABCompare)
};
} // namespace tarrow
