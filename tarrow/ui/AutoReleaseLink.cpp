/*
 * Keeps a knob and a switch in step through callbacks: changes to either parameter repaint the
 * knob, and a change of the knob's value may move the switch. The test for automatic positions
 * reads the release parameter, not the knob.
 */
#include "tarrow/ui/AutoReleaseLink.h"

namespace tarrow
{
AutoReleaseLink::AutoReleaseLink (Knob& releaseKnob, juce::RangedAudioParameter& release, juce::AudioParameterBool& autoRelease, AutoPositions autoPositions, juce::UndoManager* undoManager)
    : knob (releaseKnob),
      releaseParam (release),
      autoParam (autoRelease),
      isAuto (std::move (autoPositions)),
      releaseWatch (release, [this] (float)
                    { knob.repaint(); }),
      autoAttachment (
          autoRelease,
          [this] (float)
          { knob.repaint(); },
          undoManager)
{
    knob.valueText = [this]
    { return isAtAuto() ? juce::String ("Auto") : juce::String(); };
    knob.onValueChange = [this]
    { keepSwitchInStep(); };
    knob.repaint();
}

AutoReleaseLink::~AutoReleaseLink()
{
    // Both callbacks capture this, and the knob outlives the link.
    knob.valueText = nullptr;
    knob.onValueChange = nullptr;
}

bool AutoReleaseLink::isAtAuto() const
{
    return isAuto != nullptr && isAuto (releaseParam.getValue());
}

void AutoReleaseLink::keepSwitchInStep()
{
    // The switch is written only when it disagrees, so dragging within the automatic range adds no
    // further gestures.
    const bool autoOn = autoParam.getValue() >= 0.5f;

    if (isAtAuto())
    {
        if (! autoOn)
            autoAttachment.setValueAsCompleteGesture (1.0f);
    }
    else if (autoOn)
    {
        autoAttachment.setValueAsCompleteGesture (0.0f);
    }
}
} // namespace tarrow
