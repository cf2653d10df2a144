#pragma once

#include "tarrow/ui/basalt/GlassDropdown.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarrow::basalt
{
/** Connects a GlassDropdown to a choice parameter with display labels; a change is one gesture.
    Must not outlive the dropdown.

    Thread safety: message thread only.
*/
class ChoiceAttachment
{
public:
    ChoiceAttachment (GlassDropdown& dropdown, juce::AudioParameterChoice& parameter, juce::UndoManager* undoManager, juce::StringArray labels);
    ~ChoiceAttachment();

private:
    GlassDropdown& dropdown;
    juce::AudioParameterChoice& choice;
    juce::ParameterAttachment attachment;
    juce::StringArray labels;
    // Menu actions run asynchronously: they check this before touching the attachment.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace tarrow::basalt
