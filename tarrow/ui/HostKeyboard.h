#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** Leaves the keyboard with the host. On Linux, JUCE moves X input focus to a plug-in's window on
    every click, so the host never sees its keys (transport, shortcuts) after a click in the editor.
    While one of these lives, the plug-in's windows take X focus only for typing into a text field
    (a click into one, or `grabForTyping`), and give it back to the window that had it once the
    keyboard focus leaves the text fields. Elsewhere, and in a program of its own, it does nothing. */
class HostKeyboard : private juce::FocusChangeListener
{
public:
    HostKeyboard (juce::Component& editor, bool inHost);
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
