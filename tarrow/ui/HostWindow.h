#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarrow
{
/** The host's window around an editor that a plug-in format embeds in it (on Linux, an X window
    the host owns). Hosts built on GTK size their window from the embedded window's size hints,
    and without a minimum there they take the last size the editor asked for as the smallest
    allowed, so the editor could never shrink again; and JUCE writes the hints anew, without a
    minimum, on every move of its window. While one of these lives, the editor's window states
    the editor's own limits (and its current size as the base) after every change of its size.
    While the editor's size is changing, the minimum is its current size (see `settled`).
    It also reads the size of the host's window, for a host that keeps a window larger than the
    editor asked for. Outside a plug-in format, and elsewhere than on X11, it does nothing. */
class HostWindow : private juce::ComponentListener
{
public:
    HostWindow (juce::AudioProcessorEditor& editor, juce::AudioProcessor::WrapperType wrapper);
    ~HostWindow() override;

    /** Follows the editor to its current top-level window and states its limits there. */
    void attach();

    /** The editor's size has settled: the window states the editor's own minimum again. While its
        size differs from the settled one, the minimum is its current size, so a host that only
        grows its window up to the minimum follows the editor's own requests (its corner, its
        menu). The host reads the limits on a resize only: true when the caller should make one
        (a new settled size). */
    bool settled();

    /** The size, in the top-level component's units, of the window the host embeds ours in; none
        where there is no such window or it cannot be read. */
    std::optional<juce::Rectangle<int>> hostArea() const;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void publishLimits();

    juce::AudioProcessorEditor& editor;
    const bool active;
    juce::Component::SafePointer<juce::Component> top;
    juce::uint64 settledWindow = 0;
    juce::Rectangle<int> settledSize;

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};
} // namespace tarrow
