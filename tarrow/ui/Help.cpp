/*
 * Stores help text on components and finds it by walking up the parents, so a child without its
 * own line gets its nearest ancestor's.
 */
#include "tarrow/ui/Help.h"

namespace tarrow
{
void setHelp (juce::Component& component, const juce::String& text)
{
    component.getProperties().set (helpProperty, text);
    component.setHelpText (text);
}

juce::String findHelp (const juce::Component* component)
{
    // The test is for the property itself, so an empty line also ends the search.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (const auto* value = c->getProperties().getVarPointer (helpProperty))
            return value->toString();

    return {};
}
} // namespace tarrow
