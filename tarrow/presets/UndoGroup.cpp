/*
 * Begins a named undo step on construction, through the grouping if given, else the undo manager;
 * only a grouping is closed on destruction.
 */
#include "tarrow/presets/UndoGroup.h"

namespace tarrow
{
UndoGroup::UndoGroup (juce::AudioProcessorValueTreeState& parameters, UndoGrouping* undoGrouping, const juce::String& name)
    : grouping (undoGrouping)
{
    if (grouping != nullptr)
        grouping->beginUndoGroup (name);
    else if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction (name);
}

UndoGroup::~UndoGroup()
{
    if (grouping != nullptr)
        grouping->endUndoGroup();
}
} // namespace tarrow
