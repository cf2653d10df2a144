/*
 * Builds a JUCE accessibility handler from plain functions: the press action and value go to the
 * base class at construction, while the state function is called afresh for each query.
 */
#include "tarrow/ui/Accessibility.h"

namespace tarrow
{
namespace
{
    juce::AccessibilityActions pressActions (std::function<void()> press)
    {
        juce::AccessibilityActions actions;

        if (press)
            actions.addAction (juce::AccessibilityActionType::press, std::move (press));

        return actions;
    }
} // namespace

PressHandler::PressHandler (juce::Component& target, juce::AccessibilityRole accessibleRole, std::function<void()> press, std::function<juce::AccessibleState()> state, std::unique_ptr<juce::AccessibilityValueInterface> value)
    : juce::AccessibilityHandler (target, accessibleRole, pressActions (std::move (press)), juce::AccessibilityHandler::Interfaces { std::move (value) }),
      stateProvider (std::move (state))
{
}

juce::AccessibleState PressHandler::getCurrentState() const
{
    // The provider's answer replaces the base state altogether, so focus flags appear only if the
    // provider sets them.
    return stateProvider ? stateProvider() : juce::AccessibilityHandler::getCurrentState();
}
} // namespace tarrow
