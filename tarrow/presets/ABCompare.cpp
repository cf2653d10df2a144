/*
 * Keeps two parameter snapshots and swaps them with the live settings. A switch captures the live
 * values into the slot being left, applies the target's snapshot, then moves the active index and
 * tells listeners last. The active slot's stored tree may be stale or empty, because the live
 * parameters stand for it until the next switch captures them.
 */
#include "tarrow/presets/ABCompare.h"

#include "tarrow/presets/ParameterSnapshot.h"
#include "tarrow/presets/UndoGroup.h"

namespace tarrow
{
namespace
{
    const juce::Identifier abType { "AB_COMPARE" }, activeProp { "active" };

    size_t index (int slot) { return slot == 0 ? 0u : 1u; }
} // namespace

ABCompare::ABCompare (juce::AudioProcessorValueTreeState& params, const ProductRules& productRules, UndoGrouping* grouping)
    : parameters (params), rules (productRules), undoGrouping (grouping)
{
}

ABCompare::~ABCompare() = default;

void ABCompare::switchTo (int slot)
{
    const auto target = juce::jlimit (0, 1, slot);
    juce::ValueTree targetTree;

    {
        const juce::ScopedLock sl (lock);

        if (target == active)
            return;

        slots[index (active)] = snapshot::capture (parameters.processor, rules);

        // An empty target starts as a copy of the settings just captured, so there is a valid tree
        // to apply.
        if (! slots[index (target)].isValid())
            slots[index (target)] = slots[index (active)].createCopy();

        // This handle shares the reference-counted tree, so it stays valid after the lock is
        // released, even if readState empties the slot.
        targetTree = slots[index (target)];
    }

    {
        UndoGroup undo (parameters, undoGrouping, "A/B switch");
        snapshot::apply (parameters.processor, targetTree, rules);
    }

    {
        const juce::ScopedLock sl (lock);
        // Moved only after applying, so getActiveSlot still returns the old slot to listeners
        // called during the change.
        active = target;
    }

    sendChangeMessage();
}

void ABCompare::copyToOther()
{
    auto tree = snapshot::capture (parameters.processor, rules);

    {
        const juce::ScopedLock sl (lock);
        slots[index (1 - active)] = tree;
    }

    sendChangeMessage();
}

int ABCompare::getActiveSlot() const
{
    const juce::ScopedLock sl (lock);
    return active;
}

juce::ValueTree ABCompare::getSlot (int slot) const
{
    const juce::ScopedLock sl (lock);
    return slots[index (juce::jlimit (0, 1, slot))].createCopy();
}

juce::ValueTree ABCompare::writeState() const
{
    const juce::ScopedLock sl (lock);
    juce::ValueTree tree (abType);
    tree.setProperty (activeProp, active, nullptr);

    if (const auto& other = slots[index (1 - active)]; other.isValid())
        tree.appendChild (other.createCopy(), nullptr);

    return tree;
}

void ABCompare::readState (const juce::ValueTree& tree)
{
    {
        const juce::ScopedLock sl (lock);
        slots[0] = {};
        slots[1] = {};
        active = 0;

        if (tree.hasType (abType))
        {
            double stored = 0.0;

            if (snapshot::readFiniteNumber (tree.getProperty (activeProp, 0), stored))
                active = stored >= 1.0 ? 1 : 0;

            // With B active, the child goes into slot 0. The live parameters are not touched here.
            if (tree.getNumChildren() > 0)
                slots[index (1 - active)] = tree.getChild (0).createCopy();
        }
    }

    sendChangeMessage();
}
} // namespace tarrow
