#include "tarrow/presets/UndoGroup.h"

#include "tarrow/processor/TarrowProcessor.h"

namespace tarrow
{
UndoGroup::UndoGroup (juce::AudioProcessorValueTreeState& params, const juce::String& name)
    : parameters (params)
{
    if (auto* owner = dynamic_cast<TarrowProcessor*> (&parameters.processor))
    {
        owner->beginUndoGroup (name);
        grouped = true;
    }
    else if (parameters.undoManager != nullptr)
    {
        parameters.undoManager->beginNewTransaction (name);
    }
}

UndoGroup::~UndoGroup()
{
    if (grouped)
        if (auto* owner = dynamic_cast<TarrowProcessor*> (&parameters.processor))
            owner->endUndoGroup();
}
} // namespace tarrow
