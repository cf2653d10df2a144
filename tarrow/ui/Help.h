#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarrow
{
/** The component property that holds a help line for the footer. */
inline const juce::Identifier helpProperty { "tarrowHelp" };

/** Stores the help line in the component's properties and as its accessibility help text.
    Thread safety: message thread only. */
void setHelp (juce::Component& component, const juce::String& text);

/** The help line of the component or its nearest parent that has one; empty if none. */
juce::String findHelp (const juce::Component* component);
} // namespace tarrow
