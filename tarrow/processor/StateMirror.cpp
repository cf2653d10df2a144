/*
 * Recopies the whole live tree after each followed change and gives readers their own deep copy.
 */
#include "tarrow/processor/StateMirror.h"

namespace tarrow
{
StateMirror::StateMirror (juce::ValueTree& liveTree)
    : live (liveTree)
{
    update();
    live.addListener (this);
}

StateMirror::~StateMirror() { live.removeListener (this); }

juce::ValueTree StateMirror::copy() const
{
    const juce::ScopedLock sl (lock);
    return mirror.createCopy();
}

void StateMirror::update()
{
    // The slow copy is made outside the lock; the old tree is freed after the lock is released, as
    // fresh outlives it.
    auto fresh = live.createCopy();
    const juce::ScopedLock sl (lock);
    std::swap (mirror, fresh);
}

void StateMirror::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    static const juce::Identifier paramType { "PARAM" }, valueProp { "value" };

    if (! (tree.hasType (paramType) && property == valueProp))
        update();
}
} // namespace tarrow
