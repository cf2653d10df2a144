#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarrow
{
/** A copy of a state tree that other threads may take at any time.

    The live tree belongs to the message thread: the undo recording, the preset manager and the
    editor write it without a lock. A host that saves from another thread takes this copy
    instead, kept up to date (under its own lock) by the thread that changes the live tree.
    Changes of a "PARAM" child's "value" are not followed: a reader takes parameter values from
    the parameters themselves, which are always current.

    Thread safety: copy() from any thread; the live tree is changed on one thread at a time.
*/
class StateMirror : private juce::ValueTree::Listener
{
public:
    /** Follows the tree through its handle, also when the tree is replaced through it. */
    explicit StateMirror (juce::ValueTree& live);
    ~StateMirror() override;

    juce::ValueTree copy() const;

private:
    void update();
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { update(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { update(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { update(); }
    void valueTreeRedirected (juce::ValueTree&) override { update(); }

    juce::ValueTree& live;
    juce::CriticalSection lock;
    juce::ValueTree mirror;

    JUCE_DECLARE_NON_COPYABLE (StateMirror)
};
} // namespace tarrow
