#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <vector>

namespace corvel::lv2
{
/** The host's ui:resize, as JUCE's UI sees it.

    Ardour 7's LV2 window (GTK 2) takes the last size a UI asked for as its minimum, and grows its
    window to a larger request but never shrinks it for a smaller one. Where `lowerMinimum` is
    set, the editor's requests are followed by one for its smallest size once they have stopped for
    a moment (a window not yet shown would open at that size), so that the window's minimum is the
    editor's own: the window keeps its size (which the editor fills) and the user can make it as
    small as the editor allows. Otherwise the host's feature is handed on as it is.

    Thread safety: the host's UI thread only. Lives as long as the UI made with its features.
*/
class HostResize : private juce::Timer
{
public:
    HostResize (const LV2_Feature* const* hostFeatures, juce::AudioProcessor& processor, bool lowerMinimum);

    /** The host's features, with ui:resize this object's where the host offers one. */
    const LV2_Feature* const* features() const { return list.data(); }

private:
    static int resize (LV2UI_Feature_Handle self, int width, int height);
    void timerCallback() override;
    /** The editor's smallest size in the units of its requests; empty without an editor. */
    juce::Rectangle<int> smallest() const;

    juce::AudioProcessor& processor;
    const bool lower;
    const LV2UI_Resize* host = nullptr;
    LV2UI_Resize own {};
    LV2_Feature ownFeature {};
    std::vector<const LV2_Feature*> list;

    JUCE_DECLARE_NON_COPYABLE (HostResize)
};
} // namespace corvel::lv2
