#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarrow
{
/** Makes everything recorded while it lives one undo step under a name (a preset load, Default,
    Init, an A/B switch), instead of one step per changed parameter.

    Works through the framework processor's gesture recording; with any other processor it only
    begins the named transaction.

    Thread safety: message thread only.
*/
class UndoGroup
{
public:
    UndoGroup (juce::AudioProcessorValueTreeState& parameters, const juce::String& name);
    ~UndoGroup();

private:
    juce::AudioProcessorValueTreeState& parameters;
    bool grouped = false;

    JUCE_DECLARE_NON_COPYABLE (UndoGroup)
};
} // namespace tarrow
