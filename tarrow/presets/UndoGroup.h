#pragma once

#include "tarrow/presets/UndoGrouping.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarrow
{
/** Makes everything recorded while it lives one undo step under a name (a preset load, Default,
    Init, an A/B switch), instead of one step per changed parameter.

    Works through the given grouping (the processor's gesture recording); without one it only
    begins the named transaction.

    Thread safety: message thread only.
*/
class UndoGroup
{
public:
    UndoGroup (juce::AudioProcessorValueTreeState& parameters, UndoGrouping* grouping, const juce::String& name);
    ~UndoGroup();

private:
    UndoGrouping* grouping;

    JUCE_DECLARE_NON_COPYABLE (UndoGroup)
};
} // namespace tarrow
