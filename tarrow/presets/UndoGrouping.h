#pragma once

#include <juce_core/juce_core.h>

namespace tarrow
{
/** Whoever records the undo history lets the preset code make several parameter changes one
    named undo step. The processor implements it; the preset classes only see this. */
class UndoGrouping
{
public:
    virtual ~UndoGrouping() = default;
    /** Until the matching end, recorded changes join one undo step of that name. */
    virtual void beginUndoGroup (const juce::String& name) = 0;
    virtual void endUndoGroup() = 0;
};
} // namespace tarrow
