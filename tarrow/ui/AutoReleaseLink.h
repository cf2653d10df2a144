#pragma once

#include "tarrow/ui/Knob.h"

namespace tarrow
{
/** Ties a release-time knob to an auto-release switch: the bottom of the release range reads
    "Auto" and turns the switch on; turning release up turns it off. Each switch change is a
    gesture of its own, so the host and the undo history see it.

    The link must not outlive the knob. Thread safety: message thread only.
*/
class AutoReleaseLink
{
public:
    AutoReleaseLink (Knob& releaseKnob, juce::RangedAudioParameter& release, juce::AudioParameterBool& autoRelease, juce::UndoManager* undoManager);
    ~AutoReleaseLink();

    /** Whether a normalised release value is the automatic end of the range. */
    static bool isAuto (float normalisedRelease) noexcept { return normalisedRelease <= 0.0001f; }

private:
    void keepSwitchInStep();

    Knob& knob;
    juce::RangedAudioParameter& releaseParam;
    juce::RangedAudioParameter& autoParam;
    juce::ParameterAttachment releaseWatch, autoAttachment;

    JUCE_DECLARE_NON_COPYABLE (AutoReleaseLink)
};
} // namespace tarrow
