#pragma once

#include "tarrow/ui/Knob.h"

#include <functional>

namespace tarrow
{
/** Ties a release-time knob to an auto-release switch: the release positions the product counts
    as automatic (`isAuto`, given a normalised value) read "Auto" and turn the switch on; turning
    release out of them turns it off. Each switch change is a gesture of its own, so the host and
    the undo history see it.

    The link must not outlive the knob. Thread safety: message thread only.
*/
class AutoReleaseLink
{
public:
    using AutoPositions = std::function<bool (float normalisedRelease)>;

    AutoReleaseLink (Knob& releaseKnob, juce::RangedAudioParameter& release, juce::AudioParameterBool& autoRelease, AutoPositions isAuto, juce::UndoManager* undoManager);
    ~AutoReleaseLink();

private:
    bool isAtAuto() const;
    void keepSwitchInStep();

    Knob& knob;
    juce::RangedAudioParameter& releaseParam;
    juce::RangedAudioParameter& autoParam;
    const AutoPositions isAuto;
    juce::ParameterAttachment releaseWatch, autoAttachment;

    JUCE_DECLARE_NON_COPYABLE (AutoReleaseLink)
};
} // namespace tarrow
