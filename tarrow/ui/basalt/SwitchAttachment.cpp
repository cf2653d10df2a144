/*
 * Carries parameter values to the switch through the attachment's callback, and the switch's
 * choices back through onChange.
 */
#include "tarrow/ui/basalt/SwitchAttachment.h"

namespace tarrow::basalt
{
SwitchAttachment::SwitchAttachment (SegmentSwitch& segmentSwitch, juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager)
    : control (segmentSwitch),
      attachment (
          parameter,
          [this] (float value)
          {
              const auto v = juce::roundToInt (value);
              // With one label, 0.6 rounds to 1 and selects index 0, while 0.4 gives -1.
              control.setIndexSilently (control.getLabels().size() == 1 ? (v >= 1 ? 0 : -1) : v);
          },
          undoManager)
{
    control.onChange = [this] (int index)
    {
        const auto value = control.getLabels().size() == 1 ? (index == 0 ? 1.0f : 0.0f) : (float) index;
        attachment.setValueAsCompleteGesture (value);
    };
    attachment.sendInitialUpdate();
}

SwitchAttachment::~SwitchAttachment()
{
    // The handler captures this, and the switch outlives it.
    control.onChange = nullptr;
}
} // namespace tarrow::basalt
