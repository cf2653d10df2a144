#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Leaves the keyboard with the host. On Linux, JUCE moves X input focus to a plug-in's window on
    every click, so the host never sees its keys (transport, shortcuts) after a click in the editor.
    While one of these lives, the plug-in's windows take X focus only for typing into a text field
    (a click into one, or `grabForTyping`), and give it back to the window that had it once the
    keyboard focus leaves the text fields. Elsewhere, and outside a plug-in format (the Standalone
    program, an editor in a test), it does nothing. */
class HostKeyboard : private juce::FocusChangeListener
{
public:
    HostKeyboard (juce::Component& editor, juce::AudioProcessor::WrapperType wrapper);
    ~HostKeyboard() override;

    /** Gives `field` the keyboard focus, with X focus for typing into it. */
    static void grabForTyping (juce::Component& field);

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& editor;
    const bool active;

    JUCE_DECLARE_NON_COPYABLE (HostKeyboard)
};
} // namespace tarrow
