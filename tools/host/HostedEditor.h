#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host
{
/** A hosted plug-in's editor as a DAW shows it: created through the VST3 interface, on screen in
    a window of its own, and resized the way dragging that window resizes it.

    Thread safety: message thread only.
*/
class HostedEditor
{
public:
    /** Creates the editor and lets the plug-in attach its view; null, with `error` set, if the
        plug-in has no editor or does not create one. */
    static std::unique_ptr<HostedEditor> open (juce::AudioPluginInstance& plugin, juce::String& error);

    /** Deletes the window while it is still on screen, so that the plug-in detaches its view first. */
    ~HostedEditor();

    juce::Rectangle<int> size() const { return editor->getLocalBounds(); }
    /** How long the plug-in took to create its editor, in milliseconds. */
    double creationMilliseconds() const noexcept { return creationMs; }
    /** The window itself (the host's editor window around the plug-in's view). */
    juce::Component& window() { return *editor; }
    /** Where the window is on the screen. */
    juce::Rectangle<int> screenBounds() const { return editor->getScreenBounds(); }

    /** The plug-in view's own answer to whether it can be resized (its canResize). */
    bool viewCanResize();

    /** Asks for a window size as a user's drag does, waits for the plug-in to settle, and returns
        the size the window has then. */
    juce::Rectangle<int> requestSize (int width, int height);

    /** One step of a drag: sets the window's size and returns at once. */
    void setSize (int width, int height) { editor->setSize (width, height); }

private:
    explicit HostedEditor (juce::AudioProcessorEditor* created);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double creationMs = 0.0;
};
} // namespace host
