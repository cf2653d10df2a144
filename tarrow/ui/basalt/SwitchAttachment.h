#pragma once

#include "tarrow/ui/basalt/SegmentSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarrow::basalt
{
/** Connects a SegmentSwitch to a parameter: the index is the parameter's value (a single-label
    switch: on = 1), a change is one gesture. Must not outlive the switch.

    Thread safety: message thread only.
*/
class SwitchAttachment
{
public:
    SwitchAttachment (SegmentSwitch& segmentSwitch, juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager);
    ~SwitchAttachment();

private:
    SegmentSwitch& control;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (SwitchAttachment)
};
} // namespace tarrow::basalt
